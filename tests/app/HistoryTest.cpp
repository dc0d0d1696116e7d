// The history store: entries in and out, the limit, two writers at once, and
// files that are not a usable history.

#include "History.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

// Builds a Recognised entry; the source defaults to 截图.
HistoryEntry recognised(const QString& text, const QString& source = QStringLiteral("截图")) {
    HistoryEntry e;
    e.kind = HistoryEntry::Kind::Recognised;
    e.text = text;
    e.source = source;
    return e;
}

QStringList texts(const std::vector<HistoryEntry>& entries) {
    QStringList list;
    for (const HistoryEntry& e : entries)
        list << e.text;
    return list;
}

// The histories set aside beside the history ("history.sqlite.broken-<time>"),
// without the journal files that go with them.
QStringList brokenFiles(const QString& folder) {
    QStringList found;
    for (const QString& name :
         QDir(folder).entryList({"history.sqlite.broken-*"}, QDir::AllEntries | QDir::System | QDir::Hidden))
        if (!name.endsWith("-wal") && !name.endsWith("-shm")) found << name;
    return found;
}

} // namespace

class HistoryTest : public ::testing::Test {
  protected:
    QString path() const { return run.file("history.sqlite"); }
    TempRunDir run;
};

TEST_F(HistoryTest, KeepsEveryFieldAndListsNewestFirst) {
    History history(path());
    // A fresh file must give a working history with no problem text.
    ASSERT_TRUE(history.ok()) << history.problem().toStdString();
    EXPECT_TRUE(history.problem().isEmpty());
    HistoryEntry generated;
    generated.kind = HistoryEntry::Kind::Generated;
    generated.text = QStringLiteral("第一行\n第二行\ttab");
    generated.engine = 2;
    generated.level = "H";
    // The millisecond part, 123, must survive the round trip.
    generated.time = QDateTime::fromMSecsSinceEpoch(1700000000123);
    ASSERT_TRUE(history.add(generated));
    HistoryEntry batch;
    batch.kind = HistoryEntry::Kind::BatchGenerated;
    batch.text = QStringLiteral("生成 10 个，失败 1 个");
    batch.source = "/tmp/out";
    batch.csv = "/tmp/rows.csv";
    ASSERT_TRUE(history.add(batch));
    ASSERT_TRUE(history.add(recognised("WIFI:S:家;T:WPA;P:密码;;", "/home/u/图片/a.png")));

    const auto all = history.entries();
    ASSERT_EQ(all.size(), 3u);
    // The three entries come back in the reverse order of adding.
    EXPECT_EQ(texts(all), (QStringList{"WIFI:S:家;T:WPA;P:密码;;", batch.text, generated.text}));
    EXPECT_EQ(all[2].kind, HistoryEntry::Kind::Generated);
    EXPECT_EQ(all[2].engine, 2);
    EXPECT_EQ(all[2].level, "H");
    EXPECT_EQ(all[2].time.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(all[1].kind, HistoryEntry::Kind::BatchGenerated);
    EXPECT_EQ(all[1].source, "/tmp/out");
    EXPECT_EQ(all[1].csv, "/tmp/rows.csv");
    EXPECT_EQ(all[0].source, "/home/u/图片/a.png");
    // entry() fetches a single entry by the id that the listing returned.
    EXPECT_EQ(history.entry(all[2].id).text, generated.text);

    // A second opening sees the same.
    History again(path());
    EXPECT_EQ(texts(again.entries()), texts(all));
}

TEST_F(HistoryTest, SearchesTextAndSourceLiterally) {
    History history(path());
    for (const char* t : {"https://example.com/a", "100% sure", "a_b", "Hello World", "你好世界"})
        ASSERT_TRUE(history.add(recognised(QString::fromUtf8(t))));
    ASSERT_TRUE(history.add(recognised("plain", "/data/Example/shot.png")));
    struct Case {
        const char* search;
        QStringList found;
    } cases[] = {
        {"example", {"plain", "https://example.com/a"}}, // the source counts too; ASCII in any case
        {"%", {"100% sure"}},                            // LIKE's wildcards are plain letters
        {"_", {"a_b"}},
        {"hello w", {"Hello World"}},
        {"世界", {"你好世界"}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(history.entries(QString::fromUtf8(c.search))), c.found) << c.search;
    // The second argument caps the number of entries returned: here 2 of the 6.
    EXPECT_EQ(history.entries({}, 2).size(), 2u);
    EXPECT_EQ(history.entries("example", -1, 5)[1].text, "https");
}

TEST_F(HistoryTest, LimitDropsTheOldest) {
    History history(path());
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(history.add(recognised(QString::number(i)), 10));
    EXPECT_EQ(history.count(), 10);
    EXPECT_EQ(texts(history.entries()),
              (QStringList{"24", "23", "22", "21", "20", "19", "18", "17", "16", "15"}));
    // A lower limit later drops more at the next entry.
    ASSERT_TRUE(history.add(recognised("25"), 3));
    EXPECT_EQ(texts(history.entries()), (QStringList{"25", "24", "23"}));
}

TEST_F(HistoryTest, RemoveAndClear) {
    History history(path());
    for (const char* t : {"a", "b", "c"})
        history.add(recognised(t));
    const auto all = history.entries();
    // all[1] is "b", the middle one, since the listing is newest first.
    ASSERT_TRUE(history.remove(all[1].id));
    EXPECT_EQ(texts(history.entries()), (QStringList{"c", "a"}));
    // After clear() the same History object must still accept new entries.
    ASSERT_TRUE(history.clear());
    EXPECT_EQ(history.count(), 0);
    ASSERT_TRUE(history.add(recognised("d")));
    EXPECT_EQ(texts(history.entries()), QStringList{"d"});
}

TEST_F(HistoryTest, SwitchAndLimitLiveInTheSettings) {
    // Writes the default settings, which the checks on enabled() and storedLimit() below read.
    SettingsStore::ensureDefaults();
    EXPECT_TRUE(History::enabled()); // on by default
    EXPECT_EQ(History::storedLimit(), History::kDefaultLimit);
    History history(path());
    History::setEnabled(false);
    // The switch is stored as the text "假" under the key 保存历史记录.
    EXPECT_EQ(SettingsStore::read(QStringLiteral("保存历史记录")), QStringLiteral("假"));
    // record() honours the switch and still returns true when nothing is kept; add(), used
    // elsewhere, writes without checking the switch.
    EXPECT_TRUE(history.record(recognised("WIFI:S:x;T:WPA;P:secret;;")));
    EXPECT_EQ(history.count(), 0); // off: nothing kept, a Wi-Fi password least of all
    History::setEnabled(true);
    // The stored limit of 2 is applied by record(): of "a", "b" and "c" only the two newest stay.
    History::storeLimit(2);
    for (const char* t : {"a", "b", "c"})
        history.record(recognised(t));
    EXPECT_EQ(texts(history.entries()), (QStringList{"c", "b"}));
    // Zero, negative, non-numeric and empty stored limits all fall back to kDefaultLimit.
    for (const char* bad : {"0", "-5", "many", ""}) {
        SettingsStore::write(QStringLiteral("历史记录上限"), QString::fromUtf8(bad));
        EXPECT_EQ(History::storedLimit(), History::kDefaultLimit) << bad;
    }
}

TEST_F(HistoryTest, TwoProcessesWritingAtOnceLoseNothing) {
    { History made(path()); } // both find a history, as two windows of one user do
    QProcess first, second;
    // Each writer gets the path, a count and a prefix; the checks below expect texts "first 0" to
    // "first 499" and "second 0" to "second 499".
    const QString writer = QStringLiteral(QRTOOL_BINARY_DIR "/history_writer");
    first.start(writer, {path(), "500", "first"});
    second.start(writer, {path(), "500", "second"});
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    History history(path());
    // 1000 entries means no insert from either writer was lost to the other.
    EXPECT_EQ(history.count(), 1000);
    QSet<QString> seen;
    for (const HistoryEntry& e : history.entries())
        seen.insert(e.text);
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(seen.contains(QStringLiteral("first %1").arg(i))) << i;
        EXPECT_TRUE(seen.contains(QStringLiteral("second %1").arg(i))) << i;
    }
}

// Both writers may try to create the file at the same moment. No file may be set aside, which
// would happen if one treated the other's half-made file as damaged.
TEST_F(HistoryTest, TwoProcessesStartingAFreshFileLoseNothing) {
    QProcess first, second;
    const QString writer = QStringLiteral(QRTOOL_BINARY_DIR "/history_writer");
    first.start(writer, {path(), "200", "first"});
    second.start(writer, {path(), "200", "second"});
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(History(path()).count(), 400);
    EXPECT_TRUE(brokenFiles(run.path()).isEmpty());
}

// Each case leaves something at the history's path that is no usable history.
struct Damage {
    const char* name;
    void (*make)(const QString& path);
};

// The fixed seed of 26 makes the 8192 random bytes the same on every run.
void randomBytes(const QString& path) {
    QByteArray bytes(8192, '\0');
    QRandomGenerator generator(26);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    writeAll(path, bytes);
}

// History is closed at the end of the inner block, so the file holds all 2000 entries before it is
// cut to half its size. The ASSERT_GT, on failure, returns from this helper only.
void truncatedDatabase(const QString& path) {
    {
        History real(path);
        for (int i = 0; i < 2000; ++i)
            real.add(recognised(QStringLiteral("entry %1 ").arg(i).repeated(8)));
    }
    QFile file(path);
    const qint64 size = file.size();
    ASSERT_GT(size, 40000);
    file.resize(size / 2);
}

// A folder with a child, so it is not empty, stands at the history's path.
void folder(const QString& path) {
    QDir().mkpath(path + "/inside");
}

// A valid SQLite file whose only table is not the history's. The handle is reset before
// removeDatabase, since Qt's removeDatabase expects no connection objects left in use.
void foreignDatabase(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec("CREATE TABLE songs(title TEXT)");
    QSqlQuery(db).exec("INSERT INTO songs VALUES('kept as it was')");
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("foreign");
}

void textFile(const QString& path) {
    writeAll(path, "not a database at all\n");
}

// The parameterised fixture reuses HistoryTest's run folder and path().
class DamagedHistoryTest : public HistoryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedHistoryTest, IsMovedAsideAndANewOneStarted) {
    GetParam().make(path());
    // Only a regular file's bytes are kept; for the folder case before stays empty and the byte
    // comparison is skipped.
    const QByteArray before = QFileInfo(path()).isFile() ? readAll(path()) : QByteArray();
    History history(path());
    ASSERT_TRUE(history.ok()) << history.problem().toStdString();
    EXPECT_TRUE(history.problem().contains(QStringLiteral("已改名为"))) << history.problem().toStdString();
    const QStringList aside = brokenFiles(run.path());
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    // The problem text must name the very file that was set aside.
    EXPECT_TRUE(history.problem().contains(aside.first()));
    if (!before.isEmpty()) {
        EXPECT_EQ(readAll(run.file(aside.first())), before); // moved, not changed
    }
    EXPECT_EQ(history.count(), 0);
    ASSERT_TRUE(history.add(recognised("after")));
    // A new History at the original path sees only "after", so the fresh history lives where the
    // old one stood.
    EXPECT_EQ(texts(History(path()).entries()), QStringList{"after"});
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedHistoryTest,
                         ::testing::Values(Damage{"RandomBytes", randomBytes},
                                           Damage{"TruncatedDatabase", truncatedDatabase},
                                           Damage{"Folder", folder},
                                           Damage{"ForeignDatabase", foreignDatabase},
                                           Damage{"TextFile", textFile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryTest, ReadOnlyFileIsMovedAsideOrWritten) {
    { History(path()).add(recognised("old")); }
    // 0444 takes write permission from everyone.
    ASSERT_EQ(::chmod(path().toLocal8Bit().constData(), 0444), 0);
    History history(path());
    ASSERT_TRUE(history.ok()) << history.problem().toStdString();
    ASSERT_TRUE(history.add(recognised("new")));
    if (runningAsRoot()) {
        // Permission bits do not stop root: the file is simply written.
        EXPECT_EQ(texts(history.entries()), (QStringList{"new", "old"}));
    } else {
        EXPECT_TRUE(history.problem().contains(QStringLiteral("已改名为")));
        EXPECT_EQ(brokenFiles(run.path()).size(), 1);
        EXPECT_EQ(texts(history.entries()), QStringList{"new"});
    }
}

// Mode 0555 lets nothing be created in the folder, so no history can exist there. The mode is set
// back to 0755 at the end so the run folder can be removed.
TEST_F(HistoryTest, AnUnwritableFolderLeavesNoHistoryButNoFailure) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes any folder";
    const QString locked = run.file("locked");
    QDir().mkpath(locked);
    ::chmod(locked.toLocal8Bit().constData(), 0555);
    History history(locked + "/history.sqlite");
    EXPECT_FALSE(history.ok());
    EXPECT_FALSE(history.problem().isEmpty());
    EXPECT_FALSE(history.add(recognised("x")));
    EXPECT_TRUE(history.entries().empty());
    ::chmod(locked.toLocal8Bit().constData(), 0755);
}

TEST_F(HistoryTest, LivesBesideTheProgramWhenPortable) {
    // The run folder is where the program's history is kept when it runs portable.
    EXPECT_EQ(History::defaultPath(), run.file("history.sqlite"));
}
