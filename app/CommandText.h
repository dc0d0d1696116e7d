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

// A message made in Chinese by the batch core or the encoder (a file's reason,
// "其余 N 个文件未写入：…", an encoder report's lines) in the program's
// language: unchanged in Chinese, its known phrases in English otherwise.
QString inLanguage(const QString& message);

// Why a file operation failed, in the user's words, from its errno value (or
// files::kNotRegularFile).
QString errorReason(int error);

// Why a file could not be written, in the user's words, from the errno value of
// the failed call (0 when unknown) and what the path shows now.
QString writeFailureReason(const QString& path, int error);

} // namespace cli
