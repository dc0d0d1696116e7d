#pragma once
// How much of the largest symbol a text takes, by the encoder's own tables and
// its own choice of mode: what a report "too long" means in numbers.

#include <cstddef>
#include <string_view>

namespace qr {

struct TextSize {
    std::size_t count;    // byte mode: bytes of UTF-8; alphanumeric mode: characters (a byte each)
    std::size_t capacity; // the most version 40 holds at the level, in the same unit
};

// The text (GB18030 bytes) measured for level "L", "M", "Q" or "H" (any case;
// anything else counts as L, as the encoder's entry does).
TextSize textSize(std::string_view gb, std::string_view level);

} // namespace qr
