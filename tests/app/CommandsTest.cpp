// The qrtool program run as a user runs it: a command line with its standard
// input, checked on exit status, standard output and standard error.

#include "PictureSupport.h"
#include "TestSupport.h"
#include "Text.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Absolute path of the program under test, joined at compile time from the QRTOOL_BINARY_DIR
// macro. Every direct run uses it, and shell scripts reach it through the QRTOOL variable.
const QString kQrtool = QStringLiteral(QRTOOL_BINARY_DIR "/qrtool");

// What one run left behind. status is the exit code and means something only when crashed is
// false. out and err are the raw bytes of the two streams and are never decoded, so non-UTF-8
// output can be compared exactly.
struct Outcome {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// The environment of a run: the messages locale is lang alone.
QProcessEnvironment environment(const QString& lang) {
    // Starts from the test's own environment, so DISPLAY, PATH and the rest pass through. LC_ALL,
    // LC_MESSAGES and LANGUAGE are removed because, by the usual locale rules, each would override
    // LANG for messages.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", lang);
    // Lets the bash scripts of runShell name the program as "$QRTOOL".
    env.insert("QRTOOL", kQrtool);
    return env;
}

// Waits up to two minutes and kills a run that is still going; a killed run then reads as crashed,
// since its exit status is not NormalExit. Both streams are read only after the end.
Outcome finish(QProcess& p) {
    Outcome r;
    if (!p.waitForFinished(120000)) p.kill();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Standard input is always written and then closed, even when empty, so a command that reads it
// sees end of file instead of waiting. The locale defaults to Chinese.
Outcome runQrtool(const QString& dir, const QStringList& args, const QByteArray& in = {},
                  const QString& lang = "zh_CN.UTF-8") {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(environment(lang));
    p.start(kQrtool, args);
    p.waitForStarted();
    p.write(in);
    p.closeWriteChannel();
    return finish(p);
}

// A bash script with $QRTOOL naming the program.
Outcome runShell(const QString& dir, const QString& script, const QString& lang = "zh_CN.UTF-8") {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(environment(lang));
    // Through bash -c, so a script can use pipes, redirections, PIPESTATUS and $(printf ...) to
    // build raw path bytes. The script's standard input is closed at once.
    p.start("/bin/bash", {"-c", script});
    p.closeWriteChannel();
    return finish(p);
}

// Converts a UTF-8 literal with text::utf8ToGb. The cases below expect this encoding for CSV files
// written without --csv-encoding, and for CSV input files.
QByteArray gb(const char* utf8) {
    return QByteArray::fromStdString(text::utf8ToGb(utf8));
}

// 300 is the side passed to engine1Picture. two.png below places two such pictures 320 pixels
// apart on a 620-pixel-wide canvas, leaving a 20-pixel white gap between them.
QImage symbolImage(const QString& text) { return engine1Picture(text, 300); }

// Pictures and CSV files shared by the cases, in one folder that is also the
// working directory of every run.
class CommandLine : public ::testing::Test {
  public:
    // Runs once for the whole suite, because the folder is static. Every parameterised case and
    // every TEST_F reads the same files, so runs in this folder write only new names such as
    // out-rows; others use their own temporary folders.
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        const QString d = folder->path();
        symbolImage("HELLO WORLD").save(d + "/hello.png");
        // pics holds three symbol pictures, one of them in a subfolder, plus a text file;
        // RecognizeRows expects the text file to be skipped by its extension.
        QDir(d).mkpath("pics/sub");
        symbolImage("HELLO WORLD").save(d + "/pics/hello.png");
        symbolImage("a\tb\\c\nd").save(d + "/pics/tab.png");
        symbolImage("子目录").save(d + "/pics/sub/deep.png");
        writeAll(d + "/pics/note.txt", "not a picture");
        QImage two(620, 300, QImage::Format_RGB32);
        two.fill(Qt::white);
        QPainter painter(&two);
        painter.drawImage(0, 0, symbolImage("左"));
        painter.drawImage(320, 0, symbolImage("右"));
        painter.end();
        two.save(d + "/two.png");
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        blank.save(d + "/blank.png");
        // 4096 random bytes under a .png name, so the file is no picture at all. The bytes differ
        // on every run, so cases only check that the file is refused.
        QByteArray garbage(4096, '\0');
        for (char& c : garbage)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        writeAll(d + "/garbage.png", garbage);
        // GB-encoded, with CRLF line ends: a header and three rows. The last row's name climbs out
        // of the output folder and must fail, while the other two are written (2 written, 1
        // failed).
        writeAll(d + "/rows.csv", gb("文件名,生成内容\r\n一,内容一\r\n二,内容二\r\n../bad,x\r\n"));
        // Has no header row. With --no-header both lines are written; without it the first line is
        // taken as the header and only one is written.
        writeAll(d + "/noheader.csv", "first,content one\nsecond,content two\n");
        // The third line's content is only spaces, so that row is refused. The row after it must
        // still be written, which gives 2 written and 1 failed.
        writeAll(d + "/blankrow.csv", "name,content\nok,fine\nspaces,   \nlater,never\n");
        // The explicit length of 19 keeps the NUL between a and b; built from a plain C string,
        // the array would stop at the NUL.
        writeAll(d + "/nul.csv", QByteArray("name,content\na\0b,x\n", 19));
        writeAll(d + "/gbk.csv", gb("文件名,生成内容\r\n甲,内容\r\n"));
        // A file that is not a picture, made read-only with mode 0444. An encode onto it must fail
        // and leave these bytes unchanged.
        writeAll(d + "/readonly.png", "keep me");
        ::chmod((d + "/readonly.png").toUtf8().constData(), 0444);
    }
    // Deleting the QTemporaryDir removes the folder and everything in it.
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static QString dir() { return folder->path(); }
    static QString file(const QString& name) { return folder->path() + "/" + name; }

    // Owned by the suite between SetUpTestSuite and TearDownTestSuite and null outside them, so
    // dir() and file() may be called only from within tests.
    static QTemporaryDir* folder;
};
QTemporaryDir* CommandLine::folder = nullptr;

// What a stream must hold: exactly some bytes, or some pieces somewhere.
struct Expect {
    // Exactly compares the whole stream and StartsWith its prefix. Contains requires each piece to
    // appear somewhere, in any order.
    enum Kind { Exactly, Contains, StartsWith } kind;
    std::vector<QByteArray> pieces;
};
Expect exactly(const QByteArray& bytes) {
    return {Expect::Exactly, {bytes}};
}
// The stream must be empty; any stray byte, even a single newline, fails.
Expect nothing() {
    return exactly({});
}
Expect contains(std::vector<QByteArray> pieces) {
    return {Expect::Contains, std::move(pieces)};
}
Expect startsWith(const QByteArray& bytes) {
    return {Expect::StartsWith, {bytes}};
}

// stream labels the failure message. For Exactly and StartsWith only pieces.front() is read; the
// exactly and startsWith builders always give exactly one piece.
void check(const char* stream, const Expect& e, const QByteArray& actual) {
    switch (e.kind) {
    case Expect::Exactly:
        EXPECT_EQ(actual, e.pieces.front()) << stream;
        break;
    case Expect::StartsWith:
        EXPECT_TRUE(actual.startsWith(e.pieces.front())) << stream << ": " << actual.toStdString();
        break;
    case Expect::Contains:
        for (const QByteArray& p : e.pieces)
            EXPECT_TRUE(actual.contains(p)) << stream << " lacks " << p.toStdString() << " in:\n"
                                            << actual.toStdString();
        break;
    }
}

struct Case {
    const char* name;
    QStringList args;
    QByteArray in; // standard input ("@name": the bytes of that file)
    int status;
    Expect out;
    Expect err;
    // Chinese unless a case sets another locale; some cases use a bare "en".
    const char* lang = "zh_CN.UTF-8";
    const char* absent = nullptr; // a file the run must not leave
};

// clang-format off
std::vector<Case> cases() {
    // The opening of every Chinese usage text, checked for both in help output and in usage
    // errors.
    const QByteArray usage = "用法：qrtool";
    // Exit statuses in this table: 0 for success; 2 for a usage error or a refused text; 1 for a
    // failed read or write; 4 when readable pictures held no symbol. A read failure outranks 4, as
    // DecodeErrorOutranksNothingFound shows with blank.png followed by missing.png giving 1.
    return {
        // The program itself.
        {"Version", {"--version"}, {}, 0, startsWith("qrtool 1."), nothing()},
        {"VersionShort", {"-V"}, {}, 0, startsWith("qrtool 1."), nothing()},
        {"Help", {"--help"}, {}, 0, contains({usage, "encode", "decode", "batch-generate", "batch-recognize"}), nothing()},
        {"HelpShort", {"-h"}, {}, 0, contains({usage}), nothing()},
        {"HelpEnglish", {"--help"}, {}, 0, contains({"Usage: qrtool", "Exit status"}), nothing(), "en_GB.UTF-8"},
        {"UnknownCommand", {"no-such-command"}, {}, 2, nothing(), contains({"未知的命令 “no-such-command”", usage})},
        {"UnknownCommandEnglish", {"no-such-command"}, {}, 2, nothing(),
         contains({"unknown command 'no-such-command'", "Usage: qrtool"}), "en_US.UTF-8"},
        {"UnknownProgramOption", {"--frobnicate"}, {}, 2, nothing(), contains({"未知的选项 --frobnicate"})},

        // encode: parsing.
        {"EncodeHelp", {"encode", "--help"}, {}, 0, contains({"用法：qrtool encode", "--type", "utf8i"}), nothing()},
        {"EncodeHelpShort", {"encode", "-h"}, {}, 0, contains({"用法：qrtool encode"}), nothing()},
        {"EncodeHelpEnglish", {"encode", "--help"}, {}, 0, contains({"Usage: qrtool encode [OPTIONS] [TEXT | -]"}),
         nothing(), "en"},
        {"EncodeMatrix", {"encode", "--matrix", "HELLO WORLD"}, {}, 0, contains({"version 1 level Q mask"}), nothing()},
        {"EncodeMatrixFromStandardInput", {"encode", "--matrix"}, "HELLO WORLD", 0, contains({"version 1 level Q mask"}),
         nothing()},
        {"EncodeMatrixFromDash", {"encode", "--matrix", "-"}, "HELLO WORLD", 0, contains({"version 1 level Q mask"}),
         nothing()},
        {"EncodeTextAfterDoubleDash", {"encode", "--matrix", "--", "-text"}, {}, 0, contains({"level Q"}), nothing()},
        {"EncodeOptionWithEquals", {"encode", "--size=300", "--level=h", "-o", "equals.bmp", "x"}, {}, 0, nothing(),
         nothing()},
        {"EncodeUnknownOption", {"encode", "--colour", "red", "x"}, {}, 2, nothing(),
         contains({"qrtool encode: 未知的选项 --colour\n", "用法：qrtool encode [选项] [TEXT | -]\n"})},
        {"EncodeMissingValue", {"encode", "x", "--size"}, {}, 2, nothing(), contains({"--size 需要一个值"})},
        {"EncodeValueForSwitch", {"encode", "--matrix=yes", "x"}, {}, 2, nothing(), contains({"--matrix 不带值"})},
        {"EncodeTwoTexts", {"encode", "-o", "two.bmp", "x", "y"}, {}, 2, nothing(), contains({"多余的参数 “y”"}),
         "zh_CN.UTF-8", "two.bmp"},
        {"EncodeNoOutput", {"encode", "x"}, {}, 2, nothing(), contains({"需要 -o FILE"})},
        {"EncodeBadLevel", {"encode", "-l", "X", "-o", "l.png", "x"}, {}, 2, nothing(), contains({"--level"})},
        {"EncodeBadSize", {"encode", "--size", "12a", "-o", "s.png", "x"}, {}, 2, nothing(), contains({"--size"})},
        {"EncodeSizeTooLarge", {"encode", "--size", "10001", "-o", "s.png", "x"}, {}, 2, nothing(), contains({"10000"})},
        {"EncodeBadType", {"encode", "-t", "gif", "-o", "t.gif", "x"}, {}, 2, nothing(), contains({"未知的类型 “gif”"})},
        {"EncodeEngine2Svg", {"encode", "--engine", "2", "-o", "e.svg", "x"}, {}, 2, nothing(), contains({"引擎2"})},
        {"EncodeBadEngine", {"encode", "--engine", "3", "-o", "e.bmp", "x"}, {}, 2, nothing(), contains({"--engine"})},
        {"EncodeUsageErrorEnglish", {"encode", "--colour", "x"}, {}, 2, nothing(),
         contains({"qrtool encode: unknown option --colour\n", "Usage: qrtool encode [OPTIONS] [TEXT | -]\n"}), "en"},

        // encode: texts and results.
        {"EncodeTooLong", {"encode", "-l", "H", "-o", "long.png", QString(2000, 'a')}, {}, 2, nothing(),
         contains({"程序运行异常提示", "文本有 2000 字节；纠错等级 H 最多容纳 1273 字节"}), "zh_CN.UTF-8", "long.png"},
        {"EncodeTooLongEnglish", {"encode", "-o", "long.png", QString(3000, 'a')}, {}, 2, nothing(),
         contains({"text is 3000 bytes; level Q holds at most 1663 bytes"}), "en_US.UTF-8", "long.png"},
        {"EncodeTooLongAlphanumeric", {"encode", "-o", "long.png", "-l", "L", QString(4300, 'A')}, {}, 2, nothing(),
         contains({"text is 4300 bytes; level L holds at most 4295 bytes"}), "en_US.UTF-8", "long.png"},
        {"EncodeEmptyText", {"encode", "-o", "empty.png", ""}, {}, 2, nothing(),
         contains({"程序运行异常提示", "没有编码内容"}), "zh_CN.UTF-8", "empty.png"},
        {"EncodeEngine2CutIsSaid", {"encode", "--engine", "2", "-o", "cut.bmp", QString(130, 'b')}, {}, 0, nothing(),
         contains({"警告：引擎2 只编码前 120 字节，文本有 130 字节"})},
        {"EncodeEngine2ShortTextIsQuiet", {"encode", "--engine", "2", "-o", "short.bmp", "short"}, {}, 0, nothing(),
         nothing()},
        {"EncodeBinaryGarbage", {"encode", "-o", "garbage-out.png"}, QByteArray("\xff\xfe\x00\x81\xc3garbage", 12), 2,
         nothing(), contains({"标准输入不是 UTF-8 文本"}), "zh_CN.UTF-8", "garbage-out.png"},
        {"EncodeIntoMissingFolder", {"encode", "-o", "missing/dir/x.png", "x"}, {}, 1, nothing(),
         contains({"无法写入 missing/dir/x.png：文件夹不存在"})},
        {"EncodeOntoFolder", {"encode", "-o", "pics", "x"}, {}, 1, nothing(), contains({"无法写入 pics：这是一个文件夹"})},
        {"EncodeOntoReadOnlyFile", {"encode", "-o", "readonly.png", "x"}, {}, 1, nothing(),
         contains({"无法写入 readonly.png：文件只读"})},
        {"EncodeIntoMissingFolderEnglish", {"encode", "-o", "missing/x.png", "x"}, {}, 1, nothing(),
         contains({"cannot write missing/x.png: the folder does not exist"}), "en_US.UTF-8"},

        // decode.
        {"DecodeHelp", {"decode", "--help"}, {}, 0, contains({"用法：qrtool decode", "--json"}), nothing()},
        {"DecodeOne", {"decode", "hello.png"}, {}, 0, exactly("HELLO WORLD\n"), nothing()},
        {"DecodeRaw", {"decode", "--raw", "hello.png"}, {}, 0, exactly("HELLO WORLD"), nothing()},
        {"DecodeEverySymbol", {"decode", "two.png"}, {}, 0, contains({"左\n", "右\n"}), nothing()},
        {"DecodeRawSeveralSymbols", {"decode", "--raw", "two.png"}, {}, 0, contains({"左\n", "右\n"}), nothing()},
        {"DecodeSeveralFiles", {"decode", "hello.png", "two.png"}, {}, 0,
         contains({"hello.png: HELLO WORLD\n", "two.png: 左\n", "two.png: 右\n"}), nothing()},
        {"DecodeJson", {"decode", "--json", "hello.png"}, {}, 0,
         contains({"{\"path\":\"hello.png\"", "\"symbols\":[{", "\"text\":\"HELLO WORLD\""}), nothing()},
        {"DecodeJsonError", {"decode", "--json", "missing.png"}, {}, 1,
         contains({"\"error\":\"文件未找到！\"", "\"path\":\"missing.png\""}), contains({"missing.png: 文件未找到！"})},
        {"DecodeMissingFile", {"decode", "missing.png"}, {}, 1, nothing(), exactly("missing.png: 文件未找到！\n")},
        {"DecodeMissingFileEnglish", {"decode", "missing.png"}, {}, 1, nothing(), exactly("missing.png: file not found\n"),
         "en_US.UTF-8"},
        {"DecodeNoSymbol", {"decode", "blank.png"}, {}, 4, nothing(), exactly("blank.png: 未找到 QR 代码符号。\n")},
        {"DecodeGarbage", {"decode", "garbage.png"}, {}, 1, nothing(), contains({"garbage.png: 无法读取此格式文件。"})},
        {"DecodeSomeWithoutSymbol", {"decode", "hello.png", "blank.png"}, {}, 4, exactly("hello.png: HELLO WORLD\n"),
         contains({"blank.png: "})},
        {"DecodeErrorOutranksNothingFound", {"decode", "blank.png", "missing.png"}, {}, 1, nothing(),
         contains({"blank.png: ", "missing.png: "})},
        {"DecodeStandardInput", {"decode", "-"}, "@hello.png", 0, exactly("HELLO WORLD\n"), nothing()},
        {"DecodeGarbageOnStandardInput", {"decode", "-"}, "@garbage.png", 1, nothing(),
         contains({"-: 无法读取此格式文件。"})},
        {"DecodeNothingGiven", {"decode"}, {}, 2, nothing(), contains({"缺少参数 FILE...", "用法：qrtool decode"})},
        {"DecodeRawAndJson", {"decode", "--raw", "--json", "hello.png"}, {}, 2, nothing(), contains({"--raw"})},

        // batch-recognize: rows in input order, escaped, every message on standard error.
        {"RecognizeHelp", {"batch-recognize", "--help"}, {}, 0, contains({"--save-symbols", "\\t"}), nothing()},
        {"RecognizeRows", {"batch-recognize", "pics"}, {}, 0,
         exactly("HELLO WORLD\tpics/hello.png\n子目录\tpics/sub/deep.png\na\\tb\\\\c\\nd\tpics/tab.png\n"),
         exactly("qrtool: 扩展名筛选跳过了 1 个文件（只读取 jpg、jpeg、png、gif、tif、tiff、bmp、webp）\n")},
        {"RecognizeJson", {"batch-recognize", "--json", "pics/hello.png", "missing.png"}, {}, 1,
         contains({"{\"path\":\"pics/hello.png\",\"symbols\":[{\"level\":\"Q\",\"position\":[[24,24],[276,24],"
                   "[276,276],[24,276]],\"text\":\"HELLO WORLD\",\"version\":1}]}\n",
                   "{\"error\":\"文件未找到！\",\"path\":\"missing.png\"}\n"}),
         exactly("missing.png: 文件未找到！\n")},
        {"RecognizeCsvToStandardOutput", {"batch-recognize", "--csv", "-", "pics/hello.png", "pics/tab.png"}, {}, 0,
         exactly(gb("识别内容,文件路径\r\nHELLO WORLD,pics/hello.png\r\n\"a\tb\\c\nd\",pics/tab.png\r\n")), nothing()},
        {"RecognizeCsvUtf8", {"batch-recognize", "--csv", "-", "--csv-encoding", "utf-8", "pics/sub"}, {}, 0,
         exactly("\xEF\xBB\xBF识别内容,文件路径\r\n子目录,pics/sub/deep.png\r\n"), nothing()},
        {"RecognizeMessagesAsText", {"batch-recognize", "blank.png", "hello.png"}, {}, 1,
         exactly("未找到 QR 代码符号。\tblank.png\nHELLO WORLD\thello.png\n"), exactly("blank.png: 未找到 QR 代码符号。\n")},
        {"RecognizeBadEncoding", {"batch-recognize", "--csv-encoding", "latin1", "pics"}, {}, 2, nothing(),
         contains({"--csv-encoding"})},
        {"RecognizeEngineWithoutSave", {"batch-recognize", "--engine", "2", "pics"}, {}, 2, nothing(),
         contains({"--engine 只用于 --save-symbols"})},
        {"RecognizeNothingGiven", {"batch-recognize"}, {}, 2, nothing(), contains({"用法：qrtool batch-recognize"})},

        // batch-generate.
        {"GenerateHelp", {"batch-generate", "--help"}, {}, 0, contains({"--no-header", "--encoding"}), nothing()},
        {"GenerateWithBadRow", {"batch-generate", "rows.csv", "out-rows"}, {}, 1, nothing(),
         contains({"../bad", "qrtool: 已写入 2 个，跳过 0 个，失败 1 个\n"})},
        {"GenerateSummaryEnglish", {"batch-generate", "rows.csv", "out-rows-en"}, {}, 1, nothing(),
         contains({"qrtool: written 2, skipped 0, failed 1\n"}), "en_US.UTF-8"},
        {"GenerateWithoutFolder", {"batch-generate", "rows.csv"}, {}, 2, nothing(), contains({"缺少参数 CSV OUTDIR"})},
        {"GenerateBadEngine", {"batch-generate", "rows.csv", "out-e", "--engine", "3"}, {}, 2, nothing(),
         contains({"--engine"}), "zh_CN.UTF-8", "out-e"},
        {"GenerateNoHeader", {"batch-generate", "--no-header", "noheader.csv", "out-noheader"}, {}, 0, nothing(),
         exactly("qrtool: 已写入 2 个，跳过 0 个，失败 0 个\n")},
        {"GenerateHeaderSkipped", {"batch-generate", "noheader.csv", "out-header"}, {}, 0, nothing(),
         exactly("qrtool: 已写入 1 个，跳过 0 个，失败 0 个\n")},
        {"GenerateForcedGb18030", {"batch-generate", "--encoding", "gb18030", "gbk.csv", "out-gbk"}, {}, 0, nothing(),
         contains({"已写入 1 个"})},
        {"GenerateForcedUtf8OnGbText", {"batch-generate", "--encoding", "utf-8", "gbk.csv", "out-gbk2"}, {}, 1,
         nothing(), contains({"gbk.csv 不是有效的 UTF-8 文本"})},
        {"GenerateBadEncoding", {"batch-generate", "--encoding", "ascii", "gbk.csv", "out-gbk3"}, {}, 2, nothing(),
         contains({"--encoding"})},
        // A row the encoder refuses fails alone, named by its line; the rows after it are written.
        {"GenerateRefusedRowGoesOn", {"batch-generate", "blankrow.csv", "out-blank"}, {}, 1, nothing(),
         contains({"第 3 行（spaces）：内容只有空格\n", "已写入 2 个，跳过 0 个，失败 1 个"})},
        {"GenerateMissingCsv", {"batch-generate", "missing.csv", "out-missing"}, {}, 1, nothing(),
         contains({"无法读取 missing.csv"})},
        {"GenerateNulShownWhole", {"batch-generate", "nul.csv", "out-nul"}, {}, 1, nothing(),
         contains({"a\\0b", "失败 1 个"})},
        // Messages say what happened, in the user's language.
        {"DecodeFolderIsAFolder", {"decode", "pics"}, {}, 1, nothing(), exactly("pics: 这是一个文件夹，不是图片文件。\n")},
        {"DecodeFolderEnglish", {"decode", "pics"}, {}, 1, nothing(),
         exactly("pics: it is a folder, not a picture file\n"), "en_US.UTF-8"},
        {"GenerateRefusedRowEnglish", {"batch-generate", "blankrow.csv", "out-blank-en"}, {}, 1, nothing(),
         contains({"line 3 (spaces): content of blanks only\n", "written 2, skipped 0, failed 1"}), "en_US.UTF-8"},
        {"GenerateMissingCsvEnglish", {"batch-generate", "missing.csv", "out-missing"}, {}, 1, nothing(),
         exactly("qrtool: cannot read missing.csv: no such file or folder\n"), "en_US.UTF-8"},
    };
}
// clang-format on

class Commands : public CommandLine, public ::testing::WithParamInterface<Case> {};

TEST_P(Commands, StatusOutputAndErrors) {
    const Case& c = GetParam();
    QByteArray in = c.in;
    // Input starting with @ names a file in the shared folder, so a binary picture can be fed on
    // standard input without writing its bytes into the table.
    if (in.startsWith('@')) in = readAll(file(QString::fromUtf8(in.mid(1))));
    const Outcome r = runQrtool(dir(), c.args, in, c.lang);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    check("standard output", c.out, r.out);
    check("standard error", c.err, r.err);
    // The absent file is looked up in the shared working folder, so such a case also proves that a
    // refused run left no file there, not even a partial one.
    if (c.absent) {
        EXPECT_FALSE(QFileInfo::exists(file(c.absent))) << c.absent;
    }
}

// Test names come from the table's name field, so each name must be unique and a valid googletest
// identifier.
INSTANTIATE_TEST_SUITE_P(Table, Commands, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The peak resident memory of the script's one /usr/bin/time -v run, in KB.
long peakKb(const QByteArray& err) {
    // Parses the report that GNU time -v writes to standard error. The result is -1 when that line
    // is not there, which the EXPECT_GT(..., 0) checks turn into a failure.
    const QRegularExpressionMatch m = QRegularExpression("Maximum resident set size \\(kbytes\\): (\\d+)").match(QString::fromUtf8(err));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// 300 MiB in the kilobyte unit time reports: 300 × 1024 = 307,200.
constexpr long kMaxPeakKb = 300 * 1024;

// Files a user or another program can hand in, made to exhaust memory: each
// run stays within the bound, says what it refused and fails.
TEST_F(CommandLine, HostileInputsStayBounded) {
    QTemporaryDir d;
    // A progressive JPEG whose header claims 31,600 x 31,600 pixels: libjpeg
    // would keep about 3 GB of coefficients for it.
    QDir(d.path()).mkpath("bombs");
    // Three copies: one given straight to decode, and two in a folder for batch-recognize, so
    // memory is bounded on both the single-file path and the folder path.
    writeAll(d.path() + "/bomb.jpg", progressiveJpeg("BOMB", 31600, 31600));
    writeAll(d.path() + "/bombs/a.jpg", progressiveJpeg("BOMB", 31600, 31600));
    writeAll(d.path() + "/bombs/b.jpg", progressiveJpeg("BOMB", 31600, 31600));
    Outcome r = runShell(d.path(), "/usr/bin/time -v \"$QRTOOL\" decode bomb.jpg");
    EXPECT_EQ(r.status, 1);
    // The refusal must be the first text on standard error. "Corrupt JPEG data" anywhere on
    // standard error would show the JPEG library had run far enough to print its own warning.
    EXPECT_TRUE(r.err.startsWith("bomb.jpg: 图片太大，无法识别")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Corrupt JPEG data")) << "libjpeg spoke: " << r.err.toStdString();
    EXPECT_GT(peakKb(r.err), 0);
    EXPECT_LE(peakKb(r.err), kMaxPeakKb);
    r = runShell(d.path(), "/usr/bin/time -v \"$QRTOOL\" batch-recognize bombs");
    EXPECT_EQ(r.status, 1);
    // batch-recognize puts each file's message in that file's row on standard output, so the
    // refusal is looked for there.
    EXPECT_TRUE(r.out.contains("图片太大")) << r.out.toStdString();
    EXPECT_LE(peakKb(r.err), kMaxPeakKb);

    // A CSV row whose content field is 280 MB long (a sparse file: NUL bytes
    // on no disk): refused as too long for any symbol, never held whole.
    r = runShell(d.path(), "printf 'name,content\\nbig,' > big.csv && truncate -s 280M big.csv && "
                           "/usr/bin/time -v \"$QRTOOL\" batch-generate big.csv out");
    // The script's printf writes the header and the start of row 2, and truncate then pads the
    // file with NUL bytes to 280 MB, so row 2's content field is nearly the whole file.
    EXPECT_FALSE(r.crashed);
    // The row fails with its reason, named by its line; the run goes on.
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("第 2 行（big）：内容过长")) << r.err.toStdString();
    // The row failed, so no picture named after it may exist.
    EXPECT_FALSE(QFileInfo::exists(d.path() + "/out/big.jpg"));
    EXPECT_GT(peakKb(r.err), 0);
    EXPECT_LE(peakKb(r.err), kMaxPeakKb);
}

// Paths on the command line are the file system's bytes, also when they are
// not UTF-8: read, written and printed as they are (JSON adds them in base64).
TEST_F(CommandLine, PathBytesAreKept) {
    QTemporaryDir d;
    // A file name whose bytes are not valid UTF-8. The copy is renamed through rename(2) on raw
    // bytes, because a QString cannot carry this name.
    const QByteArray gbk("gbk\xD6\xD0\xCE\xC4.png");
    ASSERT_TRUE(QFile::copy(file("hello.png"), d.path() + "/hello.png"));
    const QByteArray folder = QFile::encodeName(d.path());
    ASSERT_EQ(::rename((folder + "/hello.png").constData(), (folder + "/" + gbk).constData()), 0);
    // The shell builds the name from printf escapes, so the raw bytes reach qrtool's argv without
    // passing through Qt.
    const QString name = "\"$(printf 'gbk\\xd6\\xd0\\xce\\xc4.png')\"";
    Outcome r = runShell(d.path(), "\"$QRTOOL\" decode " + name);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "HELLO WORLD\n");
    // With two paths, decode prefixes each result with its path, printed as the same raw bytes.
    r = runShell(d.path(), "\"$QRTOOL\" decode " + name + " " + name);
    EXPECT_EQ(r.out, gbk + ": HELLO WORLD\n" + gbk + ": HELLO WORLD\n");
    // The file is listed twice: as given on the command line, and as found while walking ., where
    // it prints as ./ followed by the raw name.
    r = runShell(d.path(), "\"$QRTOOL\" batch-recognize " + name + " .");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "HELLO WORLD\t" + gbk + "\nHELLO WORLD\t./" + gbk + "\n");
    r = runShell(d.path(), "\"$QRTOOL\" decode --json " + name);
    // The raw name goes into path_bytes as base64, and the whole output must still parse as a JSON
    // object.
    EXPECT_TRUE(r.out.contains("\"path_bytes\":\"" + gbk.toBase64() + "\"")) << r.out.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).isObject()) << "JSON is UTF-8";
    // Makes an output file and a --save-symbols folder, both with names that are not UTF-8.
    // access(2) on raw bytes checks that each exists under its exact name, and that the saved
    // picture keeps its source's raw base name with .jpg.
    r = runShell(d.path(), "\"$QRTOOL\" encode -o \"$(printf 'out\\xff.png')\" x && "
                           "\"$QRTOOL\" batch-recognize " + name + " --save-symbols \"$(printf 'dir\\xfe')\"");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(::access((folder + "/out\xFF.png").constData(), F_OK), 0);
    EXPECT_EQ(::access((folder + "/dir\xFE/gbk\xD6\xD0\xCE\xC4.jpg").constData(), F_OK), 0);
    // A text to encode is UTF-8, as on standard input.
    r = runShell(d.path(), "\"$QRTOOL\" encode -o t.png \"$(printf 'a\\xff')\"");
    // Unlike a path, the text argument must be UTF-8: the run gives status 2 and exactly one line
    // on standard error.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qrtool: 文本参数不是 UTF-8 文本\n");
    runShell(d.path(), "rm -rf ./*"); // names Qt cannot spell
}

// A folder the user may not list is a failure of the run, named on standard
// error, whether given or met inside a tree. Run as an unprivileged user:
// root would list it anyway.
TEST_F(CommandLine, UnreadableFoldersFail) {
    QTemporaryDir d;
    const QString root = d.path();
    // tree/locked gets mode 0 while tree and open.png stay readable, so a walk of tree finds one
    // picture and one folder it cannot list.
    QDir(root).mkpath("tree/locked");
    ASSERT_TRUE(QFile::copy(file("hello.png"), root + "/tree/open.png"));
    ASSERT_TRUE(QFile::copy(file("hello.png"), root + "/tree/locked/hidden.png"));
    QDir(root).mkpath("home");
    ::chmod(QFile::encodeName(root).constData(), 0755);
    ::chmod(QFile::encodeName(root + "/tree").constData(), 0755);
    ::chmod(QFile::encodeName(root + "/tree/open.png").constData(), 0644);
    ::chmod(QFile::encodeName(root + "/home").constData(), 0777);
    ::chmod(QFile::encodeName(root + "/tree/locked").constData(), 0);
    // Under root, setpriv switches to uid and gid 65534 with no supplementary groups, and HOME
    // points at a world-writable folder inside the test's tree so the unprivileged run has a
    // writable home.
    const QString asUser = runningAsRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=\"$PWD/home\" " : "";
    Outcome r = runShell(root, asUser + "\"$QRTOOL\" batch-recognize tree/locked");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Given directly, the locked folder produces nothing on standard output and only the folder's
    // error on standard error.
    EXPECT_EQ(r.err, "qrtool: 无法读取文件夹 tree/locked：没有权限\n");
    r = runShell(root, asUser + "\"$QRTOOL\" batch-recognize tree", "en_US.UTF-8");
    EXPECT_EQ(r.status, 1);
    // While walking tree, open.png is still read and printed; the locked subfolder is named on
    // standard error and makes the run fail.
    EXPECT_EQ(r.out, "HELLO WORLD\ttree/open.png\n");
    EXPECT_EQ(r.err, "qrtool: cannot read the folder tree/locked: permission denied\n");
    ::chmod(QFile::encodeName(root + "/tree/locked").constData(), 0755);
}

// Nothing but the pictures it wrote: no temporary file is left behind.
QStringList namesIn(const QString& folder) {
    // Hidden files are included, so a leftover temporary file whose name begins with a dot still
    // counts.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(CommandLine, FailedWritesLeaveNoFile) {
    QTemporaryDir out;
    // readonly.png lives in the shared folder; the refused write must keep its original bytes.
    EXPECT_EQ(runQrtool(dir(), {"encode", "-o", "readonly.png", "x"}).status, 1);
    EXPECT_EQ(readAll(file("readonly.png")), "keep me");
    // The new temporary folder has no sub folder, so this write fails with status 1.
    EXPECT_EQ(runQrtool(out.path(), {"encode", "-o", "sub/x.png", "x"}).status, 1);
    // 2000 bytes is more than level H holds, so the text is refused with status 2; the folder must
    // stay empty after all three runs.
    EXPECT_EQ(runQrtool(out.path(), {"encode", "-l", "H", "-o", "long.png", QString(2000, 'z')}).status, 2);
    EXPECT_TRUE(namesIn(out.path()).isEmpty()) << namesIn(out.path()).join(",").toStdString();
}

// In each script, encode -o - writes the picture to standard output and decode - reads it from
// standard input. Standard error must stay empty throughout.
TEST_F(CommandLine, RoundTripsThroughPipes) {
    struct Pipe {
        const char* script;
        QByteArray out;
    } pipes[] = {
        {"printf 中文 | \"$QRTOOL\" encode -o - | \"$QRTOOL\" decode -", "中文\n"},
        {"\"$QRTOOL\" encode -o - -- -text | \"$QRTOOL\" decode -", "-text\n"},
        {"printf 'two\\nlines' | \"$QRTOOL\" encode -t jpg -o - | \"$QRTOOL\" decode --raw -", "two\nlines"},
        {"printf 'bmp' | \"$QRTOOL\" encode -t bmp -o - | \"$QRTOOL\" decode -", "bmp\n"},
        {"\"$QRTOOL\" encode --engine 2 -o - 引擎二 | \"$QRTOOL\" decode -", "引擎二\n"},
    };
    for (const Pipe& p : pipes) {
        const Outcome r = runShell(dir(), QString::fromUtf8(p.script));
        EXPECT_EQ(r.out, p.out) << p.script << "\n" << r.err.toStdString();
        EXPECT_EQ(r.err, "") << p.script;
    }
}

// Without --type, the picture kind follows the extension: case does not matter (t.JPG), and an
// unknown extension (t.picture) gives BMP. --type overrides the extension. Each file is checked by
// its leading bytes.
TEST_F(CommandLine, PictureTypeFollowsExtensionOrType) {
    struct Output {
        QStringList options;
        const char* name;
        QByteArray magic;
    } outputs[] = {
        {{}, "t.bmp", "BM"},
        {{}, "t.png", "\x89PNG"},
        {{}, "t.JPG", "\xFF\xD8\xFF"},
        {{}, "t.jpeg", "\xFF\xD8\xFF"},
        {{}, "t.svg", "<?xml"},
        {{}, "t.picture", "BM"},
        {{"--type", "png"}, "typed.bmp", "\x89PNG"},
        {{"-t", "svg"}, "typed.txt", "<?xml"},
        {{"--engine", "2"}, "e2.png", "\x89PNG"},
    };
    QTemporaryDir out;
    for (const Output& o : outputs) {
        // The same text is encoded into every file and decoded back from each picture that is not
        // SVG.
        const Outcome r =
            runQrtool(out.path(), QStringList{"encode", "-o", o.name} + o.options + QStringList{"类型"});
        EXPECT_EQ(r.status, 0) << o.name << r.err.toStdString();
        EXPECT_TRUE(readAll(out.path() + "/" + o.name).startsWith(o.magic)) << o.name;
        if (o.magic == "<?xml") continue; // read back through a renderer below
        EXPECT_EQ(runQrtool(out.path(), {"decode", o.name}).out, "类型\n") << o.name;
    }
    // With no --size the picture is 600 by 600 pixels; --size 300 gives 300 by 300.
    const QImage png(out.path() + "/t.png");
    EXPECT_EQ(png.size(), QSize(600, 600));
    EXPECT_EQ(runQrtool(out.path(), {"encode", "--size", "300", "-o", "small.png", "x"}).status, 0);
    EXPECT_EQ(QImage(out.path() + "/small.png").size(), QSize(300, 300));
}

// The SVG drawn by another program (librsvg) and read back by the recognition.
TEST_F(CommandLine, SvgReadsBack) {
    QTemporaryDir out;
    for (const char* text :
         {"HELLO WORLD", "https://example.com/?q=中文&n=1", "长文本长文本长文本长文本长文本长文本长文本"}) {
        ASSERT_EQ(runQrtool(out.path(), {"encode", "-l", "M", "-o", "s.svg", text}).status, 0);
        // rsvg-convert rasterises the SVG at 400 by 400 on a white background. The PNG it makes
        // must decode to the original text, including the URL with a query and CJK characters.
        const Outcome render = runShell(out.path(), "rsvg-convert -w 400 -h 400 -b white s.svg -o s.png");
        ASSERT_EQ(render.status, 0) << render.err.toStdString();
        EXPECT_EQ(runQrtool(out.path(), {"decode", "s.png"}).out, QByteArray(text) + "\n");
    }
}

// Parses a half-block drawing back into rows of '#' and '.', quiet zone removed.
QStringList matrixOfDrawing(const QString& drawing, bool inverted, int quietZone) {
    // Each character of a line covers two module rows: U+2588 (full block) lights both halves,
    // U+2580 (upper half block) the top, U+2584 (lower half block) the bottom, and a space
    // neither.
    std::vector<QString> rows;
    for (const QString& line : drawing.split('\n', Qt::SkipEmptyParts)) {
        QString upper, lower;
        for (const QChar c : line) {
            const bool up = c == QChar(0x2588) || c == QChar(0x2580);
            const bool down = c == QChar(0x2588) || c == QChar(0x2584);
            EXPECT_TRUE(up || down || c == ' ') << "unexpected character " << int(c.unicode());
            // A lit half is a light module in the plain drawing and a dark one in the inverted
            // drawing, hence up != inverted gives '.'.
            upper += (up != inverted) ? '.' : '#';
            lower += (down != inverted) ? '.' : '#';
        }
        rows.push_back(upper);
        rows.push_back(lower);
    }
    QStringList matrix;
    // Example: a 21-module symbol with a quiet zone of 4 spans 29 rows. The drawing needs 15
    // lines, which gives 30 rows; y runs from 4 to 24, so the padding row at the bottom is never
    // read.
    const int side = static_cast<int>(rows.front().size()) - 2 * quietZone;
    for (int y = quietZone; y < quietZone + side; ++y)
        matrix << rows[static_cast<size_t>(y)].mid(quietZone, side);
    return matrix;
}

TEST_F(CommandLine, TerminalDrawingEqualsMatrix) {
    for (const char* text :
         {"HELLO WORLD", "终端", "https://example.com/a/rather/longer/address?with=query"}) {
        // --matrix prints one row of '#' and '.' per module row, the same characters
        // matrixOfDrawing produces.
        const Outcome matrix = runQrtool(dir(), {"encode", "--matrix", text});
        QStringList expected = QString::fromUtf8(matrix.out).split('\n', Qt::SkipEmptyParts);
        expected.removeLast(); // "version ... level ... mask ..."
        for (const bool inverted : {false, true}) {
            // The half-block drawing, plain and inverted, must match the matrix module for module
            // once a quiet zone of 4 is taken off.
            const Outcome drawing = runQrtool(dir(), {"encode", "--type", inverted ? "utf8i" : "utf8", text});
            ASSERT_EQ(drawing.status, 0);
            EXPECT_EQ(matrixOfDrawing(QString::fromUtf8(drawing.out), inverted, 4), expected) << text;
        }
    }
}

// Each script prints a status with echo, so out compares that status rather than bash's own.
// PIPESTATUS[0] is qrtool's status inside the pipeline; 141 is 128 plus 13, the number of SIGPIPE.
TEST_F(CommandLine, BadStreams) {
    struct Stream {
        const char* script;
        QByteArray out;
        Expect err;
    } streams[] = {
        // A reader that goes away: the program ends quietly (by SIGPIPE).
        {"\"$QRTOOL\" encode -t bmp --size 3000 -o - x | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}",
         "141\n", nothing()},
        // A closed standard output is said, never taken for success.
        {"\"$QRTOOL\" --version >&-; echo $?", "1\n", contains({"无法写入标准输出"})},
        {"\"$QRTOOL\" decode hello.png >&-; echo $?", "1\n", contains({"无法写入标准输出"})},
        // A closed standard input reads as empty.
        {"\"$QRTOOL\" encode -o closed.png <&-; echo $?", "2\n", contains({"没有编码内容"})},
        // 100 MB of text is refused before encoding, so is an endless one.
        {"head -c 100000000 /dev/zero | tr '\\0' a | \"$QRTOOL\" encode -o big.png; echo $?; test -e big.png "
         "|| echo none",
         "2\nnone\n", contains({"标准输入超过 1 MiB"})},
        {"yes 中文 | \"$QRTOOL\" encode -o yes.png; echo $?", "2\n", contains({"标准输入超过 1 MiB"})},
        // Binary garbage as the picture.
        {"head -c 100000 /dev/urandom | \"$QRTOOL\" decode -; echo $?", "1\n", contains({"-: "})},
    };
    for (const Stream& s : streams) {
        const Outcome r = runShell(dir(), QString::fromUtf8(s.script));
        EXPECT_EQ(r.out, s.out) << s.script << "\n" << r.err.toStdString();
        check(s.script, s.err, r.err);
    }
}

// Without --csv-encoding, the CSV is GB-encoded with no byte-order mark. With UTF-8, here written
// in capitals, it starts with the UTF-8 byte-order mark EF BB BF.
TEST_F(CommandLine, RecognitionCsvFiles) {
    QTemporaryDir out;
    const QString csv = out.path() + "/r.csv";
    // blank.png holds no symbol, so the status is 1 and its row carries the message where content
    // would go.
    EXPECT_EQ(runQrtool(dir(), {"batch-recognize", "pics/hello.png", "blank.png", "--csv", csv}).status, 1);
    EXPECT_EQ(readAll(csv),
              gb("识别内容,文件路径\r\nHELLO WORLD,pics/hello.png\r\n未找到 QR 代码符号。,blank.png\r\n"));
    EXPECT_EQ(runQrtool(dir(), {"batch-recognize", "pics/hello.png", "--csv", csv, "--csv-encoding", "UTF-8"})
                  .status,
              0);
    EXPECT_EQ(readAll(csv), "\xEF\xBB\xBF识别内容,文件路径\r\nHELLO WORLD,pics/hello.png\r\n");
    // The export never replaces a picture it reads.
    QFile::copy(file("hello.png"), out.path() + "/a.png");
    const QByteArray before = readAll(out.path() + "/a.png");
    // The CSV target ./a.png is one of the pictures being recognised. The run fails with status 1,
    // names the file, and leaves its bytes as they were.
    const Outcome r = runQrtool(out.path(), {"batch-recognize", ".", "--csv", "./a.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("a.png")) << r.err.toStdString();
    EXPECT_EQ(readAll(out.path() + "/a.png"), before);
}

// The recognised texts are encoded again as JPEG pictures named after their sources, next to a
// mapping CSV.
TEST_F(CommandLine, SaveSymbolsHeadless) {
    QTemporaryDir out;
    const Outcome r =
        runQrtool(dir(), {"batch-recognize", "pics", "blank.png", "--save-symbols", out.path() + "/saved"});
    EXPECT_EQ(r.status, 1) << r.err.toStdString(); // blank.png held no symbol
    // pics holds three symbols and blank.png none, which gives 3 written and 1 skipped.
    EXPECT_TRUE(r.err.contains("已写入 3 个，跳过 1 个，失败 0 个")) << r.err.toStdString();
    // Beside the pictures, the table that traces each back to its source.
    EXPECT_EQ(namesIn(out.path() + "/saved"), (QStringList{"deep.jpg", "hello.jpg", "tab.jpg", "映射.csv"}));
    EXPECT_TRUE(r.err.contains("/saved/映射.csv")) << r.err.toStdString();
    // Each saved picture decodes back to its source's text.
    const Outcome back = runQrtool(out.path() + "/saved", {"decode", "deep.jpg", "hello.jpg"});
    EXPECT_EQ(back.out, "deep.jpg: 子目录\nhello.jpg: HELLO WORLD\n");
    EXPECT_EQ(QImage(out.path() + "/saved/hello.jpg").size(), QSize(500, 500));

    // With a logo and engine 2's placement; a row that cannot be written fails the run.
    QDir(out.path()).mkpath("logo/hello.jpg"); // a folder where a picture should go
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    logo.save(out.path() + "/logo.png");
    const Outcome logoRun =
        runQrtool(dir(), {"batch-recognize", "pics", "--save-symbols", out.path() + "/logo", "--engine", "2",
                          "--logo", out.path() + "/logo.png", "--logo-size", "60"});
    // The folder created at logo/hello.jpg blocks that picture, so of the three rows 2 are written
    // and 1 fails.
    EXPECT_EQ(logoRun.status, 1);
    EXPECT_TRUE(logoRun.err.contains("hello.jpg")) << logoRun.err.toStdString();
    EXPECT_TRUE(logoRun.err.contains("已写入 2 个，跳过 0 个，失败 1 个")) << logoRun.err.toStdString();
    const QImage saved(out.path() + "/logo/tab.jpg");
    ASSERT_FALSE(saved.isNull());
    // The red logo must cover the centre: the pixel at (250, 250) needs red above 200 and green
    // below 80.
    const QRgb centre = saved.pixel(250, 250);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 80);

    const Outcome badLogo = runQrtool(
        dir(), {"batch-recognize", "pics", "--save-symbols", out.path() + "/x", "--logo", "missing.png"});
    // A logo that cannot be read is a usage error, status 2.
    EXPECT_EQ(badLogo.status, 2);
    EXPECT_TRUE(badLogo.err.contains("无法读取 logo 图片 missing.png"));
}

// Written pictures are read back: one that does not read is still written,
// named on standard error, and the run exits 1; --no-verify skips the check.
TEST_F(CommandLine, WrittenPicturesAreReadBack) {
    QTemporaryDir out;
    const QString dense = QString(1600, 'x'); // version 40 at level Q
    writeAll(out.path() + "/rows.csv", ("name,content\nshort,HELLO\ndense," + dense + "\n").toUtf8());
    struct Run {
        const char* name;
        QStringList args;
        int status;
        QStringList errHas;   // texts standard error must hold
        QStringList files;    // files that must be written
    };
    // The warning the read-back check adds when a picture may not scan; no run with status 0 may
    // print it.
    const QString warning = QStringLiteral("注意：此二维码可能无法扫描");
    const Run runs[] = {
        {"a clean symbol", {"encode", "HELLO", "-o", "ok.png"}, 0, {}, {"ok.png"}},
        // one pixel a module through JPEG
        {"a dense JPEG", {"encode", dense, "--size", "150", "-o", "dense.jpg"}, 1, {warning, "每个模块只有 1.0 像素"},
         {"dense.jpg"}},
        {"a dense JPEG unchecked", {"encode", dense, "--size", "150", "-o", "unchecked.jpg", "--no-verify"}, 0, {},
         {"unchecked.jpg"}},
        // version 40 in engine 2's 470 pixels: 2.5 pixels a module, then JPEG
        {"a batch with a dense row", {"batch-generate", "rows.csv", "batch", "--engine", "2"}, 1,
         {"已写入 2 个", "1 个写出的二维码读不回", "dense.jpg：" + warning}, {"batch/short.jpg", "batch/dense.jpg"}},
        {"the batch unchecked", {"batch-generate", "rows.csv", "unchecked", "--engine", "2", "--no-verify"}, 0, {},
         {"unchecked/short.jpg", "unchecked/dense.jpg"}},
    };
    // A failed read-back still leaves the file written, so files are checked on every run; status
    // 1 marks the warning.
    for (const Run& run : runs) {
        const Outcome r = runQrtool(out.path(), run.args);
        EXPECT_EQ(r.status, run.status) << run.name << ": " << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        for (const QString& text : run.errHas) EXPECT_TRUE(err.contains(text)) << run.name << ": " << r.err.toStdString();
        if (run.status == 0) {
            EXPECT_FALSE(err.contains(warning)) << run.name;
        }
        for (const QString& f : run.files) EXPECT_TRUE(QFile::exists(out.path() + "/" + f)) << run.name << ": " << f.toStdString();
    }
}

TEST_F(CommandLine, RowsStreamInInputOrder) {
    QTemporaryDir many;
    QStringList expected;
    const QByteArray picture = readAll(file("hello.png"));
    const QByteArray other = readAll(file("pics/tab.png"));
    // 120 pictures, p000 to p119, where every third holds the escaped tab symbol. The zero-padded
    // names sort in creation order, so the expected rows follow the names.
    for (int i = 0; i < 120; ++i) {
        const QString name = QString("p%1.png").arg(i, 3, 10, QChar('0'));
        writeAll(many.path() + "/" + name, i % 3 == 0 ? other : picture);
        expected << (i % 3 == 0 ? QString("a\\tb\\\\c\\nd") : QString("HELLO WORLD")) + "\t" + many.path() +
                        "/" + name;
    }
    QProcess p;
    p.setProcessEnvironment(environment("zh_CN.UTF-8"));
    p.start(kQrtool, {"batch-recognize", many.path()});
    // The first row must arrive while the process is still running. This shows that rows are
    // written as each picture is read, not all at the end.
    ASSERT_TRUE(p.waitForReadyRead(60000));
    // The first rows are out while the others are still being read.
    EXPECT_EQ(p.state(), QProcess::Running);
    const Outcome r = finish(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(QString::fromUtf8(r.out), expected.join('\n') + "\n");
}

TEST_F(CommandLine, StartWithoutDisplayOrWithFiles) {
    // No display and no command: our message, status 1, no core dump.
    QProcessEnvironment bare = environment("zh_CN.UTF-8");
    // With these three variables removed, a start with no command has no display to use.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(name);
    QProcess p;
    p.setProcessEnvironment(bare);
    p.start(kQrtool, {});
    Outcome r = finish(p);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("没有可用的显示")) << r.err.toStdString();
    // In English too, though no application runs yet.
    bare.insert("LANG", "en_US.UTF-8");
    p.setProcessEnvironment(bare);
    p.start(kQrtool, {});
    r = finish(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no display to open the window on")) << r.err.toStdString();

    // A display named but not there: the same, said when the window's start fails.
    bare.insert("DISPLAY", ":7913");
    // A display is named but no server answers there; the failure is reported when the window's
    // start fails, with and without a file argument.
    p.setProcessEnvironment(bare);
    p.start(kQrtool, {"hello.png"});
    r = finish(p);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("no display to open the window on")) << r.err.toStdString();
    bare.insert("LANG", "zh_CN.UTF-8");
    p.setProcessEnvironment(bare);
    p.start(kQrtool, {"hello.png"});
    r = finish(p);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("没有可用的显示")) << r.err.toStdString();

    // Qt's own options pass through; a picture file opens the window. A copy
    // of the program, so its first start writes its settings beside the copy.
    QTemporaryDir home;
    // The copy gets the build's lib folder linked beside it, so the settings from its first start
    // are written next to the copy and not next to the build's program.
    ASSERT_TRUE(QFile::copy(kQrtool, home.path() + "/qrtool"));
    ASSERT_TRUE(QFile::link(QRTOOL_BINARY_DIR "/lib", home.path() + "/lib")); // its modules, beside it
    bare.remove("DISPLAY");
    p.setProcessEnvironment(bare);
    p.setWorkingDirectory(dir());
    // Qt's own -platform and -style options come before the picture. On the offscreen platform the
    // open window keeps the process alive, so still running after 1.5 seconds counts as success;
    // the process is then killed.
    p.start(home.path() + "/qrtool", {"-platform", "offscreen", "-style", "fusion", "hello.png"});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_FALSE(p.waitForFinished(1500)) << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished();
}

// Every command speaks the messages locale's language: its help and its usage
// errors in Chinese under zh_CN, and in English (without a Chinese character
// left over) under en_US.
struct Spoken {
    const char* name;
    QStringList args;
    int status;
    QByteArray chinese; // a line the Chinese output holds
    QByteArray english; // the same line in English
};

// Chinese characters in the output, but those of the file contents an English
// text names (the CSV's header) and of the paths used here.
QString chineseIn(QString output) {
    // The CSV header is removed first. Each remaining CJK character is listed once, so a failure
    // shows which characters leaked.
    output.remove(QStringLiteral("识别内容,文件路径"));
    QString found;
    for (const QChar c : output)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff && !found.contains(c)) found += c;
    return found;
}

void PrintTo(const Spoken& spoken, std::ostream* os) {
    *os << spoken.name;
}

class BothLanguages : public CommandLine, public ::testing::WithParamInterface<Spoken> {};

// The same arguments run under zh_CN and under en_US. Both statuses must equal the expected one,
// and the English streams, joined, must hold no CJK character.
TEST_P(BothLanguages, SaysItInTheLocalesLanguage) {
    const Spoken& c = GetParam();
    const Outcome zh = runQrtool(dir(), c.args, {}, "zh_CN.UTF-8");
    const Outcome en = runQrtool(dir(), c.args, {}, "en_US.UTF-8");
    EXPECT_EQ(zh.status, c.status);
    EXPECT_EQ(en.status, c.status);
    EXPECT_TRUE((zh.out + zh.err).contains(c.chinese)) << zh.out.toStdString() << zh.err.toStdString();
    EXPECT_TRUE((en.out + en.err).contains(c.english)) << en.out.toStdString() << en.err.toStdString();
    EXPECT_EQ(chineseIn(QString::fromUtf8(en.out + en.err)), QString())
        << en.out.toStdString() << en.err.toStdString();
}

// Covers the help of every command, history and scan included, plus one usage error or failure of
// each kind. Each expected line is searched in standard output and standard error joined, so it
// may appear in either.
const Spoken kSpoken[] = {
    {"ProgramHelp", {"--help"}, 0, "用法：qrtool [命令 ...]", "Usage: qrtool [COMMAND ...]"},
    {"EncodeHelp",
     {"encode", "--help"},
     0,
     "用法：qrtool encode [选项] [TEXT | -]",
     "Usage: qrtool encode [OPTIONS] [TEXT | -]"},
    {"DecodeHelp",
     {"decode", "--help"},
     0,
     "用法：qrtool decode [选项] FILE...",
     "Usage: qrtool decode [OPTIONS] FILE..."},
    {"BatchRecognizeHelp",
     {"batch-recognize", "--help"},
     0,
     "用法：qrtool batch-recognize",
     "Usage: qrtool batch-recognize [OPTIONS] PATH..."},
    {"BatchGenerateHelp",
     {"batch-generate", "--help"},
     0,
     "用法：qrtool batch-generate",
     "Usage: qrtool batch-generate [OPTIONS] CSV OUTDIR"},
    {"HistoryHelp", {"history", "--help"}, 0, "用法：qrtool history", "Usage: qrtool history [OPTIONS]"},
    {"ScanHelp", {"scan", "--help"}, 0, "用法：qrtool scan", "Usage: qrtool scan [OPTIONS]"},
    {"UnknownCommand",
     {"frobnicate-all"},
     2,
     "未知的命令 “frobnicate-all”",
     "unknown command 'frobnicate-all'"},
    {"EncodeUnknownOption",
     {"encode", "--nope", "x"},
     2,
     "qrtool encode: 未知的选项 --nope",
     "qrtool encode: unknown option --nope"},
    {"EncodeMissingValue", {"encode", "x", "--size"}, 2, "--size 需要一个值", "--size needs a value"},
    {"EncodeBadLevel",
     {"encode", "-l", "X", "-o", "l.png", "x"},
     2,
     "--level 只能是",
     "--level takes L, M, Q or H"},
    {"EncodeNoOutput", {"encode", "x"}, 2, "需要 -o FILE", "needs -o FILE"},
    {"EncodeTooLong",
     {"encode", "-o", "long.png", QString(3000, 'a')},
     2,
     "程序运行异常提示",
     "Program Error"},
    {"EncodeIntoMissingFolder",
     {"encode", "-o", "missing/x.png", "x"},
     1,
     "无法写入 missing/x.png：文件夹不存在",
     "cannot write missing/x.png: the folder does not exist"},
    {"DecodeMissingFile",
     {"decode", "missing.png"},
     1,
     "missing.png: 文件未找到！",
     "missing.png: file not found"},
    {"DecodeNoSymbol", {"decode", "blank.png"}, 4, "未找到 QR 代码符号。", "no QR symbol found"},
    {"DecodeNothingGiven", {"decode"}, 2, "缺少参数 FILE...", "missing FILE..."},
    {"DecodeRawAndJson", {"decode", "--raw", "--json", "hello.png"}, 2, "不能同时使用", "exclude each other"},
    {"RecognizeEngineWithoutSave",
     {"batch-recognize", "--engine", "2", "pics"},
     2,
     "--engine 只用于 --save-symbols",
     "--engine needs --save-symbols"},
    {"RecognizeMissingFile", {"batch-recognize", "missing.png"}, 1, "文件未找到！", "File not found!"},
    {"GenerateBadRow",
     {"batch-generate", "rows.csv", "out-spoken"},
     1,
     "已写入 2 个，跳过 0 个，失败 1 个",
     "written 2, skipped 0, failed 1"},
    {"GenerateMissingCsv",
     {"batch-generate", "no-such.csv", "out-none"},
     1,
     "无法读取 no-such.csv：文件或文件夹不存在",
     "cannot read no-such.csv: no such file or folder"},
    {"HistoryClearWithJson",
     {"history", "--clear", "--json"},
     2,
     "--clear 不能与",
     "--clear excludes --json"},
};

// Instances are named by their name field, as in the Commands table.
INSTANTIATE_TEST_SUITE_P(EveryCommand, BothLanguages, ::testing::ValuesIn(kSpoken),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
