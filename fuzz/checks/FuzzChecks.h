#pragma once
// The properties each fuzz target asserts, kept apart from libFuzzer so the
// regression tests of the normal suite run the very same checks on the inputs
// the fuzzers found. Each check runs one input through the code under test and
// returns "" when every property holds, else a line saying what broke. A crash
// or a sanitizer report inside a check is a finding too.

#include <string>
#include <string_view>

namespace fuzzcheck {

// Input: "section\nkey\nvalue\n" then the INI file. Reading never fails; a
// clean key written with ini::withValue reads back, and every other key keeps
// its value.
std::string ini(std::string_view data);

// Input: a mode byte, then bytes. Any bytes parse; rows written with csvField
// (UTF-8 with or without a byte-order mark, or GB18030 through recognitionCsv)
// parse back to the same rows.
std::string csv(std::string_view data);

// Input: the bytes of a picture file. decoder::loadPicture answers 0 with a
// picture or one of its error codes; decoder::decodePicture runs on what loads.
std::string decoder(std::string_view data);

// Input: a kind byte (PNG, JPEG, progressive JPEG, GIF, TIFF, WebP, BMP), a
// claimed width and height (32 bits each), then bytes that end the file. A small
// real picture of that kind with its header's size replaced: decoder::loadPicture
// and readPicture answer within their bounds (PictureBounds.h).
std::string pictureHeaders(std::string_view data);

// Input: an argument vector, its strings ending at NUL bytes. Every argument
// keeps its bytes through QString (text::fromArgument) and a command's parser,
// shows as valid text, and round-trips through JSON's "path_bytes".
std::string arguments(std::string_view data);

// Input: size, level and colour bytes, then the text. Engine 1 either reports
// through the sink and throws qr::EncoderAbort, or returns a valid symbol that
// an independent decoder reads back to the text, and a BMP of the asked size.
std::string encoder(std::string_view data);

// Input: bytes. The lossless GB18030 / UTF-8 conversions always give valid
// text; the strict ones round-trip whatever they accept.
std::string text(std::string_view data);

// Input: six 32-bit numbers (press, release, screen size). captureRegion gives
// the part of the points' box that lies on the screen.
std::string captureRegion(std::string_view data);

} // namespace fuzzcheck
