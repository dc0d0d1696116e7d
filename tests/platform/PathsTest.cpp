// Where the program keeps its own files: portable beside the program, installed
// in the user's XDG folders; libraries from the installed folder or the user's
// data folder; a private temporary folder per process.

#include "Paths.h"
#include "Files.h"
#include "LibraryImages.h"
#include "Reasons.h"
#include "TestSupport.h"
#include "VendorLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<QByteArray> old_;
};

std::string accountHome() {
    struct passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// A scratch machine: <root>/usr/bin is the run directory; installed() adds the
// library folder beside it, which makes the program an installed one. HOME and
// the XDG folders point into the scratch root.
class PathsTest : public ::testing::Test {
  protected:
    std::string root() const { return dir_.path().toStdString(); }
    std::string bin() const { return root() + "/usr/bin"; }
    std::string home() const { return root() + "/home/user"; }
    void installed() { QDir().mkpath(QString::fromStdString(paths::installedLibraryFolder())); }

    void SetUp() override {
        QDir().mkpath(QString::fromStdString(bin()));
        QDir().mkpath(QString::fromStdString(home()));
        files::setRunDirectoryForTests(bin());
    }
    void TearDown() override { files::setRunDirectoryForTests(""); }

    QTemporaryDir dir_;
    ScopedEnv home_{"HOME", QByteArray::fromStdString(root() + "/home/user")};
    ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
};

} // namespace

TEST_F(PathsTest, AWritableFolderIsPortable) {
    EXPECT_TRUE(paths::portable());
    EXPECT_EQ(paths::settingsFile(), bin() + "/config.ini");
    EXPECT_EQ(paths::defaultPictureFolder(), bin());
}

TEST_F(PathsTest, TheInstalledLibraryFolderLiesBesideBin) {
    EXPECT_EQ(paths::installedLibraryFolder().rfind(root() + "/usr/lib/", 0), 0u)
        << paths::installedLibraryFolder();
    EXPECT_TRUE(paths::installedLibraryFolder().ends_with("/qrtool"));
}

// An installed tree is installed even when its user can write it (root), so
// nothing is ever written into /usr/bin.
TEST_F(PathsTest, AnInstalledTreeKeepsSettingsInTheUsersFolders) {
    installed();
    EXPECT_FALSE(paths::portable());
    EXPECT_EQ(paths::settingsFile(), home() + "/.config/qrtool/config.ini");
    EXPECT_EQ(paths::defaultPictureFolder(), home() + "/Pictures");
    EXPECT_EQ(paths::dataFolder(), home() + "/.local/share/qrtool");
}

TEST_F(PathsTest, AReadOnlyProgramFolderIsInstalled) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
    ::chmod(bin().c_str(), 0555);
    EXPECT_FALSE(paths::portable());
    EXPECT_EQ(paths::settingsFile(), home() + "/.config/qrtool/config.ini");
    ::chmod(bin().c_str(), 0755);
}

// A shared folder that every user may write, but another user's: each user keeps
// settings of their own.
TEST_F(PathsTest, AnotherUsersFolderIsInstalledEvenWhenWritable) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root can give the folder away";
    ASSERT_EQ(::chown(bin().c_str(), 65534, 65534), 0);
    ::chmod(bin().c_str(), 0777);
    EXPECT_FALSE(paths::portable());
    EXPECT_EQ(paths::settingsFile(), home() + "/.config/qrtool/config.ini");
    ASSERT_EQ(::chown(bin().c_str(), 0, 0), 0);
    EXPECT_TRUE(paths::portable());
}

TEST_F(PathsTest, XdgFoldersAreFollowedWhenAbsolute) {
    installed();
    struct Case {
        const char* config;
        const char* data;
        std::string settings;
        std::string dataFolder;
    } cases[] = {
        {"/xdg/config", "/xdg/data", "/xdg/config/qrtool/config.ini", "/xdg/data/qrtool"},
        // The XDG rule: a relative value is ignored.
        {"relative/config", "relative/data", home() + "/.config/qrtool/config.ini",
         home() + "/.local/share/qrtool"},
        {"", "", home() + "/.config/qrtool/config.ini", home() + "/.local/share/qrtool"},
    };
    for (const Case& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", QByteArray(c.config));
        ScopedEnv data("XDG_DATA_HOME", QByteArray(c.data));
        EXPECT_EQ(paths::settingsFile(), c.settings) << c.config;
        EXPECT_EQ(paths::dataFolder(), c.dataFolder) << c.data;
    }
}

// Without HOME the account's own home is used: never "/" or the current folder,
// which every user would share.
TEST_F(PathsTest, WithoutHomeTheAccountsHomeIsUsed) {
    installed();
    ScopedEnv noHome("HOME", std::nullopt);
    ASSERT_FALSE(accountHome().empty());
    EXPECT_EQ(paths::homeFolder(), accountHome());
    EXPECT_EQ(paths::settingsFile(), accountHome() + "/.config/qrtool/config.ini");
    EXPECT_EQ(paths::defaultPictureFolder(), accountHome() + "/Pictures");
    EXPECT_EQ(paths::dataFolder(), accountHome() + "/.local/share/qrtool");
}

TEST_F(PathsTest, TwoUsersNeverShareASettingsFile) {
    installed();
    std::string first, second;
    {
        ScopedEnv home("HOME", QByteArray::fromStdString(root() + "/home/a"));
        first = paths::settingsFile();
    }
    {
        ScopedEnv home("HOME", QByteArray::fromStdString(root() + "/home/b"));
        second = paths::settingsFile();
    }
    EXPECT_NE(first, second);
}

TEST_F(PathsTest, TheSettingsFolderIsMadePrivate) {
    installed();
    ASSERT_TRUE(paths::makeSettingsFolder());
    struct stat st;
    ASSERT_EQ(::stat((home() + "/.config/qrtool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A settings folder that cannot be made is reported, not a crash.
    writeAll(QString::fromStdString(root() + "/not-a-folder"), "x");
    ScopedEnv config("XDG_CONFIG_HOME", QByteArray::fromStdString(root() + "/not-a-folder"));
    EXPECT_FALSE(paths::makeSettingsFolder());
    EXPECT_EQ(reasons::notWritable(paths::settingsFile()), "文件夹不存在");
}

TEST(PrivateTemporaryFolder, OnePerProcessOnlyItsOwnerCanEnter) {
    const std::string folder = paths::privateTemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(paths::privateTemporaryFolder(), folder);
    EXPECT_EQ(paths::temporaryFile("二维码图片.bmp"), folder + "/二维码图片.bmp");
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(NotWritable, NamesTheReason) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    writeAll(dir.filePath("plain"), "x");
    writeAll(dir.filePath("readonly"), "x");
    ::chmod((d + "/readonly").c_str(), 0444);
    QDir(dir.path()).mkdir("folder");
    struct Case {
        std::string path;
        QString reason;
    } cases[] = {
        {d + "/plain", ""},
        {d + "/new", ""},
        {d + "/missing/config.ini", "文件夹不存在"},
        {d + "/readonly", "文件只读"},
        {d + "/folder", "这是一个文件夹"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasons::notWritable(c.path), c.reason) << c.path;
    if (!runningAsRoot()) {
        ::chmod(d.c_str(), 0555);
        EXPECT_EQ(reasons::notWritable(d + "/new"), "没有权限");
        ::chmod(d.c_str(), 0755);
    }
}

// The libraries of an installed program: from its library folder when there,
// else the embedded bytes written into the user's data folder (brought up to
// date when an older copy is there), and never beside the program.
TEST_F(PathsTest, AnInstalledProgramLoadsItsLibrariesFromTheLibraryOrDataFolder) {
    installed();
    const std::string_view encoder = libraryImages()[0].bytes;
    ASSERT_EQ(std::string(libraryImages()[0].fileName), "QRCodeWin32.dll");
    const std::string copy = home() + "/.local/share/qrtool/QRCodeWin32.dll";

    {
        VendorLibrary lib("QRCodeWin32.dll");
        EXPECT_NE(lib.function("QRSaveAsBMP"), nullptr);
        EXPECT_EQ(files::readFile(copy, 1 << 24).value_or(""), encoder);
    }
    {
        // A stale copy (an older program's) is replaced before it is loaded.
        ASSERT_TRUE(files::writeFileAtomic(copy, "stale"));
        VendorLibrary lib("QRCodeWin32.dll");
        EXPECT_NE(lib.function("QRSaveAsBMP"), nullptr);
        EXPECT_EQ(files::readFile(copy, 1 << 24).value_or(""), encoder);
    }
    {
        // The installed library folder comes first: no copy is made.
        ::unlink(copy.c_str());
        ASSERT_TRUE(files::writeFileAtomic(paths::installedLibraryFolder() + "/QRCodeWin32.dll", encoder));
        VendorLibrary lib("QRCodeWin32.dll");
        EXPECT_NE(lib.function("QRSaveAsBMP"), nullptr);
        EXPECT_FALSE(files::exists(copy));
    }
    EXPECT_FALSE(files::exists(bin() + "/QRCodeWin32.dll"));
}

TEST_F(PathsTest, AnUnwritableDataFolderIsNamedInTheMessage) {
    installed();
    writeAll(QString::fromStdString(root() + "/not-a-folder"), "x");
    ScopedEnv data("XDG_DATA_HOME", QByteArray::fromStdString(root() + "/not-a-folder"));
    VendorLibrary lib("PsyQrDcd.dll");
    try {
        lib.function("DecodePictureFile");
        FAIL() << "loaded without a copy";
    } catch (const LibraryUnavailable& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("无法加载 PsyQrDcd.dll：无法写入 ")) << e.what();
        EXPECT_TRUE(message.contains("not-a-folder")) << e.what();
    }
}
