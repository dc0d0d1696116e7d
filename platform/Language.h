#pragma once
// The interface language. Chinese is the program's own language: every text in
// the source is Chinese and shown as it stands. English comes from the Qt
// Linguist translation qrtool_en.qm, found beside the program (a build folder or
// an unpacked copy: <run dir>/translations) or in the installed tree
// (<prefix>/share/qrtool/translations). Qt's own texts (dialog buttons, file
// dialogs) follow the same choice through qtbase_en or qtbase_zh_CN.
//
// Wrapping a text: tr("…") in a class with Q_OBJECT or Q_DECLARE_TR_FUNCTIONS,
// QCoreApplication::translate("Context", "…") elsewhere, QT_TRANSLATE_NOOP for a
// table translated where it is shown; the Chinese text is the source.

#include <QString>

namespace language {

enum class Choice {
    System, // the locale's language: English for en*, Chinese for everything else
    Chinese,
    English,
};

// The choice as stored in config.ini ("跟随系统", "中文", "English"); System for
// anything else, an empty value included.
Choice choiceFromSetting(const QString& value);
QString settingFromChoice(Choice choice);

// True when the locale names English first, as Qt reads it (LANGUAGE, else
// LC_ALL, LC_MESSAGES, LANG).
bool localeIsEnglish();

// The folder of qrtool_en.qm: translations/ beside the program file when it
// holds it, else ../share/qrtool/translations from the program file's folder.
QString translationsFolder();

// Loads the chosen language into the running application (a QCoreApplication
// must exist): replaces what an earlier call installed. Sets QLocale's default
// to match, so numbers and dates read as the texts do. Returns whether the
// interface is English; false, with the Chinese interface, when English is
// chosen but qrtool_en.qm cannot be loaded.
bool install(Choice choice);

// True after install() made the interface English.
bool english();

} // namespace language
