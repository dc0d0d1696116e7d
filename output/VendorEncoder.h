#pragma once
// Engine 2: the encoder library beside the program, cropped to the symbol.

#include "Canvas.h"

#include <optional>
#include <string>
#include <string_view>

// The most bytes of a text engine 2 encodes; the rest is cut off.
inline constexpr size_t kVendorMaxBytes = 120;

// The first bytes of a GB18030 text, at most maxBytes, never splitting a character.
std::string cutText(std::string_view gbText, size_t maxBytes);

// A 1-bit d x d BMP of the symbol for the GB18030 text (cut to 120 bytes).
// Callers pass version left out, level 4, ratio left out. Empty when the library
// wrote no picture; throws LibraryUnavailable when it cannot be loaded. Calls
// within a process are serialised (the library keeps its settings between
// calls); the picture passes through the process's private temporary folder.
PictureBytes vendorEncode(std::string_view gbText, std::optional<int> version = std::nullopt,
                          std::optional<int> level = std::nullopt, std::optional<double> ratio = std::nullopt);
