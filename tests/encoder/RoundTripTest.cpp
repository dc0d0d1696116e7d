// Every symbol engine 1 draws must read back, through an independent decoder,
// to the text it was given.

#include "QrEncoder.h"
#include "Text.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

// Decodes a bottom-up 24-bit BMP with ZXing; the symbol's raw bytes.
std::string decode(const std::vector<uint8_t>& bmp) {
    const int width = bmp[18] | bmp[19] << 8 | bmp[20] << 16;
    const int height = bmp[22] | bmp[23] << 8 | bmp[24] << 16;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gray[static_cast<size_t>(y) * width + x] = bmp[54 + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3];
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(true);
    auto r = ZXing::ReadBarcode(ZXing::ImageView(gray.data(), width, height, ZXing::ImageFormat::Lum), hints);
    if (!r.isValid()) return "<unreadable>";
    return std::string(r.bytes().begin(), r.bytes().end());
}

std::string repeat(const std::string& unit, size_t bytes) {
    std::string s;
    while (s.size() + unit.size() <= bytes) s += unit;
    return s;
}

struct Case {
    const char* name;
    std::string utf8;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Data codewords of version v at level Q minus the three spare bytes: the most
// bytes a text may pack into to still get that version.
std::vector<Case> cases() {
    return {
        {"digits", "0123456789012345"},
        {"alphanumeric", "HELLO WORLD $%*+-./:"},
        {"lower", "hello world"},
        {"chinese", "中文"},
        {"chinese_long", repeat("二维码生成与识别工具", 300)},
        {"mixed", "Label 标签 #42: 库存/Inventory"},
        {"url", "https://example.com/path?query=1&lang=zh-CN#section"},
        {"outside_gb2312", "𠀀 and 鿏"},
        {"nul_inside", std::string("ab\0cd", 5)}, // byte mode carries the whole text, NUL and all
        {"near_v1", repeat("A", 13)},       // 1-Q: 13 data codewords
        {"near_v10", repeat("a", 151)},     // 10-Q: 154 data codewords
        {"near_v27", repeat("a", 805)},     // 27-Q: 808
        {"near_v40", repeat("a", 1663)},    // 40-Q: 1666
    };
}

} // namespace

class RoundTrip : public ::testing::TestWithParam<std::tuple<Case, const char*>> {};

TEST_P(RoundTrip, DecodesToTheSameText) {
    const auto& [c, level] = GetParam();
    if (std::string(level) == "H" && c.utf8.size() > 1273) GTEST_SKIP() << "over the capacity of level H";
    const auto bmp = qr::createQrPicture(text::utf8ToGb(c.utf8), level, 600, 600);
    EXPECT_EQ(decode(bmp), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Values("L", "M", "Q", "H")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

TEST(RoundTripVersions, NearCapacityTextsGetTheirVersion) {
    struct { std::string text; int version; } cases[] = {
        {repeat("a", 10), 1}, {repeat("a", 151), 10}, {repeat("a", 152), 11}, {repeat("a", 805), 27}, {repeat("a", 1663), 40}};
    for (const auto& c : cases) EXPECT_EQ(qr::encodeSymbol(c.text, "Q").version, c.version) << c.text.size();
}
