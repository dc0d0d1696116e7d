#include "Csv.h"
#include "FileCollector.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <sys/stat.h>

TEST(FileFilter, ExtensionsAreComparedExactly) {
    struct { const char* path; bool accepted; } cases[] = {
        {"/p/photo.JPG", false}, {"/p/a.jpeg", false}, {"/p/b.tiff", false}, {"/p/c.jpg", true},
        {"/p/d.png", true},      {"/p/e.pg", true},    {"/p/noext", true},   {"/p.d/noext", false},
        {"/p/f.gif", true},      {"/p/g.tif", true},   {"/p/h.bmp", true},   {"/p/i.", true},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptedByFilter(c.path), c.accepted) << c.path;
}

TEST(FileFilter, DroppedTextSplitsAtCrLf) {
    EXPECT_EQ(splitDropped("/a.png"), QStringList{"/a.png"});
    EXPECT_EQ(splitDropped("/a.png\r\n/b.png\r\n"), (QStringList{"/a.png", "/b.png"}));
}

TEST(FileCollector, FoldersAreWalkedSortedAndDepthFirst) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* f : {"b.png", "a.jpg", "sub/z.bmp", "sub/deeper/y.gif", "sub/x.txt", "c.JPG", "a2/k.png", "noext"}) {
        QDir().mkpath(QFileInfo(root + "/" + f).path());
        writeAll(root + "/" + f, "x");
    }
    const QStringList found = collectPictures({root, root + "/b.png", root + "/missing.png"});
    EXPECT_EQ(found, (QStringList{root + "/a.jpg", root + "/a2/k.png", root + "/b.png", root + "/noext",
                                  root + "/sub/deeper/y.gif", root + "/sub/z.bmp", root + "/b.png",
                                  root + "/missing.png"}));
}

TEST(FileCollector, LinkLoopsAreVisitedOnce) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/a/b");
    writeAll(root + "/a/b/pic.png", "x");
    ASSERT_EQ(::symlink((root + "/a").toUtf8().constData(), (root + "/a/b/up").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(root.toUtf8().constData(), (root + "/a/b/top").toUtf8().constData()), 0);
    EXPECT_EQ(collectPictures({root}), QStringList{root + "/a/b/pic.png"});
}

TEST(FileCollector, UnreadableFoldersAddNothing) {
    if (runningAsRoot()) GTEST_SKIP() << "root reads every folder";
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/closed");
    writeAll(dir.path() + "/closed/in.png", "x");
    writeAll(dir.path() + "/open.png", "x");
    ::chmod((dir.path() + "/closed").toUtf8().constData(), 0);
    EXPECT_EQ(collectPictures({dir.path()}), QStringList{dir.path() + "/open.png"});
    ::chmod((dir.path() + "/closed").toUtf8().constData(), 0755);
}

TEST(Csv, ExportQuotesOnlyWhatNeedsIt) {
    const std::vector<CsvRow> rows{{"plain", "/p/a.png"}, {"a,b \"c\"\r\nd", "/p/b.png"}, {"中文", "/p/中.png"}};
    const std::string bytes = recognitionCsv(rows);
    EXPECT_EQ(text::fromGb(bytes), "识别内容,文件路径\r\nplain,/p/a.png\r\n\"a,b \"\"c\"\"\r\nd\",/p/b.png\r\n中文,/p/中.png\r\n");
    // It reads back as the same fields.
    EXPECT_EQ(parseImport(bytes), rows);
}

TEST(Csv, ImportTable) {
    const std::string gbHeader = text::utf8ToGb("文件名,生成内容\r\n");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<CsvRow> rows;
    } cases[] = {
        {"template", templateCsv(),
         {{"示例一", "https://www.example.com/"}, {"示例二", "https://www.example.org/product?id=1001"}}},
        {"header only", gbHeader, {}},
        {"GB18030", gbHeader + text::utf8ToGb("标签1,内容一\r\n"), {{"标签1", "内容一"}}},
        {"UTF-8", "文件名,生成内容\r\n标签1,内容一\r\n", {{"标签1", "内容一"}}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF文件名,生成内容\n标签1,内容一\n", {{"标签1", "内容一"}}},
        {"extra fields are ignored", gbHeader + "a,b,c\r\n", {{"a", "b"}}},
        {"lines with one field are skipped", gbHeader + "only\r\n\r\nx,y", {{"x", "y"}}},
        {"quoted comma", gbHeader + "n,\"1,2\"\r\n", {{"n", "1,2"}}},
        {"NUL and Ctrl-Z", gbHeader + std::string("a\0b,c\x1A" "d\r\n", 9), {{QString("a") + QChar(0) + "b", "c\x1A" "d"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseImport(c.bytes), c.rows) << c.name;
}

TEST(Csv, LargeImports) {
    std::string many = "h\r\n";
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        many.append("n").append(n).append(",c").append(n).append("\r\n");
    }
    const auto rows = parseImport(many);
    ASSERT_EQ(rows.size(), 100000u);
    EXPECT_EQ(rows.back(), CsvRow("n99999", "c99999"));
    const std::string longLine = "h\r\nname," + std::string(1 << 20, 'x') + "\r\n";
    const auto one = parseImport(longLine);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].second.size(), 1 << 20);
}
