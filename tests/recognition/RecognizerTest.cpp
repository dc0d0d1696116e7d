/*
 * Tests the file recognizer and the engines against pictures written into the run directory that
 * the global environment sets up. Symbols are drawn by engine1Picture or vendorEncode and saved as
 * PNG, JPEG, BMP, GIF, TIFF or WebP; GIF goes through an uncompressed writer of its own. Damaged,
 * empty, oversized, unreadable and folder files are hand-made to check each error message. savedAs
 * reuses names in one directory, so a test overwrites earlier files of the same name. An optional
 * photo set sets a floor on how many real photographs are read.
 */
#include "PictureSupport.h"
#include "Recognizer.h"
#include "RecognitionFixture.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <memory>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Registering the environment during static initialisation means googletest runs its SetUp before
// any test here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// A GIF of a two-colour picture. LZW with 8-bit codes, reset before the code
// width would grow, so no compression is needed to write a valid file.
QByteArray gif(const QImage& picture) {
    const QImage mono = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out("GIF89a");
    // GIF stores 16-bit numbers little-endian.
    auto put16 = [&](int v) { out.append(char(v & 255)).append(char(v >> 8)); };
    put16(mono.width());
    put16(mono.height());
    out.append(char(0xF6)).append('\0').append('\0'); // global table of 128 colours
    for (int i = 0; i < 128; ++i) {
        // Only entry 0 is black; all others are white, so pixel codes 0 and 1 cover both colours.
        const char v = i == 0 ? 0 : char(255);
        out.append(v).append(v).append(v);
    }
    out.append(',');
    put16(0);
    put16(0);
    put16(mono.width());
    put16(mono.height());
    out.append('\0').append(char(7)); // no local table; minimum code size 7
    QByteArray codes;
    int sinceClear = 0;
    // With minimum code size 7, code 128 is clear and 129 is end of information. New table entries
    // start at 130, and codes start 8 bits wide.
    codes.append(char(128)); // clear
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x) {
            // After a clear, 120 pixel codes add at most 119 entries, up to code 248. The table
            // never reaches 256, where a decoder would widen codes to 9 bits, so every code stays
            // one byte.
            if (sinceClear == 120) {
                codes.append(char(128));
                sinceClear = 0;
            }
            codes.append(char(mono.constScanLine(y)[x] < 128 ? 0 : 1));
            ++sinceClear;
        }
    codes.append(char(129)); // end of information
    // Image data goes in sub-blocks of at most 255 bytes, each led by its length. The terminating
    // zero block and the trailer follow.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}

QByteArray encoded(const QImage& picture, const char* format, int quality = -1) {
    return QByteArray(format) == "gif" ? gif(picture) : pictureBytes(picture, format, quality);
}

QString savedAs(const QImage& picture, const QString& name, const char* format, int quality = -1) {
    const QString path = LibrariesEnvironment::runDir() + "/" + name;
    writeAll(path, encoded(picture, format, quality));
    return path;
}

// A PNG that claims the given size but carries almost no pixel data.
QByteArray hugePng(quint32 width, quint32 height) {
    auto put32 = [](QByteArray& b, quint32 v) {
        b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const QByteArray& body) {
        // The length field counts only the data, not the 4-byte chunk type that body begins with.
        // The CRC covers type and data.
        put32(png, static_cast<quint32>(body.size() - 4));
        png.append(body);
        put32(png, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    };
    QByteArray ihdr("IHDR");
    put32(ihdr, width);
    put32(ihdr, height);
    // Bit depth 8 and colour type 0 mean 8-bit greyscale, with default compression, filter and no
    // interlace.
    ihdr.append(char(8)).append(char(0)).append('\0').append('\0').append('\0');
    chunk(ihdr);
    // qCompress prepends a 4-byte length before the zlib stream, so mid(4) leaves a bare stream.
    // Its 64 bytes are far fewer than the 50001 one row of a 50000-wide picture needs.
    chunk(QByteArray("IDAT") + qCompress(QByteArray(64, '\0')).mid(4)); // zlib stream of a few rows
    chunk(QByteArray("IEND"));
    return png;
}

} // namespace

TEST(RecognizeFile, ChineseTextsComeBackExactly) {
    // Covers short texts, a long text made by repeating a label 20 times, and characters outside
    // the Basic Multilingual Plane.
    for (const QString& text : {QStringLiteral("中文"), QStringLiteral("二维码"),
                                QString(QStringLiteral("库存标签：第%1号，仓库A区。")).repeated(20), QStringLiteral("𠀀𠀁 鿏")}) {
        const QString path = savedAs(engine1Picture(text, 600), "chinese.png", "png");
        EXPECT_EQ(recognizeFile(path).text, text);
    }
}

class FormatRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FormatRoundTrip, Engine1SymbolsReadBackInEveryFormat) {
    const char* format = GetParam();
    const QStringList texts{"HELLO WORLD", "0123456789", "hello world", "中文", "Label 标签 #42: 库存/Inventory",
                            "https://example.com/path?query=1&lang=zh-CN#section", QString(1000, 'a')};
    for (const QString& text : texts) {
        // JPEG is saved at quality 75; other formats use the writer's default.
        const QString path = savedAs(engine1Picture(text, 600), QString("rt.") + format, format, QByteArray(format) == "jpg" ? 75 : -1);
        EXPECT_EQ(recognizeFile(path).text, text) << format << " " << text.left(20).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTrip, ::testing::Values("png", "jpg", "bmp", "gif", "tif", "webp"));

TEST(RecognizeFile, ContentIsRecognisedNotTheName) {
    // The capture writes a BMP under a ".jpg" name.
    const QString path = savedAs(engine1Picture("BMP IN DISGUISE", 600), "bmp001.jpg", "bmp");
    EXPECT_EQ(recognizeFile(path).text, "BMP IN DISGUISE");
}

TEST(RecognizeFile, Engine2PicturesScaledUpReadBack) {
    for (const QString& text : {QStringLiteral("ENGINE TWO 123"), QStringLiteral("引擎二：中文内容")}) {
        const PictureBytes bmp = vendorEncode(text::toGb(text), std::nullopt, 4, std::nullopt);
        ASSERT_FALSE(bmp.empty());
        const QImage picture = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()));
        // The engine's BMP is square. It is scaled into a 370-pixel square with a 15-pixel white
        // margin on a 400-pixel canvas.
        ASSERT_EQ(picture.width(), picture.height());
        QImage canvas(400, 400, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter(&canvas).drawImage(QRect(15, 15, 370, 370), picture);
        EXPECT_EQ(recognizeFile(savedAs(canvas, "engine2.png", "png")).text, text);
    }
    // The temporary file of the library does not stay behind.
    EXPECT_FALSE(QFile::exists(LibrariesEnvironment::runDir() + "/二维码图片.bmp"));
}

TEST(VendorEncode, TheCutNeverSplitsACharacter) {
    const std::string ascii(119, 'a');
    const std::string chinese = text::toGb(QStringLiteral("中"));
    EXPECT_EQ(cutText(ascii + chinese, 120), ascii);             // 119 + 2 bytes: the character goes
    // 118 + 2 bytes fit exactly in 120, so the character stays. 117 + 4 = 121 does not, so the
    // 4-byte character goes whole.
    EXPECT_EQ(cutText(std::string(118, 'a') + chinese, 120).size(), 120u);
    const std::string rare = text::toGb(QStringLiteral("𠀀")); // four bytes
    EXPECT_EQ(cutText(std::string(117, 'a') + rare, 120).size(), 117u);
    EXPECT_EQ(cutText(std::string(200, 'b'), 120).size(), 120u);

    const QString text = QString(119, 'a') + QStringLiteral("中文");
    const PictureBytes bmp = vendorEncode(text::toGb(text), std::nullopt, 4, std::nullopt);
    QImage canvas(400, 400, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter(&canvas).drawImage(QRect(15, 15, 370, 370), QImage::fromData(bmp.data(), static_cast<int>(bmp.size())));
    // The decoded text keeps only the 119 'a's: the 2-byte characters after them do not fit the
    // same 120-byte cut.
    EXPECT_EQ(recognizeFile(savedAs(canvas, "cut.png", "png")).text, QString(119, 'a'));
}

TEST(RecognizeFile, SeveralSymbolsGiveTheLastOne) {
    QImage both(1300, 650, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(25, 25, engine1Picture("FIRST", 600));
    p.drawImage(675, 25, engine1Picture("SECOND", 600));
    p.end();
    const QString path = savedAs(both, "two.png", "png");
    VendorLibrary lib("PsyQrDcd.dll");
    auto* decode = lib.get<int(const char*)>("DecodePictureFile");
    auto* text = lib.get<const char*(int)>("GetDecodeDataString");
    // The library decoder reports two symbols; index 1 is the last one.
    ASSERT_EQ(decode(path.toUtf8().constData()), 2);
    const QString last = QString::fromUtf8(text(1));
    EXPECT_TRUE(last == "FIRST" || last == "SECOND");
    // recognizeFile must return the same text the library gives as last, whichever symbol that is.
    EXPECT_EQ(recognizeFile(path).text, last);
}

TEST(RecognizeFile, MessagesForFilesWithoutASymbol) {
    const QString dir = LibrariesEnvironment::runDir();
    writeAll(dir + "/text.png", "this is not a picture");
    writeAll(dir + "/empty.png", "");
    QByteArray random(4096, '\0');
    // Fills the buffer with fixed noise, the same on every run.
    for (int i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
    writeAll(dir + "/random.jpg", random);
    const QByteArray png = encoded(engine1Picture("TRUNCATED", 600), "png");
    writeAll(dir + "/truncated.png", png.left(png.size() / 2));
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    writeAll(dir + "/blank.png", encoded(blank, "png"));
    writeAll(dir + "/huge.png", hugePng(50000, 50000));
    // A directory with a picture's name must get the folder message, not a read error.
    QDir(dir).mkdir("folder.png");

    struct { QString path; QString message; } cases[] = {
        {dir + "/missing.png", "文件未找到！"},
        {dir + "/text.png", "无法读取此格式文件。"},
        {dir + "/empty.png", "无法读取此格式文件。"},
        {dir + "/random.jpg", "无法读取此格式文件。"},
        {dir + "/blank.png", "未找到 QR 代码符号。"},
        {dir + "/huge.png", tooLargeMessage()},
        {dir + "/folder.png", "这是一个文件夹，不是图片文件。"},
        {dir + "/a.png\r\n" + dir + "/b.png\r\n", "文件未找到！"}, // two dropped files as one path
        {dir + "/truncated.png", "无法读取此格式文件。"}, // damaged: a format error, not a sharing violation
    };
    for (const auto& c : cases) EXPECT_EQ(recognizeFile(c.path).text, c.message) << c.path.toStdString();
    // The code -7 is expected to give empty text.
    EXPECT_EQ(decoderMessage(-7), "");
}

TEST(RecognizeFile, UnreadableFile) {
    if (runningAsRoot()) GTEST_SKIP() << "root reads every file";
    const QString path = savedAs(engine1Picture("SECRET", 600), "secret.png", "png");
    ::chmod(path.toUtf8().constData(), 0);
    EXPECT_EQ(recognizeFile(path).text, "读取文件时发生错误。");
}

// Any name the file system holds is read, whether or not GB18030 has codes
// for it (U+E816 has none) and whatever the caller holds it as.
TEST(RecognizeFile, PathsWithChineseAndSpaces) {
    const QString dir = LibrariesEnvironment::runDir() + "/二维码 图片";
    QDir().mkpath(dir);
    for (const QString& name : {QStringLiteral("标签 1.png"), QStringLiteral("私用\uE816.png")}) {
        const QString path = dir + "/" + name;
        writeAll(path, encoded(engine1Picture("PATH OK", 600), "png"));
        EXPECT_EQ(recognizeFile(path).text, "PATH OK") << name.toStdString();
        // Checks the same path both as a QString and as a std::string.
        EXPECT_EQ(recognizeFile(path.toStdString()).text, "PATH OK") << name.toStdString();
    }
}

// The photographs: what share of real pictures a person can read, we read.
TEST(RecognitionQuality, PhotoSetFloor) {
    const QString root = QRTOOL_TESTDATA "/qr-photos";
    if (!QDir(root).exists()) GTEST_SKIP() << "no photo set at " << root.toStdString();
    int total = 0, read = 0;
    QDirIterator it(root, {"*.png", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList missed;
    while (it.hasNext()) {
        const QString picture = it.next();
        // Only pictures with a .txt of the same stem are counted. The expected text is compared
        // byte for byte as UTF-8.
        const QString expectedPath = picture.left(picture.lastIndexOf('.')) + ".txt";
        if (!QFile::exists(expectedPath)) continue;
        ++total;
        const QByteArray expected = readAll(expectedPath);
        if (recognizeFile(picture).text.toUtf8() == expected)
            ++read;
        else
            missed << QFileInfo(picture).dir().dirName() + "/" + QFileInfo(picture).fileName();
    }
    std::printf("recognised %d of %d photographs; missed: %s\n", read, total, qPrintable(missed.join(", ")));
    RecordProperty("recognised", read);
    // The set must hold exactly 137 labelled photographs, and at most one may be missed.
    EXPECT_EQ(total, 137);
    EXPECT_GE(read, 136);
}
