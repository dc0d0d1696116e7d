#pragma once
// The one UTF-8 check of the program, the decoder library and the fuzz checks.

#include <string_view>

namespace utf8 {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing past U+10FFFF, no sequence cut off at the end.
bool isValid(std::string_view bytes);

} // namespace utf8
