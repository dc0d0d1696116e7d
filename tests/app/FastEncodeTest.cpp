// `qrtool encode` with its fast path (libqrtool_fastencode.so) and without it
// (QRTOOL_NO_FAST_ENCODE): for every command line of the table, the same
// status, standard output, standard error and files, byte for byte. The fast
// path is really taken where the table says (the run never maps QtCore, as
// the loader's own record of the files it opened shows) and declined
// everywhere else.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The binary is found through QRTOOL_BINARY_DIR, fixed at build time, and both runs of every case
// start this same program.
const QString kQrtool = QStringLiteral(QRTOOL_BINARY_DIR "/qrtool");

// What stands at the output's name before the run.
enum class Before { Nothing, File, ReadOnlyFile, Folder };

// One row of the table below: the command line after "encode", whether the fast path must take it,
// whether the fast run must load libzbar, what stands at the output name beforehand, and the LANG
// to run under. The default LANG is Chinese, so the messages compared are Chinese unless a row
// sets another.
struct FastCase {
    const char* what;
    QStringList args; // after "encode"
    bool fast;        // the fast path takes it
    bool zbar = false; // its check needs zbar (modules under 5 pixels)
    Before before = Before::Nothing;
    QString lang = QStringLiteral("zh_CN.UTF-8");
};

// status stays -1 when the process did not exit normally, for example after the kill on timeout,
// so a crash in one path but not the other shows as a status mismatch.
struct Outcome {
    int status = -1;
    QByteArray out, err;
    std::map<QString, QByteArray> files; // the folder's files after the run, by relative path
    QByteArray loaded;                   // the loader's record of the files it opened (LD_DEBUG=files)
};

// Sets up what Before names at dir/output ahead of a run. Folder makes the whole path; File and
// ReadOnlyFile write the line "an older file", so a run that fails to replace the file leaves
// those bytes, and the two runs are compared on them. An ASSERT failure here returns from this
// function only.
void prepare(const QString& dir, const QString& output, Before before) {
    const QString path = dir + "/" + output;
    if (before == Before::Folder) {
        ASSERT_TRUE(QDir().mkpath(path));
        return;
    }
    if (before == Before::Nothing) return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an older file\n");
    file.close();
    // Permissions are set after the write, because the file must first be writable to get its
    // contents; afterwards it is readable by all and writable by no one but root.
    if (before == Before::ReadOnlyFile) file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Lists one level only, folders and hidden entries included. An entry QFile cannot open for
// reading is stored as the marker "(folder)", so a folder at the output name compares equal in
// both runs without its contents being read.
std::map<QString, QByteArray> filesIn(const QString& dir) {
    std::map<QString, QByteArray> files;
    QDir root(dir);
    for (const QString& name : root.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(root.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder)");
    }
    return files;
}

// Every call gets two fresh temporary folders, so the reference run and the fast run never see
// each other's files. work is the working directory, so relative -o names land in it, and record
// receives the loader's output.
Outcome runEncode(const FastCase& c, bool fastAllowed) {
    QTemporaryDir work, record;
    // The output name is found only as a separate "-o" followed by a value. For {"-o", "x.svg",
    // text} at is 0 and output is "x.svg"; "--output=x.svg" gives an empty name and no
    // preparation, which is why that row keeps Before::Nothing.
    const qsizetype at = c.args.indexOf("-o");
    const QString output = at >= 0 && at + 1 < c.args.size() ? c.args[at + 1] : QString();
    if (!output.isEmpty()) prepare(work.path(), output, c.before);
    QProcess p;
    p.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables would override LANG or point at a display, so removing them makes c.lang the
    // only thing choosing the language and keeps both runs off any display the test machine has.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("LANG", c.lang);
    // With LD_DEBUG=files the glibc loader logs each file it opens. It writes to LD_DEBUG_OUTPUT
    // with the process id appended, so one run can leave several files in record.
    env.insert("LD_DEBUG", "files");
    env.insert("LD_DEBUG_OUTPUT", record.path() + "/ld");
    if (!fastAllowed) env.insert("QRTOOL_NO_FAST_ENCODE", "1");
    p.setProcessEnvironment(env);
    p.start(kQrtool, QStringList{"encode"} + c.args);
    // Closing standard input means the "-" case, which reads its text from standard input, sees
    // end of input at once instead of waiting out the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) p.kill();
    // loaded is left empty here and filled from the record folder below.
    Outcome r{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError(), filesIn(work.path()), {}};
    // Every record file is joined; their order does not matter, because only contains() is asked
    // of the result.
    for (const auto& [name, bytes] : filesIn(record.path())) r.loaded += bytes;
    return r;
}

TEST(FastEncode, WritesAndSaysWhatTheEncodeModuleDoes) {
    const QString text = QStringLiteral("https://example.com/inventory/item?id=004711");
    const QString chinese = QStringLiteral("资产标签：会议室 A-0042，二维码测试");
    const QString nearCapacity(1600, QChar('x')); // level Q holds 1,663 bytes: version 40
    const QString overCapacity(1700, QChar('x'));
    const std::vector<FastCase> cases{
        {"svg", {"-o", "x.svg", text}, true},
        {"pdf", {"-o", "x.pdf", text}, true},
        {"text first, long option with =", {text, "--output=x.svg"}, true},
        {"upper-case extension", {"-o", "x.SVG", text}, true},
        {"level L", {"-o", "x.svg", "-l", "L", text}, true},
        {"level h in lower case", {"--level", "h", "-o", "x.pdf", text}, true},
        {"level by =", {"--level=M", "-o", "x.svg", text}, true},
        {"no quiet zone", {"--margin", "0", "-o", "x.svg", text}, true},
        {"wide quiet zone, pdf", {"--margin=40", "-o", "x.pdf", text}, true},
        {"small svg", {"--size", "250", "-o", "x.svg", text}, true},
        {"modules of 3 to 5 pixels", {"--size", "160", "-o", "x.svg", text}, true, true},
        {"large pdf", {"--size", "2000", "-o", "x.pdf", text}, true},
        {"no check", {"--no-verify", "-o", "x.svg", text}, true},
        {"Chinese text", {"-o", "x.svg", chinese}, true},
        {"Chinese text, pdf at H", {"-o", "x.pdf", "-l", "H", chinese}, true},
        {"a byte-order mark first", {"-o", "x.svg", QString(QChar(0xFEFF)) + "abc"}, true},
        {"noncharacters", {"-o", "x.svg", QString(QChar(0xFFFF)) + QChar(0xFFFE) + QChar(0xFDD0) + "z"}, true},
        {"a file named in Chinese", {"-o", "二维码.pdf", chinese}, true},
        {"svg, English", {"-o", "x.svg", text}, true, false, Before::Nothing, "en_US.UTF-8"},
        {"text after --", {"-o", "x.svg", "--", "-starts-with-a-dash"}, true},
        {"near capacity", {"-o", "x.svg", nearCapacity}, true, true},
        {"an existing file is replaced", {"-o", "x.svg", text}, true, false, Before::File},
        {"a missing folder", {"-o", "sub/x.svg", text}, false},
        {"a read-only file", {"-o", "x.pdf", text}, false, false, Before::ReadOnlyFile},
        {"a folder of that name", {"-o", "x.svg", text}, false, false, Before::Folder},
        {"modules under 3 pixels", {"--size", "60", "-o", "x.svg", text}, false},
        {"modules under 3 pixels, unchecked", {"--size", "60", "--no-verify", "-o", "x.svg", text}, true},
        {"over capacity", {"-o", "x.svg", overCapacity}, false},
        {"only spaces", {"-o", "x.svg", "   "}, false},
        {"empty text", {"-o", "x.svg", ""}, false},
        {"text from standard input", {"-o", "x.svg", "-"}, false},
        {"no text", {"-o", "x.svg"}, false},
        {"two texts", {"-o", "x.svg", "a", "b"}, false},
        {"colours", {"--fg", "#1a237e", "--bg", "#fff8e1", "-o", "x.svg", text}, false},
        {"colours too weak", {"--fg", "#999999", "-o", "x.svg", text}, false},
        {"transparent pdf", {"--bg", "transparent", "-o", "x.pdf", text}, false},
        {"print size", {"--mm", "40", "-o", "x.pdf", text}, false},
        {"page", {"--page", "a4", "-o", "x.pdf", text}, false},
        {"caption", {"--caption", "A-0042", "-o", "x.svg", text}, false},
        {"engine 2", {"--engine", "2", "-o", "x.svg", text}, false},
        {"png", {"-o", "x.png", text}, false},
        {"type by option", {"-t", "svg", "-o", "x.svg", text}, false},
        {"unknown option", {"--colour", "red", "-o", "x.svg", text}, false},
        {"unknown option, English", {"--colour", "red", "-o", "x.svg", text}, false, false, Before::Nothing, "en_US.UTF-8"},
        {"level out of range", {"-l", "X", "-o", "x.svg", text}, false},
        {"quiet zone out of range", {"--margin", "41", "-o", "x.svg", text}, false},
        {"size as a sum", {"--size", "+600", "-o", "x.svg", text}, false},
        {"short options run together", {"-lH", "-o", "x.svg", text}, false},
        {"an option twice", {"-l", "L", "-l", "H", "-o", "x.svg", text}, false},
        {"a value missing", {"-o", "x.svg", text, "--size"}, false},
        {"a switch with a value", {"--no-verify=1", "-o", "x.svg", text}, false},
        {"help", {"-o", "x.svg", "--help"}, false},
    };
    // Each case runs twice, the reference first, and every observable result of the fast run must
    // match it.
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome full = runEncode(c, false), fast = runEncode(c, true);
        EXPECT_EQ(fast.status, full.status);
        EXPECT_EQ(fast.out.toStdString(), full.out.toStdString());
        EXPECT_EQ(fast.err.toStdString(), full.err.toStdString());
        EXPECT_EQ(fast.files, full.files);
        // Without QtCore in the reference record, the check on the next line could pass for every
        // case simply because the record was empty.
        EXPECT_TRUE(full.loaded.contains("libQt6Core")) << "the record shows no library";
        // A fast run maps QtCore exactly when the fast path declined, so this checks both that it
        // is taken and that it is declined where the table says.
        EXPECT_EQ(fast.loaded.contains("libQt6Core"), !c.fast) << fast.err.toStdString();
        // A taken fast path must also succeed quietly. The row "modules under 3 pixels, unchecked"
        // is fast but has zbar false, because --no-verify skips the check.
        if (c.fast) {
            EXPECT_EQ(fast.status, 0) << fast.err.toStdString();
            EXPECT_TRUE(fast.err.isEmpty()) << fast.err.toStdString();
            EXPECT_EQ(fast.loaded.contains("libzbar"), c.zbar); // loaded only when the check needs it
        }
    }
}

} // namespace
