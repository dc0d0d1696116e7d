#pragma once
// The program's one conversion between GB18030 (the system's text form) and
// UTF-8, used by the encoder, the rest of the program and the two engine
// libraries alike. Standard library and iconv only.

#include <optional>
#include <string>
#include <string_view>

namespace gb18030 {

// Strict: nothing when the input holds a sequence that is not valid in its
// character set (a character cut off at the end included), or a character the
// other set has no code for (see lacksCode).
std::optional<std::string> toUtf8(std::string_view gb);
std::optional<std::string> fromUtf8(std::string_view utf8);

// Lossless for valid input (GB18030 carries all of Unicode but six private-use
// characters); each byte of an invalid sequence or of one of those six
// becomes U+FFFD in the other character set.
std::string toUtf8Lossy(std::string_view gb);
std::string fromUtf8Lossy(std::string_view utf8);

// The six private-use characters GB18030 (2022) has no code for.
bool lacksCode(char32_t c);

} // namespace gb18030
