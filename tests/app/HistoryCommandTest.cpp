// `qrtool history` for scripts: listing, --json, --search, --clear, and a
// broken history file, run in-process against the run folder's history.

#include "Commands.h"
#include "History.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The command's exit status and both streams, decoded as text.
struct Outcome {
    int status = -1;
    QString out, err;
};

// Flushes and rewinds so reading starts at the first byte the command wrote, reads in 4096-byte
// chunks, then closes the stream; each temporary stream can therefore be read only once. The bytes
// are decoded as UTF-8.
QString contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(f);
    return QString::fromUtf8(bytes);
}

// Runs the command in this process through runCommand, with "history" put first, the real standard
// input, and two temporary files standing in for standard output and standard error.
Outcome history(const QStringList& options) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome r;
    r.status = runCommand(QStringList{"history"} + options, stdin, out, err);
    r.out = contents(out);
    r.err = contents(err);
    return r;
}

} // namespace

// run is built with the fixture, before SetUp, so History::defaultPath() already points into the
// run folder when the three entries are written; HistoryTest's last test checks that path.
class HistoryCommandTest : public ::testing::Test {
  protected:
    // The entry times lie 60 seconds apart, so newest-first order is fixed. The second entry keeps
    // the default kind, which the --json test expects to print as "recognised".
    void SetUp() override {
        History store(History::defaultPath());
        HistoryEntry generated;
        generated.kind = HistoryEntry::Kind::Generated;
        // The newline and tab here check escaping: the listing prints them as the two-character
        // sequences \n and \t.
        generated.text = "line one\nline\ttwo";
        generated.engine = 1;
        generated.level = "Q";
        generated.time = QDateTime::fromMSecsSinceEpoch(1700000000000);
        store.add(generated);
        HistoryEntry read;
        read.text = QStringLiteral("WIFI:S:家;T:WPA;P:pw;;");
        read.source = "/pictures/wifi.png";
        read.time = QDateTime::fromMSecsSinceEpoch(1700000060000);
        store.add(read);
        HistoryEntry batch;
        batch.kind = HistoryEntry::Kind::BatchRecognised;
        batch.text = QStringLiteral("识别 12 个文件：10 个有二维码，2 个失败");
        batch.source = "/pictures";
        batch.csv = "/pictures/result.csv";
        batch.time = QDateTime::fromMSecsSinceEpoch(1700000120000);
        store.add(batch);
    }
    TempRunDir run;
};

TEST_F(HistoryCommandTest, ListsNewestFirstWithFieldsEscaped) {
    const Outcome r = history({});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The listing gives times in local time in ISO form, without milliseconds; --json adds the
    // milliseconds, as the parse with ISODateWithMs below shows.
    const auto local = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODate); };
    EXPECT_EQ(lines[0], local(1700000120000) +
                            QStringLiteral("\t批量识别\t/pictures\t识别 12 个文件：10 个有二维码，2 个失败"));
    EXPECT_EQ(lines[1],
              local(1700000060000) + QStringLiteral("\t识别\t/pictures/wifi.png\tWIFI:S:家;T:WPA;P:pw;;"));
    // The generated entry has no source, so its kind word is followed by two tabs in a row.
    EXPECT_EQ(lines[2], local(1700000000000) + "\t生成\t\tline one\\nline\\ttwo");
}

TEST_F(HistoryCommandTest, JsonAndSearch) {
    const Outcome r = history({"--json", "--search", "WIFI"});
    EXPECT_EQ(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(o["kind"].toString(), "recognised");
    EXPECT_EQ(o["text"].toString(), QStringLiteral("WIFI:S:家;T:WPA;P:pw;;"));
    EXPECT_EQ(o["source"].toString(), "/pictures/wifi.png");
    EXPECT_EQ(QDateTime::fromString(o["time"].toString(), Qt::ISODateWithMs).toMSecsSinceEpoch(),
              1700000060000);

    const QStringList all = history({"--json"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(all.size(), 3);
    // all[2] is the oldest entry, the generated one, and all[0] is the newest, the batch entry
    // carrying the CSV path.
    const QJsonObject generated = QJsonDocument::fromJson(all[2].toUtf8()).object();
    EXPECT_EQ(generated["kind"].toString(), "generated");
    EXPECT_EQ(generated["engine"].toInt(), 1);
    EXPECT_EQ(generated["level"].toString(), "Q");
    EXPECT_EQ(QJsonDocument::fromJson(all[0].toUtf8()).object()["csv"].toString(), "/pictures/result.csv");
    EXPECT_TRUE(history({"--search", "nothing like it"}).out.isEmpty());
}

TEST_F(HistoryCommandTest, ClearAndUsage) {
    // --clear together with --json is a usage error with status 2, and nothing is cleared, so the
    // plain --clear that follows still counts 3.
    EXPECT_EQ(history({"--clear", "--json"}).status, 2);
    const Outcome cleared = history({"--clear"});
    EXPECT_EQ(cleared.status, 0);
    // Either language is accepted, since the message language follows the environment the test
    // runs in.
    EXPECT_TRUE(cleared.err.contains(QStringLiteral("已清除 3 条历史记录")) ||
                cleared.err.contains("3 entries cleared"))
        << cleared.err.toStdString();
    EXPECT_TRUE(history({}).out.isEmpty());
    EXPECT_EQ(history({"extra"}).status, 2);
}

TEST_F(HistoryCommandTest, BrokenFileIsSaidAndSetAside) {
    // The journal files are removed so that the garbage main file is not paired with the journals
    // of the database SetUp wrote.
    QFile::remove(run.file("history.sqlite-wal"));
    QFile::remove(run.file("history.sqlite-shm"));
    writeAll(run.file("history.sqlite"), QByteArray(5000, 'x'));
    const Outcome r = history({});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("已改名为"))) << r.err.toStdString();
    // Exactly one file is set aside under the history.sqlite.broken-* name, and the listing itself
    // still succeeds with empty output.
    EXPECT_EQ(QDir(run.path()).entryList({"history.sqlite.broken-*"}).size(), 1);
}
