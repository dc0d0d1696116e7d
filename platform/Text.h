#pragma once
// Conversions between the system's text form (GB18030 bytes, what config.ini, CSV
// files and the engines count and cut) and UTF-8 / QString (what Linux paths and
// widgets hold).

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Strict forms: nothing when the input is not valid in its character set.
std::optional<std::string> gbToUtf8Strict(std::string_view gb);
std::optional<std::string> utf8ToGbStrict(std::string_view utf8);

// Lossless forms: every valid character survives (GB18030 covers all of
// Unicode); an invalid byte becomes U+FFFD in the other character set.
std::string gbToUtf8(std::string_view gb);
std::string utf8ToGb(std::string_view utf8);

bool isValidUtf8(std::string_view bytes);

QString fromGb(std::string_view gb);

// UTF-8 bytes as a QString, a U+FEFF at the start kept as the character it is
// (QString::fromUtf8 drops it as a byte-order mark); invalid bytes become U+FFFD.
QString fromUtf8(std::string_view utf8);
std::string toGb(const QString& s);

// A file-system path (any bytes) for people to read: bytes that are not UTF-8
// are shown as U+FFFD.
inline QString displayPath(std::string_view fsPath) { return fromUtf8(fsPath); }

// A command-line argument (any bytes) as a QString that keeps every byte:
// valid UTF-8 as its characters, each other byte b as the lone surrogate
// U+DC00 + b (never found in text made from UTF-8), so argumentBytes gives the
// argument's bytes back exactly.
QString fromArgument(std::string_view bytes);
std::string argumentBytes(const QString& argument);

// A GB18030 path as the file system wants it (UTF-8), and back.
inline std::string gbPathToFs(std::string_view gb) { return gbToUtf8(gb); }
inline std::string fsPathToGb(std::string_view fs) { return utf8ToGb(fs); }

} // namespace text
