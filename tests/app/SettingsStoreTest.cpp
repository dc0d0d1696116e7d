/*
 * Checks SettingsStore, which keeps the program's settings as GB18030 text under one [文件设置]
 * section of config.ini. It does so by comparing the file's raw bytes around calls to
 * ensureDefaults, read, write and path. Each test works in its own TempRunDir, so config.ini
 * starts absent. Together the tests show that every read goes back to the file, that a file
 * present at first start is never filled in, and that broken, read-only or directory-shaped files
 * fail softly. They also show that an installed layout moves the file to the user's configuration
 * folder. The last test starts the built program itself and inspects what it leaves in its folder.
 */
#include "Paths.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "Text.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>

namespace {
// Expected file bytes are GB18030, so literals written in UTF-8 source pass through text::utf8ToGb
// before being compared with readAll's raw bytes.
std::string gb(const char* utf8) { return text::utf8ToGb(utf8); }
} // namespace

TEST(SettingsStore, FirstStartWritesExactlyTheFiveDefaultsInGb18030) {
    TempRunDir run;
    SettingsStore::ensureDefaults();
    const QByteArray bytes = readAll(run.file("config.ini"));
    // The expected bytes list the five keys in a fixed order with CRLF endings, and the save
    // folder is the run directory with a trailing slash; a change of order, encoding or line
    // ending fails this comparison even when reads still agree.
    const std::string expected = gb("[文件设置]\r\n保存地址=") + run.path().toStdString() + "/\r\n" +
                                 gb("logo地址=空\r\nlogo大小=50\r\n生成logo=假\r\n生成引擎=1\r\n");
    EXPECT_EQ(bytes.toStdString(), expected);
    // read decodes the GB18030 value back into a QString, so the same folder compares here as
    // Unicode text.
    EXPECT_EQ(SettingsStore::read("保存地址"), run.path() + "/");
    EXPECT_EQ(SettingsStore::read("生成logo"), "假");
    EXPECT_EQ(SettingsStore::path(), run.file("config.ini"));
}

TEST(SettingsStore, AnExistingFileGetsNoDefaults) {
    TempRunDir run;
    writeAll(run.file("config.ini"), QByteArray::fromStdString(gb("[文件设置]\r\nlogo大小=70\r\n")));
    // ensureDefaults only creates a missing file: the present file keeps 70 and gains no defaults,
    // so both unrelated keys read empty.
    SettingsStore::ensureDefaults();
    EXPECT_EQ(SettingsStore::read("logo大小"), "70");
    EXPECT_EQ(SettingsStore::read("生成引擎"), "");
    EXPECT_EQ(SettingsStore::read("默认保存路径"), "");
}

TEST(SettingsStore, ReadsAndWritesGoToTheFileAtOnce) {
    TempRunDir run;
    // With no file at all, read returns an empty string rather than a default.
    EXPECT_EQ(SettingsStore::read("生成引擎"), ""); // no file
    // write creates config.ini when none exists; the value with a space is stored and returned
    // unchanged.
    SettingsStore::write("默认保存文件名", "标签 card");
    EXPECT_EQ(SettingsStore::read("默认保存文件名"), "标签 card");
    // An edit by hand is seen at the next read.
    writeAll(run.file("config.ini"), QByteArray::fromStdString(gb("[文件设置]\r\n默认保存文件名=手改\r\n")));
    EXPECT_EQ(SettingsStore::read("默认保存文件名"), "手改");
}

TEST(SettingsStore, LongValuesAreCutOnReading) {
    TempRunDir run;
    // 20000 bytes are far above kMaxValueBytes; the file keeps all of them and only the value read
    // back is cut to that length.
    SettingsStore::write("logo地址", QString(20000, 'a'));
    EXPECT_EQ(SettingsStore::read("logo地址").size(), SettingsStore::kMaxValueBytes);
    EXPECT_EQ(readAll(run.file("config.ini")).count('a'), 20000); // stored whole
}

TEST(SettingsStore, BrokenFilesReadEmptyOrFirstAndNeverCrash) {
    TempRunDir run;
    // Expected results: the two invalid bytes decode to two U+FFFD characters; a key before any
    // section header is not found; of two equal keys the first wins; a NUL ends the value at 2; a
    // 1 MiB line without '=' is passed over and the key after it is still found.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* key;
        QString expected;
    } cases[] = {
        {"invalid GB18030", QByteArray::fromStdString(gb("[文件设置]\r\n生成引擎=")) + "\xFF\xFE" + "\r\n", "生成引擎", "\uFFFD\uFFFD"},
        {"no section", QByteArray::fromStdString(gb("生成引擎=2\r\n")), "生成引擎", ""},
        {"repeated key", QByteArray::fromStdString(gb("[文件设置]\r\n生成引擎=2\r\n生成引擎=1\r\n")), "生成引擎", "2"},
        {"NUL bytes", QByteArray::fromStdString(gb("[文件设置]\r\n生成引擎=2")) + QByteArray("\0x\r\n", 4), "生成引擎", "2"},
        {"megabyte line", QByteArray::fromStdString(gb("[文件设置]\r\n")) + QByteArray(1 << 20, 'z') + "\r\n" +
                              QByteArray::fromStdString(gb("生成引擎=2\r\n")), "生成引擎", "2"},
    };
    for (const Case& c : cases) {
        writeAll(run.file("config.ini"), c.bytes);
        EXPECT_EQ(SettingsStore::read(c.key), c.expected) << c.name;
        // After each damaged read, a write and read of logo大小 must still work on top of the
        // damage.
        SettingsStore::write("logo大小", "60");
        EXPECT_EQ(SettingsStore::read("logo大小"), "60") << c.name;
    }
}

TEST(SettingsStore, ADirectoryNamedConfigIniIsLeftAlone) {
    TempRunDir run;
    // A folder takes the file's name, so no file can be created there.
    QDir(run.path()).mkdir("config.ini");
    // Neither call may replace or remove the folder; the write is dropped and the key reads empty.
    SettingsStore::ensureDefaults();
    SettingsStore::write("生成引擎", "2");
    EXPECT_EQ(SettingsStore::read("生成引擎"), "");
    EXPECT_TRUE(QFileInfo(run.file("config.ini")).isDir());
}

// A config.ini without write permission beside a writable program: the file is
// kept whole and the old value stays (the window says so, see DesktopTest).
TEST(SettingsStore, AReadOnlyConfigIniIsKeptWhole) {
    TempRunDir run;
    SettingsStore::ensureDefaults();
    const QByteArray before = readAll(run.file("config.ini"));
    ::chmod(run.file("config.ini").toUtf8().constData(), 0444);
    // The file was made read-only with mode 0444, so this write cannot land; the value stays 1 and
    // the bytes equal the defaults captured before.
    SettingsStore::write("生成引擎", "2");
    EXPECT_EQ(SettingsStore::read("生成引擎"), "1");
    EXPECT_EQ(readAll(run.file("config.ini")), before);
}

// An installed program (its library folder beside bin/) keeps its settings in
// the user's configuration folder, made on the first start, with the Pictures
// folder as the save folder; nothing is written beside the program.
TEST(SettingsStore, AnInstalledProgramStoresInTheUsersConfigFolder) {
    // The run directory is set to root/usr/bin and the installed library folder is created from
    // it, which is what makes the store treat the program as installed.
    QTemporaryDir root;
    const QString bin = root.path() + "/usr/bin", home = root.path() + "/home";
    QDir().mkpath(bin);
    files::setRunDirectoryForTests(bin.toStdString());
    QDir().mkpath(QString::fromStdString(paths::installedLibraryFolder()));
    // HOME points into the temporary root and XDG_CONFIG_HOME is cleared, so the expected folder
    // is HOME/.config; the old values are put back at the end.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");

    SettingsStore::ensureDefaults();
    SettingsStore::write("生成引擎", "2");
    const QString ini = home + "/.config/qrtool/config.ini";
    EXPECT_EQ(SettingsStore::path(), ini);
    EXPECT_EQ(readAll(ini).toStdString(), gb("[文件设置]\r\n保存地址=") + home.toStdString() + "/Pictures/\r\n" +
                                               gb("logo地址=空\r\nlogo大小=50\r\n生成logo=假\r\n生成引擎=2\r\n"));
    // An empty listing, hidden entries included, shows nothing was written beside the program.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // XDG_CONFIG_HOME is set again only if it had a value, and the empty run directory removes the
    // override for later tests.
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty()) qputenv("XDG_CONFIG_HOME", oldConfig);
    files::setRunDirectoryForTests("");
}

// The program itself, copied into an empty folder and started: it writes
// config.ini with the five keys before the user does anything.
TEST(Program, FirstStartInAnEmptyFolderWritesConfigIni) {
    QTemporaryDir dir;
    const QString exe = dir.path() + "/qrtool";
    // The binary is copied so its own folder starts empty, and lib is linked beside it so the copy
    // finds its modules.
    ASSERT_TRUE(QFile::copy(QRTOOL_BINARY_DIR "/qrtool", exe));
    ASSERT_TRUE(QFile::link(QRTOOL_BINARY_DIR "/lib", dir.path() + "/lib")); // its modules, beside it
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted());
    const QString ini = dir.path() + "/config.ini";
    // Polls every 50 ms for up to 200 rounds, about 10 seconds, until config.ini appears, then
    // waits 200 ms more so the write can finish before the program is killed.
    for (int i = 0; i < 200 && !QFile::exists(ini); ++i) QThread::msleep(50);
    QThread::msleep(200);
    program.kill();
    program.waitForFinished();
    const std::string bytes = readAll(ini).toStdString();
    EXPECT_EQ(bytes, gb("[文件设置]\r\n保存地址=") + dir.path().toStdString() + "/\r\n" +
                         gb("logo地址=空\r\nlogo大小=50\r\n生成logo=假\r\n生成引擎=1\r\n"));
    // The libraries were written before it.
    EXPECT_TRUE(QFile::exists(dir.path() + "/QRCodeWin32.dll"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/PsyQrDcd.dll"));
}
