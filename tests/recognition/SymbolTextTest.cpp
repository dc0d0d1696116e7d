// The character set of byte segments. An ECI names it; without one, the bytes
// are UTF-8 when valid UTF-8, GB18030 when they read as Chinese text (as most
// Chinese generators write them), else what the reader guesses (Latin-1 or
// Shift_JIS). Latin-1 and Shift_JIS texts whose bytes are also valid GBK keep
// their maker's reading.

#include "Recognizer.h"
#include "QrencodePicture.h"
#include "RecognitionFixture.h"

#include <QImage>
#include <iconv.h>
#include <qrencode.h>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// UTF-8 text in another character set ("" when it cannot be converted).
std::string inCharset(const char* charset, const std::string& utf8) {
    // Opens a converter from UTF-8 into `charset`; an unknown charset yields (iconv_t)-1 and so an
    // empty string.
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // One call converts everything: the output gets four bytes for each input byte plus four, and
    // outLeft tells how much went unused.
    std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    // iconv gives (size_t)-1 when a character has no form in the target charset or the input ends
    // mid-character; the caller then gets "".
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return {};
    // Trims the buffer to the bytes written, so no trailing zeros reach the symbol.
    out.resize(out.size() - outLeft);
    return out;
}

struct Segment {
    // Handed straight to QRinput_append; Kanji mode takes its bytes two per character.
    QRencodeMode mode; // QR_MODE_NUM, QR_MODE_8 or QR_MODE_KANJI
    std::string bytes;
};

struct TextCase {
    const char* name;
    // Written as an ECI header ahead of every segment; the cases use 3, 26 and 29.
    int eci; // 0: none
    std::vector<Segment> segments;
    // Compared with the first symbol's text after it is turned back into UTF-8.
    std::string text; // UTF-8, as the symbol's maker meant it
};

const std::string kLong =
    "二维码是一种矩阵式条码，由日本公司于一九九四年发明，最初用于汽车零件的管理。"
    "如今人们用手机扫描它来付款、加好友、打开网页、查看商品信息和乘坐公共交通。"
    "本程序可以生成和识别二维码，并支持批量处理图片文件夹。";

std::vector<TextCase> cases() {
    // GBK bytes of a UTF-8 string. An empty result makes the test stop at the empty-segment check
    // rather than encode nothing.
    auto gbk = [](const std::string& s) { return inCharset("GBK", s); };
    // In the binary case each byte is expected as its Latin-1 character in UTF-8. For example,
    // 0xb0 becomes C2 B0, 0xff becomes C3 BF, and 0x01, 0x10 and 0x7f stay as they are.
    return {
        {"gbk_short", 0, {{QR_MODE_8, gbk("中文测试二维码")}}, "中文测试二维码"},
        {"gbk_with_ascii", 0, {{QR_MODE_8, gbk("微信号：abc_123，欢迎扫码！")}}, "微信号：abc_123，欢迎扫码！"},
        {"gbk_long", 0, {{QR_MODE_8, gbk(kLong)}}, kLong},
        {"gbk_one_rare_hanzi", 0, {{QR_MODE_8, gbk("张鑫的小店")}}, "张鑫的小店"},
        {"gbk_after_digits", 0, {{QR_MODE_NUM, "13800138000"}, {QR_MODE_8, gbk("号码")}}, "13800138000号码"},
        {"gb18030_four_bytes", 0, {{QR_MODE_8, inCharset("GB18030", "欢迎光临𠮷野家")}}, "欢迎光临𠮷野家"},
        {"latin1_grosse", 0, {{QR_MODE_8, inCharset("ISO-8859-1", "Größe 42")}}, "Größe 42"},
        {"latin1_acao", 0, {{QR_MODE_8, inCharset("ISO-8859-1", "INFORMAÇÃO E AÇÕES")}}, "INFORMAÇÃO E AÇÕES"},
        {"latin1_mussig", 0, {{QR_MODE_8, inCharset("ISO-8859-1", "Müßig")}}, "Müßig"},
        {"shift_jis_bytes", 0, {{QR_MODE_8, inCharset("SHIFT_JIS", "漢字テスト")}}, "漢字テスト"},
        {"shift_jis_kanji_mode", 0, {{QR_MODE_KANJI, inCharset("SHIFT_JIS", "漢字")}}, "漢字"},
        {"shift_jis_half_width_katakana", 0, {{QR_MODE_8, inCharset("SHIFT_JIS", "ﾃﾞｻﾞｲﾝQR")}}, "ﾃﾞｻﾞｲﾝQR"},
        {"shift_jis_level_two_kanji", 0, {{QR_MODE_8, inCharset("SHIFT_JIS", "爍牴蠡瑤")}}, "爍牴蠡瑤"},
        {"binary", 0, {{QR_MODE_8, std::string("\x01\xb0\xa1\xff\x80\x10\x9c\x7f", 8)}},
         "\x01\xc2\xb0\xc2\xa1\xc3\xbf\xc2\x80\x10\xc2\x9c\x7f"},
        {"utf8", 0, {{QR_MODE_8, "中文 UTF-8 ✓"}}, "中文 UTF-8 ✓"},
        {"utf8_in_kanji_segments", 0, {{QR_MODE_KANJI, "编号"}}, "编号"}, // as segno writes it
        {"utf8_with_eci", 26, {{QR_MODE_8, "中文 UTF-8 ✓"}}, "中文 UTF-8 ✓"},
        {"eci_latin1_over_gbk_bytes", 3, {{QR_MODE_8, gbk("中文测试")}}, "ÖÐÎÄ²âÊÔ"},
        {"eci_gb2312", 29, {{QR_MODE_8, gbk("中文测试")}}, "中文测试"},
    };
}

class SymbolText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SymbolText, ReadAsItsMakerMeant) {
    const TextCase& c = GetParam();
    // Version 0 lets libqrencode pick the smallest version that holds the segments at level M.
    QRinput* input = QRinput_new2(0, QR_ECLEVEL_M);
    ASSERT_NE(input, nullptr);
    if (c.eci) {
        // Appended before any segment so that it governs the segments that follow.
        ASSERT_EQ(QRinput_appendECIheader(input, static_cast<unsigned>(c.eci)), 0);
    }
    for (const Segment& s : c.segments) {
        // An empty segment means inCharset could not convert the text.
        ASSERT_FALSE(s.bytes.empty()) << c.name;
        ASSERT_EQ(QRinput_append(input, s.mode, static_cast<int>(s.bytes.size()),
                                 reinterpret_cast<const unsigned char*>(s.bytes.data())),
                  0)
            << c.name;
    }
    // Returns null if the segments do not fit or cannot be encoded, which the next check catches.
    QRcode* code = QRcode_encodeInput(input);
    QRinput_free(input);
    ASSERT_NE(code, nullptr) << c.name;
    const QString path = scratch(QString(c.name) + ".png");
    // Draws the symbol at 4 pixels a module and saves it as a lossless PNG, so only the character
    // set is under test.
    ASSERT_TRUE(qrencodePicture(*code, 4).save(path, "png"));
    QRcode_free(code);
    const Recognition r = recognizeFile(path);
    // Code 1 means exactly one symbol was read.
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.symbols[0].text.toStdString(), c.text) << c.name;
}

// Each test is named after its case, so a failure shows which charset went wrong.
INSTANTIATE_TEST_SUITE_P(Texts, SymbolText, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
