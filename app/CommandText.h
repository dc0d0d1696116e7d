#pragma once
// Texts of the headless commands: the language they speak, whole message lines,
// and the escapes of their plain outputs.

#include <QString>
#include <cstdio>
#include <string_view>

namespace cli {

// English when the messages locale (LC_ALL, else LC_MESSAGES, else LANG) starts
// with "en", Chinese otherwise. Read once per process.
bool english();

// The Chinese or the English text, as english() says.
QString say(const char* chinese, const char* english);

// Writes every byte; false when the stream failed (a closed pipe, a full disk).
bool writeAll(std::FILE* stream, std::string_view bytes);

// One message line on stream: the whole text (a NUL shown as "\0") and "\n",
// flushed at once.
void printLine(std::FILE* stream, const QString& line);

// A field of a tab-separated row: backslash, TAB, CR and LF become "\\", "\t",
// "\r" and "\n"; everything else stays as it is.
QString escapeField(const QString& field);

// Why a file could not be written, in the user's words, from the errno value of
// the failed call (0 when unknown) and what the path shows now.
QString writeFailureReason(const QString& path, int error);

} // namespace cli
