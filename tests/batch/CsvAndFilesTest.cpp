#include "Csv.h"
#include "FileCollector.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(FileFilter, WholePictureExtensionsInAnyCase) {
    struct { const char* path; bool accepted; } cases[] = {
        {"/p/IMG_0001.JPG", true}, {"/p/a.jpeg", true},  {"/p/b.tiff", true},  {"/p/c.jpg", true},
        {"/p/d.PNG", true},        {"/p/w.webp", true},  {"/p/f.gif", true},   {"/p/g.Tif", true},
        {"/p/h.bmp", true},        {"/p/noext", true},   {"/p/e.pg", false},   {"/p/x.jp", false},
        {"/p/i.", false},          {"/p/j.jpgx", false}, {"/p/k.txt", false},  {"/p.d/noext", false},
        {"/p/l.png.txt", false},   {"/p/m.txt.png", true},
    };
    for (const auto& c : cases) EXPECT_EQ(acceptedByFilter(std::string_view(c.path)), c.accepted) << c.path;
}

TEST(FileFilter, DroppedTextSplitsAtCrLf) {
    EXPECT_EQ(splitDropped(QStringLiteral("/a.png")), QStringList{"/a.png"});
    EXPECT_EQ(splitDropped(QStringLiteral("/a.png\r\n/b.png\r\n")), (QStringList{"/a.png", "/b.png"}));
    EXPECT_EQ(splitDropped(std::string("/\xD6\xD0.png\r\n/b.png\r\n")),
              (std::vector<std::string>{"/\xD6\xD0.png", "/b.png"}));
}

TEST(FileCollector, FoldersAreWalkedSortedAndDepthFirst) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* f : {"b.png", "a.jpg", "sub/z.bmp", "sub/deeper/y.gif", "sub/x.txt", "c.JPG", "a2/k.png", "noext",
                          "d.txt"}) {
        QDir().mkpath(QFileInfo(root + "/" + f).path());
        writeAll(root + "/" + f, "x");
    }
    const QStringList found = collectPictures({root, root + "/b.png", root + "/missing.png"});
    EXPECT_EQ(found, (QStringList{root + "/a.jpg", root + "/a2/k.png", root + "/b.png", root + "/c.JPG",
                                  root + "/noext", root + "/sub/deeper/y.gif", root + "/sub/z.bmp", root + "/b.png",
                                  root + "/missing.png"}));
    EXPECT_EQ(collectPicturePaths({root.toStdString()}).skipped, 2); // d.txt and sub/x.txt
}

// Names that are not UTF-8 (GBK from a Windows zip, Latin-1) keep their bytes
// from the walk to the CSV; people see them with replacement characters.
TEST(FileCollector, NamesThatAreNotUtf8KeepTheirBytes) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string gbk = root + "/\xD6\xD0\xCE\xC4.png", latin1 = root + "/caf\xE9.jpg";
    for (const std::string& path : {gbk, latin1}) ASSERT_TRUE(files::writeFileAtomic(path, "x"));
    const auto found = collectPicturePaths({root}).pictures;
    EXPECT_EQ(found, (std::vector<std::string>{latin1, gbk}));
    for (const std::string& path : found) EXPECT_TRUE(files::readFile(path, 10).has_value());
    EXPECT_EQ(text::displayPath(latin1), dir.path() + QStringLiteral("/caf\uFFFD.jpg"));
    // In the CSV (GB18030) the GBK name reads as the characters it spells.
    const std::string csv = recognitionCsv(std::vector<RecognitionRow>{{"t", gbk}, {"u", latin1}});
    EXPECT_NE(csv.find(text::utf8ToGb(dir.path().toStdString()) + "/\xD6\xD0\xCE\xC4.png\r\n"), std::string::npos);
    EXPECT_NE(csv.find("/caf\xE9.jpg\r\n"), std::string::npos);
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

// What f returns, run in a child process as an unprivileged user when the
// test runs as root (root lists every folder).
std::string asUnprivilegedUser(const std::function<std::string()>& f) {
    if (!runningAsRoot()) return f();
    int fds[2];
    if (::pipe(fds) != 0) return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(1);
        const std::string out = f();
        if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<child failed>";
}

// A folder that cannot be listed adds nothing and is named with its reason,
// given or met in a tree; the folders beside it are walked as usual.
TEST(FileCollector, UnreadableFoldersAreNamed) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    QDir().mkpath(dir.path() + "/closed");
    writeAll(dir.path() + "/closed/in.png", "x");
    writeAll(dir.path() + "/open.png", "x");
    ::chmod(root.c_str(), 0755);
    ::chmod((root + "/open.png").c_str(), 0644);
    ::chmod((root + "/closed").c_str(), 0);
    const std::string seen = asUnprivilegedUser([&] {
        std::string out;
        for (const auto& paths : {std::vector<std::string>{root}, std::vector<std::string>{root + "/closed"}}) {
            const CollectedPictures c = collectPicturePaths(paths);
            for (const std::string& p : c.pictures) out += "picture " + p + "\n";
            for (const UnreadablePath& u : c.unreadable) out += "unreadable " + u.path + " " + std::to_string(u.error) + "\n";
            out += unreadableMessage(c.unreadable).toStdString() + "\n";
        }
        return out;
    });
    ::chmod((root + "/closed").c_str(), 0755);
    const std::string closed = root + "/closed";
    EXPECT_EQ(seen, "picture " + root + "/open.png\nunreadable " + closed + " " + std::to_string(EACCES) +
                        "\n无法读取 1 个文件夹：\n" + closed + "（没有权限）\n" + "unreadable " + closed + " " +
                        std::to_string(EACCES) + "\n无法读取 1 个文件夹：\n" + closed + "（没有权限）\n");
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

TEST(Csv, UnclosedQuotesEndWithTheirLine) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<CsvRow> rows;
        int unclosed;
    } cases[] = {
        {"the rest of the file is not swallowed", "h\r\na,\"open\r\nb,two\r\nc,three\r\n",
         {{"a", "open"}, {"b", "two"}, {"c", "three"}}, 1},
        {"an open quote on the last line", "h\nx,1\ny,\"never closed", {{"x", "1"}, {"y", "never closed"}}, 1},
        {"a closed quote may span lines", "h\nm,\"one\r\ntwo\"\nn,3\n", {{"m", "one\r\ntwo"}, {"n", "3"}}, 0},
        {"a later quote closes an earlier one", "h\na,\"1\nb,\"2\nc,3\n", {{"a", "1\nb,2"}, {"c", "3"}}, 0},
        {"the third of three quotes", "h\na,\"1\nb,\"2\nc,\"3\nd,4\n", {{"a", "1\nb,2"}, {"c", "3"}, {"d", "4"}}, 1},
        {"an open quote in the name", "h\n\"name,x\nd,4\n", {{"d", "4"}}, 1},
    };
    for (const Case& c : cases) {
        int unclosed = -1;
        EXPECT_EQ(parseImport(c.bytes, {}, &unclosed), c.rows) << c.name;
        EXPECT_EQ(unclosed, c.unclosed) << c.name;
    }
}

TEST(Csv, HeaderAndEncodingChoices) {
    const std::string gbRows = text::utf8ToGb("一,内容\r\n二,更多\r\n");
    EXPECT_EQ(parseImport(gbRows, {false, CsvEncoding::Detect}),
              (std::vector<CsvRow>{{"一", "内容"}, {"二", "更多"}}));
    // A GB18030 file that happens to be valid UTF-8 too, read as told.
    const std::string ambiguous = "h\n" + text::utf8ToGb("中文,x") + "\n";
    EXPECT_EQ(parseImport(ambiguous, {true, CsvEncoding::Gb18030}), (std::vector<CsvRow>{{"中文", "x"}}));
    EXPECT_EQ(parseImport("h\n\xC3\xA9,x\n", {true, CsvEncoding::Utf8}), (std::vector<CsvRow>{{"é", "x"}}));
}

TEST(Csv, ImportsStreamFromFilesThatAreRegular) {
    QTemporaryDir dir;
    // Large enough that characters straddle the slices the encoding is
    // detected in: as UTF-8, and the same rows as GB18030.
    for (const bool utf8 : {true, false}) {
        std::string many = "h\r\n";
        const std::string content = utf8 ? std::string("内容") : text::utf8ToGb("内容");
        for (int i = 0; i < 40000; ++i)
            many.append("n").append(std::to_string(i)).append(",").append(content).append(std::to_string(i)).append("\r\n");
        const std::string path = (dir.path() + "/rows.csv").toStdString();
        ASSERT_TRUE(files::writeFileAtomic(path, many));
        auto import = CsvImport::open(path, {}, 1 << 30);
        ASSERT_TRUE(import);
        int count = 0, wrong = 0;
        while (auto row = import->next()) {
            wrong += row->second != "内容" + QString::number(count);
            ++count;
        }
        EXPECT_EQ(count, 40000) << utf8;
        EXPECT_EQ(wrong, 0) << utf8;
    }
    const std::string path = (dir.path() + "/rows.csv").toStdString();
    const std::string fifo = (dir.path() + "/list.csv").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    int error = 0;
    EXPECT_FALSE(CsvImport::open(fifo, {}, 1 << 30, &error));
    EXPECT_EQ(error, files::kNotRegularFile);
    EXPECT_FALSE(CsvImport::open(path, {}, 10, &error));
    EXPECT_EQ(error, EFBIG);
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
}

// A field keeps at most kMaxFieldBytes (more fits no symbol: the encoder then
// refuses the row as too long) and a line its first fields, so a line of any
// length costs no more memory; the rows after it read as usual.
TEST(Csv, FieldsAndLinesAreBounded) {
    const std::string x(1 << 20, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<CsvRow> rows;
    } cases[] = {
        {"a 1 MiB content", "h\nname," + x + "\nnext,ok\n",
         {{"name", QString(kMaxFieldBytes, 'x')}, {"next", "ok"}}},
        {"a 1 MiB quoted name", "h\n\"" + x + "\",c\n", {{QString(kMaxFieldBytes, 'x'), "c"}}},
        {"a million fields", "h\na,b" + std::string(1000000, ',') + "\nnext,ok\n", {{"a", "b"}, {"next", "ok"}}},
        {"an unclosed quote over 1 MiB", "h\nname,\"" + x + "\nnext,ok\n",
         {{"name", QString(kMaxFieldBytes, 'x')}, {"next", "ok"}}},
        {"a NUL is kept", std::string("h\nname,ab\0cd\n", 14), {{"name", QString::fromUtf8("ab\0cd", 5)}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseImport(c.bytes), c.rows) << c.what;

    // A 280 MB field in a file (sparse: NUL bytes on no disk), read without
    // holding it: the row comes back cut at the bound.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.csv";
    writeAll(dir.path() + "/big.csv", "name,content\nbig,");
    ASSERT_EQ(::truncate(path.c_str(), 280LL << 20), 0);
    auto import = CsvImport::open(path, {}, std::size_t{1} << 30);
    ASSERT_TRUE(import);
    const auto row = import->next();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->first, "big");
    EXPECT_EQ(row->second.size(), static_cast<qsizetype>(kMaxFieldBytes));
    EXPECT_FALSE(import->next());
}

namespace {

std::string utf16(const QString& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (QChar c : text) {
        const char lo = static_cast<char>(c.unicode() & 0xFF), hi = static_cast<char>(c.unicode() >> 8);
        bytes += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

} // namespace

// A spreadsheet's "Unicode 文本" is UTF-16 with a byte-order mark: read as
// text, not as garbled GB18030 rows.
TEST(Csv, Utf16WithByteOrderMarkIsRead) {
    const QString table = QStringLiteral("文件名,生成内容\r\n名片,张三 𠀀\r\nb,\"引号,逗号\"\r\n");
    for (bool little : {true, false}) {
        CsvImport import(utf16(table, little));
        std::vector<CsvRow> rows;
        while (auto row = import.next()) rows.push_back(*row);
        EXPECT_EQ(rows, (std::vector<CsvRow>{{"名片", "张三 𠀀"}, {"b", "引号,逗号"}})) << little;
        EXPECT_EQ(import.undecodableLines(), 0);
    }
    // A lone surrogate makes its line undecodable, and only that line.
    std::string broken = utf16("h\nx,1\ny,", true) + std::string("\x00\xD8", 2) + std::string("\n\0z\0,\0" "2\0", 8);
    CsvImport import(broken);
    while (import.next()) {
    }
    EXPECT_EQ(import.undecodableLines(), 1);
}

// "h", then a row whose content puts character's first `inside` bytes at the
// end of what the import checks of a line, and more after it.
std::string longLine(const std::string& character, size_t inside) {
    const size_t checked = 3 * kMaxFieldBytes + 8;
    return "h\na," + std::string(checked - 2 - inside, 'x') + character + std::string(100, 'y') + "\n";
}

// Every line the import cannot take as it stands is named by its number, and
// each row knows the line it starts on.
TEST(Csv, LinesAreNamedByNumber) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> rowLines, unclosedLines, shortLines;
        int undecodable;
    } cases[] = {
        {"plain", "h\r\na,1\r\nb,2\r\n", {2, 3}, {}, {}, 0},
        {"a quoted field over two lines", "h\na,\"x\ny\"\nb,2\n", {2, 4}, {}, {}, 0},
        {"a quote never closed, on line 3", "h\na,1\nb,\"open\nc,3\n", {2, 3, 4}, {3}, {}, 0},
        {"one field and a blank line", "h\nonly\n\nc,3\n   \nd,4\n", {4, 6}, {}, {2}, 0},
        // Windows-1252 "café," and "naïve" are not GB18030: é followed by a comma,
        // ï by a line end.
        {"Windows-1252", "h\ncaf\xE9,1\nna\xEF\nok,2\n", {2, 4}, {}, {3}, 2},
        {"GB18030 four-byte characters", text::utf8ToGb("h\n𠀀,1\n"), {2}, {}, {}, 0},
        // A line longer than the import keeps is checked as far as it keeps it;
        // a character that limit cuts is no fault of the file.
        {"GB18030, a character cut by the check", longLine(text::utf8ToGb("中"), 1), {2}, {}, {}, 0},
        {"GB18030, a four-byte character cut by the check", longLine(text::utf8ToGb("𠀀"), 2), {2}, {}, {}, 0},
        {"UTF-8, a character cut by the check", longLine("中", 2), {2}, {}, {}, 0},
        {"a bad byte early in a long line", "h\na,\xFF" + std::string(60000, 'x') + "\n", {2}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        CsvImport import(c.bytes);
        std::vector<int> lines;
        while (import.next()) lines.push_back(import.line());
        EXPECT_EQ(lines, c.rowLines) << c.name;
        EXPECT_EQ(import.unclosedQuoteLines(), c.unclosedLines) << c.name;
        EXPECT_EQ(import.shortLineNumbers(), c.shortLines) << c.name;
        EXPECT_EQ(import.undecodableLines(), c.undecodable) << c.name;
    }
    CsvImport import("h\n\xE9\xFF,1\nx\ny\n\"open\n");
    while (import.next()) {
    }
    EXPECT_EQ(importNotes(import),
              (QStringList{"有 1 行的引号没有配对（第 5 行），这些行的字段已在行尾结束，请检查表格",
                           "有 3 行少于两个字段，已跳过（第 3、4、5 行）",
                           "1 行含有无法识别的字符，可能不是 UTF-8 或 GB18030"}));
    EXPECT_EQ(lineNumbers({3, 8, 11}, 40, 2), "第 3、8 行等");
}

TEST(Csv, ExportNamesGetOneCsvExtension) {
    const std::pair<QString, QString> cases[] = {
        {"识别结果.csv", "识别结果.csv"}, {"/d/x.CSV", "/d/x.CSV"}, {"/d/x", "/d/x.csv"},
        {"/d/x.csv.txt", "/d/x.csv.txt.csv"}, {"/d.csv/x", "/d.csv/x.csv"},
    };
    for (const auto& [name, target] : cases) EXPECT_EQ(csvTarget(name), target) << name.toStdString();
}
