#include "Files.h"
#include "Ini.h"
#include "Text.h"
#include "TestSupport.h"

#include <sys/stat.h>

namespace {
const std::string kGbChinese = "\xD6\xD0\xCE\xC4"; // 中文
}

TEST(Text, Gb18030AndUtf8BothWays) {
    EXPECT_EQ(text::gbToUtf8Strict(kGbChinese).value(), "中文");
    EXPECT_EQ(text::utf8ToGbStrict("中文").value(), kGbChinese);
    // Characters outside GB2312/GBK travel in GB18030's four-byte form.
    const std::string rare = text::utf8ToGbStrict("𠀀").value();
    EXPECT_EQ(rare, "\x95\x32\x82\x36");
    EXPECT_EQ(text::gbToUtf8Strict(rare).value(), "𠀀");
    EXPECT_EQ(text::fromGb(kGbChinese), QStringLiteral("中文"));
    EXPECT_EQ(text::toGb(QStringLiteral("中文 abc")), kGbChinese + " abc");
}

TEST(Text, StrictFailsAndLosslessReplaces) {
    EXPECT_FALSE(text::gbToUtf8Strict("ab\xFF").has_value());
    EXPECT_FALSE(text::utf8ToGbStrict("ab\xC3").has_value());
    EXPECT_EQ(text::gbToUtf8("ab\xFF" "c"), "ab\xEF\xBF\xBD" "c");
    EXPECT_EQ(text::gbToUtf8(kGbChinese.substr(0, 3)), "中\xEF\xBF\xBD"); // a character cut in half
    EXPECT_TRUE(text::isValidUtf8("中文"));
    EXPECT_FALSE(text::isValidUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(text::isValidUtf8(kGbChinese));
}

TEST(Files, JoinAndRunDirectory) {
    EXPECT_EQ(files::joinPath("/a/b", "c.ini"), "/a/b/c.ini");
    EXPECT_EQ(files::joinPath("/a/b/", "c.ini"), "/a/b/c.ini");
    const std::string dir = files::runDirectory();
    EXPECT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(files::isDirectory(dir));
}

TEST(Files, AtomicWriteReplacesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/out.bin").toStdString();
    ASSERT_TRUE(files::writeFileAtomic(path, "first"));
    EXPECT_EQ(files::readFile(path, 100).value(), "first");
    ASSERT_TRUE(files::writeFileAtomic(path, "second, longer"));
    EXPECT_EQ(files::readFile(path, 100).value(), "second, longer");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A read-only file stays as it was.
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(files::writeFileAtomic(path, "third"));
    EXPECT_EQ(files::readFile(path, 100).value(), "second, longer");
    // A folder in the way, or a missing folder: nothing is written.
    EXPECT_FALSE(files::writeFileAtomic(dir.path().toStdString(), "x"));
    EXPECT_FALSE(files::writeFileAtomic((dir.path() + "/missing/out.bin").toStdString(), "x"));
}

TEST(Files, AtomicWriteFailureInAReadOnlyFolderKeepsTheOldFile) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/keep.txt").toStdString();
    ASSERT_TRUE(files::writeFileAtomic(path, "old"));
    ::chmod(dir.path().toUtf8().constData(), 0555);
    EXPECT_FALSE(files::writeFileAtomic(path, "new"));
    ::chmod(dir.path().toUtf8().constData(), 0755);
    EXPECT_EQ(files::readFile(path, 100).value(), "old");
}

TEST(Files, WriteNewNeverReplaces) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.jpg").toStdString();
    EXPECT_EQ(files::writeFileNew(path, "one"), files::WriteResult::Written);
    EXPECT_EQ(files::writeFileNew(path, "two"), files::WriteResult::Exists);
    EXPECT_EQ(files::readFile(path, 100).value(), "one");
    EXPECT_EQ(files::writeFileNew((dir.path() + "/no/a.jpg").toStdString(), "x"), files::WriteResult::Failed);
}

TEST(Files, ReadFileLimits) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/big").toStdString();
    files::writeFileAtomic(path, std::string(1000, 'x'));
    EXPECT_FALSE(files::readFile(path, 999).has_value());
    EXPECT_EQ(files::readFile(path, 1000)->size(), 1000u);
    EXPECT_FALSE(files::readFile(dir.path().toStdString(), 1000).has_value());
    EXPECT_FALSE(files::readFile(path + "-missing", 1000).has_value());
}

TEST(Ini, ReadsTheFirstMatch) {
    const std::string file = "; comment\r\n[other]\r\nkey=no\r\n[s]\r\n key = yes \r\nkey=second\r\n[s]\r\nlate=x\n";
    EXPECT_EQ(ini::valueIn(file, "s", "key"), "yes");
    EXPECT_EQ(ini::valueIn(file, "other", "key"), "no");
    EXPECT_EQ(ini::valueIn(file, "s", "late"), ""); // only the first [s] is searched
    EXPECT_EQ(ini::valueIn(file, "s", "missing"), "");
    EXPECT_EQ(ini::valueIn(file, "nosuch", "key"), "");
    EXPECT_EQ(ini::valueIn("key=v\n", "s", "key"), ""); // no section
    EXPECT_EQ(ini::valueIn(std::string("[s]\nk=ab\0cd\n", 13), "s", "k"), "ab");
    EXPECT_EQ(ini::valueIn("[s]\nK=upper\n", "s", "k"), ""); // keys compare exactly
}

TEST(Ini, WritesKeepEverythingElse) {
    std::string file;
    file = ini::withValue(file, "s", "a", "1");
    EXPECT_EQ(file, "[s]\r\na=1\r\n");
    file = ini::withValue(file, "s", "b", "2");
    EXPECT_EQ(file, "[s]\r\na=1\r\nb=2\r\n");
    file = ini::withValue(file, "s", "a", "changed");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\n");
    file = ini::withValue(file, "t", "c", "3");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\n[t]\r\nc=3\r\n");
    file = ini::withValue(file, "s", "d", "4");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\nd=4\r\n[t]\r\nc=3\r\n");
    // LF files and a last line without an end keep their bytes.
    EXPECT_EQ(ini::withValue("# x\n[s]\na=1", "s", "b", "2"), "# x\n[s]\na=1\r\nb=2\r\n");
}

TEST(Ini, ChineseRoundTripOnDisk) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/config.ini").toStdString();
    const std::string section = text::utf8ToGb("文件设置"), key = text::utf8ToGb("保存地址"),
                      value = text::utf8ToGb("/home/用户/二维码/");
    ASSERT_TRUE(ini::write(path, section, key, value));
    EXPECT_EQ(ini::read(path, section, key), value);
    EXPECT_EQ(files::readFile(path, 1000).value(), "[" + section + "]\r\n" + key + "=" + value + "\r\n");
}

TEST(Ini, BadFilesReadEmptyAndStayWhole) {
    QTemporaryDir dir;
    const std::string asDir = (dir.path() + "/config.ini").toStdString();
    ::mkdir(asDir.c_str(), 0755);
    EXPECT_EQ(ini::read(asDir, "s", "k"), "");
    EXPECT_FALSE(ini::write(asDir, "s", "k", "v"));
    EXPECT_TRUE(files::isDirectory(asDir));

    const std::string huge = (dir.path() + "/huge.ini").toStdString();
    std::string bytes = "[s]\r\nk=" + std::string(ini::kMaxFileBytes, 'x') + "\r\n";
    files::writeFileAtomic(huge, bytes);
    EXPECT_EQ(ini::read(huge, "s", "k"), "");
    EXPECT_FALSE(ini::write(huge, "s", "k", "v"));
    EXPECT_EQ(files::readFile(huge, bytes.size())->size(), bytes.size());

    const std::string longLine = (dir.path() + "/long.ini").toStdString();
    files::writeFileAtomic(longLine, "[s]\r\nk=" + std::string(1 << 20, 'y') + "\r\nz=1\r\n");
    EXPECT_EQ(ini::read(longLine, "s", "z"), "1");
    EXPECT_EQ(ini::read(longLine, "s", "k").size(), size_t{1} << 20);
}
