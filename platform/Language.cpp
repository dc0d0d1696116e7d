/*
 * Installs the interface language into the running Qt application. install() first removes what an
 * earlier call installed, then picks English from the choice or the system locale, loads qrtool_en
 * from translationsFolder(), installs Qt's own qtbase texts and sets QLocale's default to match.
 * The translators and the language shown are kept in file-scope state, which english() reads back.
 * It reads false until install() has made the interface English.
 */
#include "Language.h"

#include "Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace language {

namespace {

bool englishNow = false;
std::unique_ptr<QTranslator> ownTexts;
std::unique_ptr<QTranslator> qtTexts;

// Each translator is uninstalled before it is destroyed, so the application never keeps a pointer
// to a freed one.
void removeInstalled() {
    for (auto* t : {&ownTexts, &qtTexts}) {
        if (*t) QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
}

// Loads file from folder and installs it; null when it cannot be loaded.
std::unique_ptr<QTranslator> installFile(const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // A translator that loads but cannot be installed is freed on return, so nothing
    // half-installed stays behind.
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

Choice choiceFromSetting(const QString& value) {
    if (value == QStringLiteral("中文")) return Choice::Chinese;
    if (value == QStringLiteral("English")) return Choice::English;
    return Choice::System;
}

QString settingFromChoice(Choice choice) {
    switch (choice) {
    case Choice::Chinese:
        return QStringLiteral("中文");
    case Choice::English:
        return QStringLiteral("English");
    case Choice::System:
        break;
    }
    // System, and any value outside the enum, falls out of the switch to the follow-system
    // setting.
    return QStringLiteral("跟随系统");
}

bool localeIsEnglish() {
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("en"));
}

QString translationsFolder() {
    // The program file's folder (the run directory, whatever a test made of it).
    QString run = QCoreApplication::applicationDirPath();
    if (run.isEmpty()) run = QString::fromStdString(files::runDirectory());
    const QString beside = run + QStringLiteral("/translations");
    // The file decides, not the folder: a translations/ folder without qrtool_en.qm falls through
    // to the installed tree.
    if (QFileInfo::exists(beside + QStringLiteral("/qrtool_en.qm"))) return beside;
    return QDir::cleanPath(run + QStringLiteral("/../share/qrtool/translations"));
}

bool install(Choice choice) {
    removeInstalled();
    bool english = choice == Choice::English || (choice == Choice::System && localeIsEnglish());
    if (english) {
        ownTexts = installFile(QStringLiteral("qrtool_en"), translationsFolder());
        // A failed load means Chinese, so the locale and Qt texts below follow the interface
        // actually shown.
        english = ownTexts != nullptr;
    }
    englishNow = english;
    QLocale::setDefault(english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : QLocale(QLocale::Chinese, QLocale::China));
    // Its failure only leaves qtTexts null; the returned language is unaffected.
    qtTexts = installFile(english ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return english;
}

bool english() {
    return englishNow;
}

} // namespace language
