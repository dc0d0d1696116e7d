#pragma once
// Texts of the headless commands: whole message lines and the escapes of their
// plain outputs. The commands speak the interface language (Language.h): their
// texts are CommandText::tr("…") with the Chinese text as the source.

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <string_view>

// The translation context of the commands' texts.
class CommandText {
    Q_DECLARE_TR_FUNCTIONS(CommandText)
};

namespace cli {

// Writes every byte; false when the stream failed (a closed pipe, a full disk).
bool writeAll(std::FILE* stream, std::string_view bytes);

// One message line on stream: the whole text (a NUL shown as "\0") and "\n",
// flushed at once.
void printLine(std::FILE* stream, const QString& line);

// A field of a tab-separated row: backslash, TAB, CR and LF become "\\", "\t",
// "\r" and "\n"; everything else stays as it is.
QString escapeField(const QString& field);

} // namespace cli
