// Every symbol of a picture with where it lies, its version and its level; the
// bytes-path entry point; recognition on several threads at once.

#include "PictureSupport.h"
#include "Recognizer.h"
#include "QrencodePicture.h"
#include "RecognitionFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <atomic>
#include <fcntl.h>
#include <qrencode.h>
#include <sys/stat.h>
#include <thread>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// Fixture files live in a folder of their own: other tests move the run directory.
// A symbol drawn by libqrencode at exactly the version and level asked for, as a
// picture of `module` pixels a module with a 4-module quiet zone.
QImage qrencodeSymbol(const char* text, int version, QRecLevel level, int module) {
    QRcode* code = QRcode_encodeString(text, version, level, QR_MODE_8, 1);
    EXPECT_NE(code, nullptr);
    EXPECT_EQ(code->version, version);
    const QImage picture = qrencodePicture(*code, module);
    QRcode_free(code);
    return picture;
}

QString saved(const QImage& picture, const QString& name) {
    writeAll(scratch(name), pictureBytes(picture, "png"));
    return scratch(name);
}

struct DetailsCase {
    const char* text;
    int version;
    QRecLevel level;
    const char* levelName;
    int module;
    int turn; // degrees, clockwise
    bool mirrored;
};

class SymbolDetails : public ::testing::TestWithParam<DetailsCase> {};

// The corners come back where the symbol was drawn, turned and mirrored with it.
TEST_P(SymbolDetails, CornersVersionAndLevel) {
    const DetailsCase& c = GetParam();
    const QImage upright = qrencodeSymbol(c.text, c.version, c.level, c.module);
    const int n = 17 + 4 * c.version;
    const double q = 4.0 * c.module, e = q + n * c.module; // symbol's outer edges in the upright picture
    QTransform t;
    t.translate(upright.width() / 2.0, upright.height() / 2.0);
    t.rotate(c.turn);
    if (c.mirrored) t.scale(-1, 1);
    t.translate(-upright.width() / 2.0, -upright.height() / 2.0);
    const QImage picture = upright.transformed(t);
    const QTransform drawn = QImage::trueMatrix(t, upright.width(), upright.height());
    const QPointF expected[4] = {drawn.map(QPointF(q, q)), drawn.map(QPointF(e, q)), drawn.map(QPointF(e, e)),
                                 drawn.map(QPointF(q, e))};

    const Recognition r = recognizeFile(saved(picture, "details.png"));
    ASSERT_EQ(r.code, 1);
    const DecodedSymbol& s = r.symbols.at(0);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.version, c.version);
    EXPECT_EQ(s.level, c.levelName);
    ASSERT_EQ(s.position.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.position[i].x(), expected[i].x(), 1.5 * c.module) << "corner " << i;
        EXPECT_NEAR(s.position[i].y(), expected[i].y(), 1.5 * c.module) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolDetails,
    ::testing::Values(DetailsCase{"HELLO", 1, QR_ECLEVEL_L, "L", 8, 0, false},
                      DetailsCase{"version two at M", 2, QR_ECLEVEL_M, "M", 6, 90, false},
                      DetailsCase{"seven, with version information", 7, QR_ECLEVEL_Q, "Q", 5, 180, false},
                      DetailsCase{"https://example.com/a/long/path?with=query", 12, QR_ECLEVEL_H, "H", 3, 270, false},
                      DetailsCase{"MIRRORED", 2, QR_ECLEVEL_Q, "Q", 6, 0, true}));

TEST(SymbolDetailsOfSeveral, EachSymbolHasItsOwnPlace) {
    QImage both(1200, 600, QImage::Format_Grayscale8);
    both.fill(255);
    QPainter p(&both);
    p.drawImage(20, 40, qrencodeSymbol("LEFT", 2, QR_ECLEVEL_M, 10));
    p.drawImage(640, 40, qrencodeSymbol("RIGHT", 3, QR_ECLEVEL_H, 10));
    p.end();
    const Recognition r = recognizeFile(saved(both, "both.png"));
    ASSERT_EQ(r.code, 2);
    for (const DecodedSymbol& s : r.symbols) {
        const bool left = s.text == "LEFT";
        EXPECT_TRUE(left || s.text == "RIGHT") << s.text.toStdString();
        EXPECT_EQ(s.version, left ? 2 : 3);
        EXPECT_EQ(s.level, left ? "M" : "H");
        EXPECT_NEAR(s.position.boundingRect().center().x(), left ? 20 + 330 / 2 : 640 + 370 / 2, 10);
    }
    EXPECT_EQ(r.text, r.symbols.back().text);
}

// Names that are not valid UTF-8 still reach their file; what cannot be read
// gets the library's codes.
TEST(RecognizeFileAt, AnyBytesAsAName) {
    const std::string dir = QFileInfo(scratch("x")).path().toStdString();
    const std::string latin1Name = dir + "/caf\xE9 \xFF\xFE.png"; // not UTF-8
    {
        const QString tmp = saved(qrencodeSymbol("BYTES NAME", 1, QR_ECLEVEL_M, 8), "bytes.png");
        ASSERT_EQ(::rename(tmp.toUtf8().constData(), latin1Name.c_str()), 0);
    }
    const Recognition r = recognizeFile(latin1Name);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.text, "BYTES NAME");
    EXPECT_EQ(r.symbols.at(0).version, 1);

    ASSERT_EQ(::mkfifo((dir + "/pipe\xFF.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "/folder\xFF.png").c_str(), 0700), 0);
    struct {
        std::string path;
        int code;
        const char* message;
    } cases[] = {
        {dir + "/missing\xFF.png", -1, "文件未找到！"},
        {dir + "/caf\xE9 \xFF\xFE.png/inside.png", -1, "文件未找到！"},
        {dir + "/pipe\xFF.png", -2, "读取文件时发生错误。"},
        {"/dev/zero", -2, "读取文件时发生错误。"},
        {dir + "/folder\xFF.png", -4, "这是一个文件夹，不是图片文件。"},
    };
    for (const auto& c : cases) {
        const Recognition e = recognizeFile(c.path);
        EXPECT_EQ(e.code, c.code) << c.path;
        EXPECT_EQ(e.text, c.message) << c.path;
    }
    if (!runningAsRoot()) {
        ::chmod(latin1Name.c_str(), 0);
        EXPECT_EQ(recognizeFile(latin1Name).code, -2);
    }
    // Qt cannot name these to remove them with the run directory.
    ::unlink(latin1Name.c_str());
    ::unlink((dir + "/pipe\xFF.png").c_str());
    ::rmdir((dir + "/folder\xFF.png").c_str());
}

// Two threads recognise different pictures at once; each gets its own texts.
TEST(RecognitionThreads, OverlappingCallsKeepTheirOwnResults) {
    const QString first = saved(qrencodeSymbol("THREAD ONE", 2, QR_ECLEVEL_M, 6), "one.png");
    QImage two(900, 400, QImage::Format_Grayscale8);
    two.fill(255);
    QPainter p(&two);
    p.drawImage(10, 10, qrencodeSymbol("THREAD TWO A", 2, QR_ECLEVEL_L, 6));
    p.drawImage(460, 10, qrencodeSymbol("THREAD TWO B", 2, QR_ECLEVEL_L, 6));
    p.end();
    const QString second = saved(two, "two.png");
    std::atomic<int> wrong{0};
    auto run = [&](const QString& path, int symbols) {
        for (int i = 0; i < 6; ++i) {
            const Recognition r = recognizeFile(path);
            if (r.code != symbols || static_cast<int>(r.symbols.size()) != symbols) ++wrong;
            for (const DecodedSymbol& s : r.symbols)
                if (!s.text.startsWith(symbols == 1 ? "THREAD ONE" : "THREAD TWO")) ++wrong;
        }
    };
    std::thread a(run, first, 1), b(run, second, 2);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
