#pragma once
// The character set of a symbol's text. An ECI names it; without one, the
// byte segments hold whatever the generator wrote: ISO/IEC 18004 says
// Latin-1, old Japanese generators wrote Shift_JIS, and most Chinese ones
// (our engine 2 among them) write GBK/GB18030. One rule for every reader and
// every stage: UTF-8 when the bytes are valid UTF-8; else GB18030 when they
// are valid GB18030 and read as Chinese text; else the reader's own guess.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZXing {
class Result;
}

namespace decoder {

// The UTF-8 text of bytes from byte segments that no ECI gives a character
// set: the bytes themselves when they are valid UTF-8, else their GB18030
// reading when that reads as Chinese text (readsAsChinese); nothing
// otherwise, and the reader's own guess (Latin-1 or Shift_JIS) stands.
std::optional<std::string> unmarkedText(std::string_view bytes);

// Whether valid GB18030 bytes read as Chinese text: no control characters but
// tab and line breaks; of the two- and four-byte characters, at least four in
// five are GB2312 hanzi (both levels) or its common punctuation (rows 1 and 3),
// the first level (the common hanzi) is at least as frequent as the second,
// and not every one sits inside a Latin word (Latin-1 accented letters pair up
// as GB2312 codes: "AÇÃO"). False for bytes that are not valid GB18030, and
// for Shift_JIS half-width katakana with voicing marks ("ﾃﾞｻﾞｲﾝ"), whose byte
// pairs are GB2312 codes too.
bool readsAsChinese(std::string_view bytes);

// Whether the data stream (the data codewords after error correction) of a
// symbol of that version (1..40) holds a kanji or a hanzi segment, whose
// characters are Shift_JIS or GB2312 by their mode; nothing when the stream
// is not well formed.
std::optional<bool> hasKanjiOrHanzi(const std::vector<uint8_t>& dataCodewords, int version);

// The UTF-8 text of a symbol ZXing-C++ read, by the rule above: ZXing's own
// text when the symbol has an ECI, when its bytes are not valid UTF-8 and it
// has a kanji or hanzi segment, or when its bytes read neither as UTF-8 nor as
// Chinese.
std::string zxingText(const ZXing::Result& result);

} // namespace decoder
