// A decoder library file beside the program that predates GetDecodeSymbolInfo:
// recognition still works and the symbols carry their texts only. A program of
// its own, since a process loads the library once.

#include "Recognizer.h"
#include "TestSupport.h"

TEST(OlderDecoderLibrary, SymbolsCarryTheirTextsOnly) {
    TempRunDir run;
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLD_DECODER_STUB), run.file("PsyQrDcd.dll")));
    writeAll(run.file("any.png"), "whatever");
    const Recognition r = recognizeFile(run.file("any.png"));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.text, "SECOND");
    ASSERT_EQ(r.symbols.size(), 2u);
    EXPECT_EQ(r.symbols[0].text, "FIRST");
    for (const DecodedSymbol& s : r.symbols) {
        EXPECT_TRUE(s.position.isEmpty());
        EXPECT_EQ(s.version, 0);
        EXPECT_EQ(s.level, "");
    }
    // Nor does it read pictures in memory (camera frames): that is said, not a crash.
    const std::vector<unsigned char> grey(64 * 48, 200);
    EXPECT_FALSE(recognizeGrayPicture(grey.data(), 64, 48, 64).has_value());
}
