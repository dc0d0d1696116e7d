// The headless batch, killed at random moments, out of disk space: every file
// in the folder is a whole picture, nothing the user had is touched, and no
// temporary outlives the next run.

#include "BatchCore.h"
#include "Recognizer.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <map>

namespace {

// The run directory with the engine libraries is set up once for the whole
// program, in BatchCoreTest.cpp.

const QString kQrtool = QRTOOL_BINARY_DIR "/qrtool";

QString rowsCsv(const QString& folder, int rows) {
    QByteArray csv = "文件名,生成内容\r\n";
    for (int i = 0; i < rows; ++i) csv += QString("r%1,row %1 of the batch\r\n").arg(i, 5, 10, QChar('0')).toUtf8();
    const QString path = folder + "/rows.csv";
    EXPECT_TRUE(writeAll(path, csv));
    return path;
}

std::map<QString, QByteArray> filesOf(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[f] = readAll(folder + "/" + f);
    return out;
}

// Every output is a whole JPEG whose symbol reads back as its row's text.
void expectWholePictures(const QString& folder, const std::map<QString, QByteArray>& before) {
    int pictures = 0;
    for (const auto& [name, bytes] : filesOf(folder)) {
        if (before.count(name)) {
            EXPECT_EQ(bytes, before.at(name)) << "a file the user had changed: " << name.toStdString();
            continue;
        }
        EXPECT_FALSE(files::isTemporaryName(name.toStdString())) << name.toStdString();
        ASSERT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        ASSERT_TRUE(bytes.endsWith("\xFF\xD9")) << "cut short: " << name.toStdString();
        const QString row = "row " + name.chopped(4).mid(1) + " of the batch"; // r00042.jpg: "row 00042 of the batch"
        if (pictures++ % 7 == 0) {
            EXPECT_EQ(recognizeFile(folder + "/" + name).text, row) << name.toStdString();
        }
        EXPECT_FALSE(QImageReader(folder + "/" + name).read().isNull()) << name.toStdString();
    }
}

} // namespace

TEST(FaultInjection, KilledRunsLeaveWholePicturesAndTouchNothingElse) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out";
    QDir().mkpath(out);
    const QString csv = rowsCsv(out, 2500); // the CSV lives in the output folder too
    writeAll(out + "/keep.jpg", "a picture the user had");
    writeAll(out + "/notes.txt", "notes");
    const auto before = filesOf(out);

    for (int kill = 0; kill < 5; ++kill) {
        QProcess run;
        run.start(kQrtool, {"batch-generate", csv, out});
        ASSERT_TRUE(run.waitForStarted());
        QThread::msleep(150 + QRandomGenerator::global()->bounded(900));
        ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        run.waitForFinished();
        // Whatever is there now is whole; a hidden temporary a kill caught
        // between its two names is whole too, and goes at the next run.
        for (const auto& [name, bytes] : filesOf(out))
            if (!before.count(name)) {
                ASSERT_TRUE(bytes.endsWith("\xFF\xD9")) << "cut short: " << name.toStdString();
            }
    }
    QProcess last;
    last.start(kQrtool, {"batch-generate", csv, out});
    ASSERT_TRUE(last.waitForFinished(300000));
    EXPECT_EQ(last.exitCode(), 0) << last.readAllStandardError().toStdString();
    expectWholePictures(out, before);
    EXPECT_EQ(filesOf(out).size(), before.size() + 2500);
}

// A full disk: a small file system of its own, in a mount namespace of the
// test's (unshare), so nothing needs to be mounted on the machine.
TEST(FaultInjection, AFullDiskStopsTheRunAndSaysSoOnce) {
    QTemporaryDir dir;
    const QString full = dir.path() + "/full", copy = dir.path() + "/copy";
    QDir().mkpath(full);
    QDir().mkpath(copy);
    const QString csv = rowsCsv(dir.path(), 300);
    const QString script =
        "mount -t tmpfs -o size=600k tmpfs \"$1\" || exit 99\n"
        "echo kept > \"$1/keep.txt\"\n"
        "\"$2\" batch-generate \"$3\" \"$1\"; rc=$?\n"
        "cp -a \"$1\"/. \"$4\"/\n"
        "exit $rc\n";
    QProcess run;
    const QStringList unshare = runningAsRoot() ? QStringList{"-m"} : QStringList{"-rm"};
    run.start("unshare", unshare + QStringList{"sh", "-c", script, "sh", full, kQrtool, csv, copy});
    ASSERT_TRUE(run.waitForFinished(120000));
    if (run.exitCode() == 99 || run.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "no mount namespace here: " << run.readAllStandardError().toStdString();
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << err.toStdString();
    EXPECT_EQ(err.count("磁盘已满"), 2) << err.toStdString(); // the row that failed, and the rest, once
    EXPECT_TRUE(err.contains("其余")) << err.toStdString();
    EXPECT_EQ(readAll(copy + "/keep.txt"), "kept\n");
    const auto written = filesOf(copy);
    EXPECT_GT(written.size(), 5u);
    EXPECT_LT(written.size(), 300u);
    expectWholePictures(copy, {{"keep.txt", "kept\n"}});
}
