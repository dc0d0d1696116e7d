/*
 * Exercises the platform layer through its public calls: conversions between GB18030, UTF-8 and
 * QString, reading and publishing files, and the INI reader and writer. The FileWrites suite runs
 * each file test once per FileSystemLimits profile. SetUp installs the profile and TearDown
 * restores the defaults, so each test sees one profile from start to end. Several tests fork
 * processes or start threads. They then check on disk that only whole files appear and that no
 * temporary is left.
 */
#include "Files.h"
#include "FilesDetail.h"
#include "Ini.h"
#include "Reasons.h"
#include "TestSupport.h"
#include "Text.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {
// Two GB characters, two bytes each; later tests take substr(0, 2) as the first character alone
// and substr(0, 3) as a character cut in half.
const std::string kGbChinese = "\xD6\xD0\xCE\xC4"; // 中文
}

TEST(Text, Gb18030AndUtf8BothWays) {
    // value() throws when the strict conversion returns nothing, so a refused conversion fails the
    // test here instead of comparing empty strings.
    EXPECT_EQ(text::gbToUtf8Strict(kGbChinese).value(), "中文");
    EXPECT_EQ(text::utf8ToGbStrict("中文").value(), kGbChinese);
    // Characters outside GB2312/GBK travel in GB18030's four-byte form.
    const std::string rare = text::utf8ToGbStrict("𠀀").value();
    // The four-byte form is pinned to fixed bytes, so both directions are checked against a known
    // encoding and not only against each other.
    EXPECT_EQ(rare, "\x95\x32\x82\x36");
    EXPECT_EQ(text::gbToUtf8Strict(rare).value(), "𠀀");
    EXPECT_EQ(text::fromGb(kGbChinese), QStringLiteral("中文"));
    // ASCII passes through toGb unchanged: " abc" comes out as the same four bytes after the GB
    // pair.
    EXPECT_EQ(text::toGb(QStringLiteral("中文 abc")), kGbChinese + " abc");
}

TEST(Text, PrivateUseCharactersMovedIn2022RoundTrip) {
    // The two-byte codes now stand for standard characters; the private-use
    // characters they stood for live in the freed four-byte codes.
    const struct {
        const char* utf8;
        const char* gb;
    } cases[] = {
        {"\uE78D", "\x84\x31\x82\x36"}, {"\uE796", "\x84\x31\x83\x35"},
        {"\uE81E", "\x82\x35\x90\x37"}, {"\uE864", "\x82\x35\x91\x34"},
        {"\uFE10", "\xA6\xD9"},           {"\u9FB4", "\xFE\x59"},
    };
    // Each case sits between an ASCII byte and a two-byte character, so a conversion that
    // misjudges a code's length also damages its neighbours and fails the comparison.
    for (const auto& c : cases) {
        const std::string utf8 = std::string("a") + c.utf8 + "中";
        const std::string gb = std::string("a") + c.gb + kGbChinese.substr(0, 2);
        EXPECT_EQ(text::utf8ToGbStrict(utf8), gb) << c.utf8;
        EXPECT_EQ(text::gbToUtf8Strict(gb), utf8) << c.utf8;
    }
    // Six private-use characters have no code at all: refused, or replaced.
    EXPECT_FALSE(text::utf8ToGbStrict("a\uE816").has_value());
    const std::string replacement = "\x84\x31\xA4\x37"; // U+FFFD, once per byte
    // The private-use character is three UTF-8 bytes, so the lossy conversion writes three copies
    // of the replacement after "a".
    EXPECT_EQ(text::utf8ToGb("a\uE816"), "a" + replacement + replacement + replacement);
}

TEST(Text, StrictFailsAndLosslessReplaces) {
    // 0xFF starts no GB18030 character, and 0xC3 opens a two-byte UTF-8 sequence that the string
    // ends before completing.
    EXPECT_FALSE(text::gbToUtf8Strict("ab\xFF").has_value());
    EXPECT_FALSE(text::utf8ToGbStrict("ab\xC3").has_value());
    // The lossy decoder puts EF BF BD (U+FFFD in UTF-8) in place of the bad byte and then carries
    // on, so the following "c" survives.
    EXPECT_EQ(text::gbToUtf8("ab\xFF" "c"), "ab\xEF\xBF\xBD" "c");
    EXPECT_EQ(text::gbToUtf8(kGbChinese.substr(0, 3)), "中\xEF\xBF\xBD"); // a character cut in half
    EXPECT_TRUE(text::isValidUtf8("中文"));
    EXPECT_FALSE(text::isValidUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80")); // surrogate
    // The GB bytes of two Chinese characters are not valid UTF-8, which lets callers tell the two
    // encodings apart.
    EXPECT_FALSE(text::isValidUtf8(kGbChinese));
}

// Command-line arguments keep every byte through QString: UTF-8 reads as its
// characters, every other byte comes back as it was.
TEST(Text, ArgumentsKeepTheirBytes) {
    // The cases cover valid UTF-8, GBK bytes, stray and truncated sequences, an encoded surrogate,
    // a four-byte character followed by a lone byte, an overlong form, and an embedded NUL; the
    // explicit length 13 keeps the bytes after the NUL. The empty string is also included.
    const std::string cases[] = {
        "plain.png",
        "中文.png",
        "gbk\xD6\xD0\xCE\xC4.png",            // GBK from an old archive
        "\xFF\xFE",                              // bytes that start nothing
        "cut \xE4\xB8",                          // a sequence cut short
        "\xED\xA0\x80 surrogate",               // an encoded surrogate is not UTF-8
        "\xF0\x90\x80\x80\xDC after a pair", // a character beyond U+FFFF, then a lone byte
        "\xC0\xAF overlong",
        std::string("nul \0 inside", 13),
        "",
    };
    for (const std::string& bytes : cases) {
        const QString argument = text::fromArgument(bytes);
        EXPECT_EQ(text::argumentBytes(argument), bytes) << bytes;
        // Only valid UTF-8 must match Qt's own decoding; every other case is held just to the
        // round trip back to identical bytes.
        if (text::isValidUtf8(bytes)) {
            EXPECT_EQ(argument, QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        }
    }
    EXPECT_EQ(text::fromArgument("a\xFF").size(), 2);
    // The byte 0xFF comes back as the single code unit 0xDCFF, a lone surrogate that no valid
    // UTF-8 decodes to, so it can never be mistaken for a real character.
    EXPECT_EQ(text::fromArgument("a\xFF").at(1).unicode(), 0xDCFF);
}

TEST(Files, JoinAndRunDirectory) {
    EXPECT_EQ(files::joinPath("/a/b", "c.ini"), "/a/b/c.ini");
    // A trailing slash on the folder is not doubled when the name is joined.
    EXPECT_EQ(files::joinPath("/a/b/", "c.ini"), "/a/b/c.ini");
    const std::string dir = files::runDirectory();
    EXPECT_FALSE(dir.empty());
    // runDirectory has no trailing slash, matching what joinPath produces.
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(files::isDirectory(dir));
}

// Every way a file can be published, on the file systems the writer meets.
struct FileSystemCase {
    const char* name;
    files::detail::FileSystemLimits limits;
};

// Runs every file-publishing test inside a fresh temporary folder under one simulated file-system
// profile, and lists the folder's entries to prove no stray files are left.
class FileWrites : public ::testing::TestWithParam<FileSystemCase> {
protected:
    void SetUp() override { files::detail::setFileSystemLimitsForTests(GetParam().limits); }
    // Resetting to a default-constructed FileSystemLimits keeps a profile from leaking into tests
    // outside this suite.
    void TearDown() override { files::detail::setFileSystemLimitsForTests({}); }
    // Hidden and system entries are listed too, so a leftover dot-named temporary would break the
    // exact-list comparisons.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    std::string file(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QTemporaryDir dir;
};

TEST_P(FileWrites, ReplaceWritesWholeFilesAndLeavesNothingElse) {
    const std::string path = file("out.bin");
    ASSERT_TRUE(files::writeFileAtomic(path, "first"));
    EXPECT_EQ(files::readFile(path, 100).value(), "first");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(files::writeFileAtomic(path, "second, longer"));
    EXPECT_EQ(files::readFile(path, 100).value(), "second, longer");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_EQ(entries(), QStringList{"out.bin"});

    // A read-only file, a folder in the way, a missing folder: nothing changes.
    ::chmod(path.c_str(), 0444);
    // Mode 0444 leaves the file unwritable; the write must fail with a permission reason and leave
    // the old bytes in place.
    const files::WriteStatus readOnly = files::writeFileAtomic(path, "third");
    EXPECT_EQ(readOnly.result, files::WriteResult::Failed);
    EXPECT_EQ(reasons::fromErrno(readOnly.error), "没有权限");
    EXPECT_EQ(files::readFile(path, 100).value(), "second, longer");
    // The folder's own path is used as the target, so a folder stands where the file would go.
    EXPECT_FALSE(files::writeFileAtomic(dir.path().toStdString(), "x"));
    const files::WriteStatus missing = files::writeFileAtomic(file("missing/out.bin"), "x");
    EXPECT_EQ(reasons::fromErrno(missing.error), "文件或文件夹不存在");
    // After all three failures only out.bin remains, so a failed write leaves no temporary behind.
    EXPECT_EQ(entries(), QStringList{"out.bin"});
}

TEST_P(FileWrites, NewFilesNeverReplaceAnything) {
    const std::string path = file("a.jpg");
    EXPECT_EQ(files::writeFileNew(path, "one"), files::WriteResult::Written);
    // A taken name gives Exists rather than Failed, so callers can tell a clash from an error.
    EXPECT_EQ(files::writeFileNew(path, "two"), files::WriteResult::Exists);
    EXPECT_EQ(files::readFile(path, 100).value(), "one");
    EXPECT_EQ(files::writeFileNew(file("no/a.jpg"), "x"), files::WriteResult::Failed);

    // The name is taken while the bytes are on their way: still not replaced.
    files::PendingFile pending(file("b.jpg"), "late");
    ASSERT_TRUE(pending.status());
    ASSERT_TRUE(files::writeFileAtomic(file("b.jpg"), "first"));
    // publish(false) refuses to replace the file that took the name in the meantime; publish(true)
    // further down does replace an existing file.
    EXPECT_EQ(pending.publish(false), files::WriteResult::Exists);
    EXPECT_EQ(files::readFile(file("b.jpg"), 100).value(), "first");
    EXPECT_EQ(entries(), (QStringList{"a.jpg", "b.jpg"}));
}

TEST_P(FileWrites, UnpublishedFilesLeaveNothingBehind) {
    {
        // Dropped without publishing: the final check shows neither never.jpg nor its temporary.
        files::PendingFile dropped(file("never.jpg"), "bytes");
        ASSERT_TRUE(dropped.status());
    }
    files::PendingFile moved(file("moved.jpg"), "bytes");
    files::PendingFile target = std::move(moved);
    // After the move only target owns the pending file; the single entry shows the move created no
    // second temporary.
    EXPECT_TRUE(target.publish(true));
    EXPECT_EQ(entries(), QStringList{"moved.jpg"});
}

TEST_P(FileWrites, AFileWrittenInPartsIsSeenOnlyWhole) {
    const std::string path = file("sheet.pdf");
    ASSERT_TRUE(files::writeFileAtomic(path, "old sheet"));
    {
        // Constructed without bytes, the file is filled by append and stays invisible under its
        // final name until it is published.
        files::PendingFile parts(path);
        ASSERT_TRUE(parts.status());
        for (const char* part : {"%PDF-1.4\n", "page 1\n", "page 2\n"}) {
            ASSERT_TRUE(parts.append(part));
            EXPECT_EQ(files::readFile(path, 100).value(), "old sheet") << "the old file until the new one is whole";
        }
        // Dropped before it is published: the old file stays, nothing else.
    }
    // Destroying an unpublished file leaves the old sheet.pdf as the only entry.
    EXPECT_EQ(entries(), QStringList{"sheet.pdf"});
    files::PendingFile parts(path);
    ASSERT_TRUE(parts.append("%PDF-1.4\n") && parts.append("%%EOF\n"));
    ASSERT_TRUE(parts.publish(true));
    EXPECT_EQ(files::readFile(path, 100).value(), "%PDF-1.4\n%%EOF\n");
    EXPECT_FALSE(parts.append("late")) << "published: no more parts";
    EXPECT_EQ(entries(), QStringList{"sheet.pdf"});
}

// Files written on many threads and flushed together are published whole,
// also when a flush of the whole file system reports an error (each file is
// then flushed alone, from then on), and when the group's folder is on another
// file system or cannot be opened.
TEST_P(FileWrites, FilesFlushedTogetherArePublishedWhole) {
    // /dev/shm is normally a tmpfs, which is a different file system from the test folder. If it
    // cannot be created, /proc stands in as another file system that cannot be written.
    const QTemporaryDir elsewhere(QStringLiteral("/dev/shm/qrtool-test-XXXXXX"));
    struct GroupCase {
        const char* name;
        std::string folder;
        int wholeFlushError;
    };
    const GroupCase cases[] = {
        {"group", dir.path().toStdString(), 0},
        {"whole flush fails", dir.path().toStdString(), EIO},
        {"group on another file system", elsewhere.isValid() ? elsewhere.path().toStdString() : "/proc", 0},
        {"group folder missing", file("missing"), 0},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the suite's profile and changes only wholeFlushError, then
        // installs it, so cases do not inherit each other's settings.
        files::detail::FileSystemLimits limits = GetParam().limits;
        limits.wholeFlushError = c.wholeFlushError;
        files::detail::setFileSystemLimitsForTests(limits);
        files::FlushGroup group(c.folder);
        // 8 threads × 12 files = 96 files per case; with four cases that gives the 384 entries
        // expected after the loop.
        constexpr int threads = 8, perThread = 12;
        // Each thread writes only its own slot, so the failure strings need no lock.
        std::vector<std::string> failures(threads);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    // Indices t * perThread + i run from 0 to 95 without overlap (thread 2, file 5
                    // gives 29), and the case-name prefix keeps cases apart.
                    const std::string name = std::string(c.name) + std::to_string(t * perThread + i);
                    files::PendingFile f(file(name.c_str()), name + " bytes", files::Flush::Later);
                    // Some enlisted when written and flushed later, as a batch does; some flushed at once.
                    if (i % 2) group.enlist(f);
                    // A file is reported as failed when either the group flush or the publish
                    // fails.
                    if (!group.flush(f) || !f.publish(true)) failures[size_t(t)] += name + " ";
                }
            });
        for (std::thread& w : writers) w.join();
        for (const std::string& f : failures) EXPECT_EQ(f, "");
        for (int n = 0; n < threads * perThread; ++n) {
            const std::string name = std::string(c.name) + std::to_string(n);
            // value_or("missing") turns an absent file into a readable mismatch instead of an
            // exception.
            EXPECT_EQ(files::readFile(file(name.c_str()), 100).value_or("missing"), name + " bytes");
        }
    }
    // The exact count shows every published file is present and no temporary survived any case.
    EXPECT_EQ(entries().size(), qsizetype(std::size(cases)) * 8 * 12) << "no temporary left";

    // A file that could not be written is never reported flushed.
    files::FlushGroup group(dir.path().toStdString());
    // The target folder does not exist, so the file is never written.
    files::PendingFile lost(file("no/such/folder.jpg"), "bytes", files::Flush::Later);
    EXPECT_FALSE(group.flush(lost));
    EXPECT_FALSE(lost.publish(true));
}

TEST_P(FileWrites, ASymbolicLinkIsReplacedNotFollowed) {
    const std::string outside = file("outside.txt");
    ASSERT_TRUE(files::writeFileAtomic(outside, "keep me"));
    ASSERT_EQ(::symlink(outside.c_str(), file("link.jpg").c_str()), 0);
    // The write replaces the link entry itself; the target outside keeps its bytes.
    ASSERT_TRUE(files::writeFileAtomic(file("link.jpg"), "new"));
    EXPECT_EQ(files::readFile(outside, 100).value(), "keep me");
    EXPECT_EQ(files::readFile(file("link.jpg"), 100).value(), "new");
}

// The first profile uses the defaults; the other two set the leading FileSystemLimits fields in
// order, and the lambda turns each case's name into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(FileSystems, FileWrites,
                         ::testing::Values(FileSystemCase{"ext4", {}},
                                           FileSystemCase{"withoutUnnamedFiles", {false, true}},
                                           FileSystemCase{"withoutHardLinksOrNoReplaceRename", {false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Files, StaleTemporariesOfEndedRunsAreRemoved) {
    QTemporaryDir dir;
    // A child that exits at once and is reaped gives a process id that no longer runs.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const QString mine = QString(".qrtool-%1-abc").arg(::getpid()), gone = QString(".qrtool-%1-abc").arg(ended);
    // Pid 1 stands for a process that is always running, and "x" is a name whose pid field is not
    // a number.
    for (const QString& name : {mine, gone, QString(".qrtool-1-abc"), QString(".qrtool-x-abc"), QString("keep.jpg")})
        ASSERT_TRUE(writeAll(dir.path() + "/" + name, "whole picture"));
    // Only the temporary of the ended child must go; the test's own temporary, the one for pid 1
    // and the ordinary file must stay.
    files::removeStaleTemporaries(dir.path().toStdString());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.contains(gone));
    EXPECT_TRUE(left.contains(mine)) << "a running process's temporary stays";
    EXPECT_TRUE(left.contains(".qrtool-1-abc"));
    EXPECT_TRUE(left.contains("keep.jpg"));
}

TEST(Files, IdentityIgnoresSpelling) {
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(writeAll(d + "/a.jpg", "x"));
    // A link to the folder itself lets the same file be named through a second path.
    ASSERT_EQ(::symlink(d.toUtf8().constData(), (d + "/link").toUtf8().constData()), 0);
    const auto id = files::fileId((d + "/a.jpg").toStdString());
    ASSERT_TRUE(id);
    // Dot segments, doubled slashes and a linked folder must all yield the same identity.
    for (const QString& spelling : {d + "/./a.jpg", d + "//a.jpg", d + "/link/a.jpg", d + "/link/./a.jpg"})
        EXPECT_EQ(files::fileId(spelling.toStdString()), id) << spelling.toStdString();
    EXPECT_EQ(files::realPath((d + "/link/./a.jpg").toStdString()), files::realPath((d + "/a.jpg").toStdString()));
    // A missing path gives an empty identity rather than an error value that could compare equal.
    EXPECT_FALSE(files::fileId((d + "/missing").toStdString()));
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

TEST(Files, ReadFileLimits) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/big").toStdString();
    files::writeFileAtomic(path, std::string(1000, 'x'));
    int error = 0;
    // A limit one byte below the size is refused with EFBIG; the next call shows the limit is
    // inclusive, since exactly 1000 bytes are read.
    EXPECT_FALSE(files::readFile(path, 999, &error).has_value());
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(files::readFile(path, 1000)->size(), 1000u);
    // Reading a folder fails.
    EXPECT_FALSE(files::readFile(dir.path().toStdString(), 1000).has_value());
    EXPECT_FALSE(files::readFile(path + "-missing", 1000, &error).has_value());
    EXPECT_EQ(error, ENOENT);
}

TEST(Files, PipesAndDevicesAreNeverWaitedOn) {
    QTemporaryDir dir;
    const std::string fifo = (dir.path() + "/x.png").toStdString();
    // A FIFO named like a picture: opening it for reading with no writer would block, so readFile
    // must refuse it by type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        int error = 0;
        EXPECT_FALSE(files::readFile(path, 1000, &error).has_value()) << path;
        // Devices such as /dev/zero, which would supply bytes without end, are refused with the
        // same kNotRegularFile code.
        EXPECT_EQ(error, files::kNotRegularFile) << path;
    }
    EXPECT_EQ(reasons::fromErrno(files::kNotRegularFile), "不是普通文件");
    EXPECT_FALSE(files::writeFileAtomic(fifo, "x"));
    // The INI reader goes through the same refusal and reads the FIFO as empty.
    EXPECT_EQ(ini::read(fifo, "s", "k"), "");
}

TEST(Ini, ReadsTheFirstMatch) {
    // CRLF lines, a comment, a key with spaces around it, a repeated key and a second [s] section.
    // Keys and values are trimmed, and the first match wins.
    const std::string file = "; comment\r\n[other]\r\nkey=no\r\n[s]\r\n key = yes \r\nkey=second\r\n[s]\r\nlate=x\n";
    EXPECT_EQ(ini::valueIn(file, "s", "key"), "yes");
    EXPECT_EQ(ini::valueIn(file, "other", "key"), "no");
    EXPECT_EQ(ini::valueIn(file, "s", "late"), ""); // only the first [s] is searched
    EXPECT_EQ(ini::valueIn(file, "s", "missing"), "");
    EXPECT_EQ(ini::valueIn(file, "nosuch", "key"), "");
    EXPECT_EQ(ini::valueIn("key=v\n", "s", "key"), ""); // no section
    // An embedded NUL ends the value, giving "ab".
    EXPECT_EQ(ini::valueIn(std::string("[s]\nk=ab\0cd\n", 13), "s", "k"), "ab");
    EXPECT_EQ(ini::valueIn("[s]\nK=upper\n", "s", "k"), ""); // keys compare exactly
}

TEST(Ini, WritesKeepEverythingElse) {
    std::string file;
    // An empty file gets the section header and the key, each ending in CRLF.
    file = ini::withValue(file, "s", "a", "1");
    EXPECT_EQ(file, "[s]\r\na=1\r\n");
    file = ini::withValue(file, "s", "b", "2");
    EXPECT_EQ(file, "[s]\r\na=1\r\nb=2\r\n");
    file = ini::withValue(file, "s", "a", "changed");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\n");
    file = ini::withValue(file, "t", "c", "3");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\n[t]\r\nc=3\r\n");
    // A new key goes at the end of its own section, before [t], not at the end of the file.
    file = ini::withValue(file, "s", "d", "4");
    EXPECT_EQ(file, "[s]\r\na=changed\r\nb=2\r\nd=4\r\n[t]\r\nc=3\r\n");
    // LF files and a last line without an end keep their bytes.
    EXPECT_EQ(ini::withValue("# x\n[s]\na=1", "s", "b", "2"), "# x\n[s]\na=1\r\nb=2\r\n");
}

TEST(Ini, LineEndsInFilesAndValuesNeverDamageALine) {
    struct Case {
        std::string file, key, value, expected;
    };
    const Case cases[] = {
        // A last line ending in a lone CR keeps its value.
        {"[s]\r\nengine=1\r", "logo", "on", "[s]\r\nengine=1\r\nlogo=on\r\n"},
        {"[s]\r\nengine=1\r", "engine", "2", "[s]\r\nengine=2\r"},
        // A value is cut at its first CR or LF: it never adds a line or a key.
        {"[s]\r\n", "logo", "/a.png\r\n/b.png\r\n", "[s]\r\nlogo=/a.png\r\n"},
        {"[s]\r\n", "logo", "x\nengine=2", "[s]\r\nlogo=x\r\n"},
        {"[s]\r\nk=old\r\n", "k", "\rvalue", "[s]\r\nk=\r\n"},
    };
    for (const Case& c : cases) {
        const std::string out = ini::withValue(c.file, "s", c.key, c.value);
        EXPECT_EQ(out, c.expected) << c.file << " + " << c.key;
    }
    EXPECT_EQ(ini::valueIn(ini::withValue("[s]\r\nengine=1\r", "s", "logo", "on"), "s", "engine"), "1");
}

TEST(Ini, ALinkedFileIsUpdatedWhereItLives) {
    QTemporaryDir dir;
    const std::string real = (dir.path() + "/real.ini").toStdString(), link = (dir.path() + "/config.ini").toStdString();
    ASSERT_TRUE(ini::write(real, "s", "a", "1"));
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // Unlike writeFileAtomic, which replaces a link, the INI writer updates the file the link
    // points to and leaves the link itself in place.
    ASSERT_TRUE(ini::write(link, "s", "b", "2"));
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ini::read(real, "s", "a"), "1");
    EXPECT_EQ(ini::read(real, "s", "b"), "2");
}

TEST(Ini, TwoProcessesWritingLoseNothing) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/config.ini").toStdString();
    constexpr int kWrites = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Two children each write 150 distinct keys to the same file by read-modify-write;
        // afterwards every key from both must be present.
        children[c] = ::fork();
        if (children[c] == 0) {
            for (int i = 0; i < kWrites; ++i)
                ini::write(path, "s", "key" + std::to_string(c) + "_" + std::to_string(i), std::to_string(i));
            ::_exit(0);
        }
    }
    // Both children are reaped before reading, so the counts see their final writes.
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    int lost = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kWrites; ++i)
            lost += ini::read(path, "s", "key" + std::to_string(c) + "_" + std::to_string(i)) != std::to_string(i);
    EXPECT_EQ(lost, 0);
}

TEST(Ini, ChineseRoundTripOnDisk) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/config.ini").toStdString();
    // Section, key and value are stored as GB bytes, just as they arrive.
    const std::string section = text::utf8ToGb("文件设置"), key = text::utf8ToGb("保存地址"),
                      value = text::utf8ToGb("/home/用户/二维码/");
    ASSERT_TRUE(ini::write(path, section, key, value));
    EXPECT_EQ(ini::read(path, section, key), value);
    // On disk these are exactly the GB bytes given, wrapped in brackets, joined by '=' and ended
    // with CRLF.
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
    // Counting the line's other bytes, the file is larger than kMaxFileBytes.
    std::string bytes = "[s]\r\nk=" + std::string(ini::kMaxFileBytes, 'x') + "\r\n";
    files::writeFileAtomic(huge, bytes);
    EXPECT_EQ(ini::read(huge, "s", "k"), "");
    EXPECT_FALSE(ini::write(huge, "s", "k", "v"));
    // The refused write leaves the oversized file at its full size.
    EXPECT_EQ(files::readFile(huge, bytes.size())->size(), bytes.size());

    const std::string longLine = (dir.path() + "/long.ini").toStdString();
    files::writeFileAtomic(longLine, "[s]\r\nk=" + std::string(1 << 20, 'y') + "\r\nz=1\r\n");
    EXPECT_EQ(ini::read(longLine, "s", "z"), "1");
    // A 1 MiB (1048576-byte) line neither hides the key after it nor is shortened when read.
    EXPECT_EQ(ini::read(longLine, "s", "k").size(), size_t{1} << 20);
}
