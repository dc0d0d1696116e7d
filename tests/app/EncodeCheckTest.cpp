// `qrtool encode` checks the file it wrote, as a plain reader meets it: its
// status is 0 only when the bmp or png file, or the svg drawn at its size by
// another program (librsvg), reads back as the text with ZXing-C++'s ordinary
// reader and with zbar; a file that does not is still written, a warning
// names it, and the status is 1.

#include "PlainReaders.h"
#include "Text.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const QString kQrtool = QStringLiteral(QRTOOL_BINARY_DIR "/qrtool");
const QString kWarning = QStringLiteral("注意：此二维码可能无法扫描");

struct Outcome {
    int status = -1;
    QString err;
};

Outcome run(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", "zh_CN.UTF-8");
    p.setProcessEnvironment(env);
    p.start(args.first(), args.mid(1));
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// The picture a reader of the file gets, in grey: bmp and png as they are,
// svg drawn by rsvg-convert at the size it names. Null when there is none.
QImage readerPicture(const QString& dir, const QString& name) {
    QString picture = dir + "/" + name;
    if (name.endsWith(".svg")) {
        const QString png = picture + ".png";
        if (run(dir, {"rsvg-convert", "-b", "white", "-o", png, picture}).status != 0) return {};
        picture = png;
    }
    return QImage(picture).convertToFormat(QImage::Format_Grayscale8);
}

// Whether both readers read the text: the bytes of its GB18030 form, or of its
// UTF-8 form (engine 1 writes its byte segments in UTF-8).
bool plainReadersRead(const QString& dir, const QString& name, const QString& text) {
    const QImage grey = readerPicture(dir, name);
    const std::string gb = text::toGb(text), utf8 = text.toStdString();
    return !grey.isNull() && (zxingReads(grey, gb) || zxingReads(grey, utf8)) &&
           (zbarReads(grey, gb) || zbarReads(grey, utf8));
}

// The cases that reached users: a symbol at one pixel a module, and one whose
// picture was cut to --size while the check read it whole.
TEST(EncodeCheck, FilesThatDoNotReadExitOneWithTheWarning) {
    QTemporaryDir dir;
    const QString url = "https://example.com/some/long/path?query=1234567890&x=abcdefghij";
    struct Case {
        const char* what;
        QStringList args;
        QString text;
        QString file;
        int status;
    } cases[] = {
        {"1,200 characters at 150 pixels", {"--size", "150"}, QString(1200, 'x'), "dense.bmp", 1},
        {"1,200 characters at 150 pixels, png", {"--size", "150"}, QString(1200, 'x'), "dense.png", 1},
        {"1,200 characters at 150 pixels, svg", {"--size", "150"}, QString(1200, 'x'), "dense.svg", 1},
        {"a link cut to 40 pixels", {"--size", "40"}, url, "r.bmp", 1},
        {"a link at 40 pixels, svg", {"--size", "40"}, url, "r.svg", 1},
        {"a short text", {}, "HELLO", "hello.bmp", 0},
        {"a short text, png", {}, "HELLO", "hello.png", 0},
        {"a short text, svg", {}, "HELLO", "hello.svg", 0},
    };
    for (const Case& c : cases) {
        const Outcome r =
            run(dir.path(), QStringList{kQrtool, "encode"} + c.args + QStringList{"-o", c.file, c.text});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.contains(kWarning), c.status == 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + c.file)) << c.what;
        EXPECT_EQ(plainReadersRead(dir.path(), c.file, c.text), c.status == 0) << c.what;
    }
}

// Random texts (links, words, digits, Chinese) at random sizes from 40 to 600
// pixels, in each format: the status is 0 exactly when both plain readers
// read the file.
TEST(EncodeCheck, StatusIsZeroExactlyWhenPlainReadersReadTheFile) {
    QTemporaryDir dir;
    std::mt19937 random(20261213);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QString letters = "abcdefghijklmnopqrstuvwxyz0123456789-_/?=&.";
    const QString chinese = QStringLiteral("二维码批量生成标签批次仓库货物编号");
    int flagged = 0, cases = 0;
    for (int i = 0; i < 60; ++i) {
        const QString starts[] = {"https://example.com/", "item ", QString::number(pick(0, 999999)),
                                  chinese.mid(pick(0, 5), 3)};
        QString text = starts[i % 4];
        const int length = pick(0, 160);
        for (int k = 0; k < length; ++k)
            text += i % 4 == 3 && k % 5 == 0 ? chinese[pick(0, static_cast<int>(chinese.size()) - 1)]
                                             : letters[pick(0, static_cast<int>(letters.size()) - 1)];
        const int size = (i / 4) % 2 ? pick(40, 160) : pick(40, 600); // small sizes are where files fail
        for (const char* type : {"bmp", "png", "svg"}) {
            const QString file = QString("r%1.%2").arg(i).arg(type);
            const Outcome r =
                run(dir.path(), {kQrtool, "encode", "--size", QString::number(size), "-o", file, text});
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err.toStdString();
            const bool reads = plainReadersRead(dir.path(), file, text);
            EXPECT_EQ(r.status, reads ? 0 : 1)
                << file.toStdString() << " at " << size << " pixels: " << text.toStdString() << "\n"
                << r.err.toStdString();
            ++cases;
            flagged += r.status;
        }
    }
    std::printf("%d files, %d flagged\n", cases, flagged);
}

} // namespace
