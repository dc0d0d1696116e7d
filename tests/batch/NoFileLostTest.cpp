// Batch outputs never replace their inputs, never each other, never leave the
// chosen folder, and a folder that fails mid-run is said once.

#include "BatchCore.h"
#include "FileCollector.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "TestSupport.h"
#include "Text.h"

#include <QDir>
#include <map>

namespace {

// The run directory with the engine libraries is set up once for the whole
// program, in BatchCoreTest.cpp.

void symbolFile(const QString& path, const QString& text) {
    // The parent folder is made first so that sources such as "sub/1.png" can be written. A failed
    // save ends only this helper, not the calling test.
    QDir().mkpath(QFileInfo(path).path());
    // The symbol is encoded from the text's GB bytes at level "Q", 600 by 600. It is always saved
    // as PNG data, so a source named "a.jpg" holds PNG bytes under a .jpg name.
    const auto bmp = qr::createQrPicture(text::toGb(text), "Q", 600, 600);
    ASSERT_TRUE(QImage::fromData(bmp.data(), static_cast<int>(bmp.size())).save(path, "png"));
}

std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> out;
    // Only the folder's top level is listed, hidden files included and subfolders left out.
    // Comparing two snapshots byte for byte shows any file that was replaced or added.
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden)) out[f] = readAll(folder + "/" + f);
    return out;
}

// Passed as a function to saveRecognisedSymbols, and called once to give the value that
// generateBatch takes.
RenderSnapshot engineOne() { return {1, false, 50}; }

} // namespace

// One parameterised case. Its name becomes the test's suffix through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P.
struct SaveCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> sources; // picture (under src/) and its text
    const char* folder;                                       // where to save, spelled as the user chose it
    // The size of outputs is also the written count expected.
    std::map<QString, QString> outputs;                       // file (under the real folder) -> text
};

class SaveSymbolsNaming : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveSymbolsNaming, EveryRowGetsItsOwnFileAndNoSourceIsReplaced) {
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    QDir().mkpath(dir.path() + "/out");
    for (const auto& [file, text] : c.sources) symbolFile(src + "/" + file, text);
    // The link to src and the out folder are made for every case, so any case's folder spelling
    // can name either one.
    ASSERT_EQ(::symlink(src.toUtf8().constData(), (dir.path() + "/link").toUtf8().constData()), 0);
    const auto before = snapshot(src);

    RecognitionRows rows;
    rows.appendPaths(collectPicturePaths({src.toStdString()}).pictures);
    std::map<std::string, QString> texts;
    for (const auto& [file, text] : c.sources) texts[(src + "/" + file).toStdString()] = text;
    // texts.at requires that the collector reports each picture under exactly the path built here,
    // src + "/" + file.
    for (int i = 0; i < rows.size(); ++i) rows.setText(i, texts.at(rows.at(i)->path));

    const BatchOutcome outcome = saveRecognisedSymbols(rows, (dir.path() + "/" + c.folder).toStdString(), engineOne,
                                                       nullptr, [](int) { return QImage(); });
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join("\n").toStdString();
    EXPECT_EQ(outcome.written, static_cast<int>(c.outputs.size()));
    // A folder spelled "out" saves into dir/out. Every other spelling ("src", "link", "./src//")
    // must land in src itself.
    const QString real = QString(c.folder).startsWith("out") ? dir.path() + "/out" : src;
    for (const auto& [file, bytes] : before) EXPECT_EQ(readAll(src + "/" + file), bytes) << "source replaced: " << file.toStdString();
    for (const auto& [file, text] : c.outputs) EXPECT_EQ(recognizeFile(real + "/" + file).text, text) << file.toStdString();
    // Beside the pictures, only the table that traces each back to its source.
    EXPECT_EQ(snapshot(real).size(), (real == src ? before.size() : 0) + c.outputs.size() + 1) << "no other file is written";
    EXPECT_EQ(outcome.mapping, real + "/映射.csv");
    std::map<QString, QString> traced; // written file -> text of its source
    // Each mapping row pairs a source path (the key into texts) with its written path. Only the
    // written file's name is compared, so every output must trace back to a source of the same
    // text.
    for (const CsvRow& row : parseImport(readAll(real + "/映射.csv").toStdString()))
        traced[QFileInfo(row.second).fileName()] = texts.at(row.first.toStdString());
    EXPECT_EQ(traced, c.outputs);
}

// In intoItsOwnFolder, a.jpg and a_qr.jpg are already taken in src. The outputs therefore become
// a_qr_2.jpg and a_qr_3.jpg, and the a_qr.jpg source becomes a_qr_qr.jpg. In sameNameInTwoFolders,
// the second 1.png is written as 1_qr.jpg because 1.jpg was already written in this run.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveSymbolsNaming,
    ::testing::Values(
        SaveCase{"intoItsOwnFolder",
                 {{"a.png", "A PNG"}, {"a.jpg", "A JPG"}, {"a_qr.jpg", "A QR"}},
                 "src",
                 {{"a_qr_2.jpg", "A JPG"}, {"a_qr_3.jpg", "A PNG"}, {"a_qr_qr.jpg", "A QR"}}},
        SaveCase{"throughALinkToItsFolder",
                 {{"a.png", "A PNG"}, {"a.jpg", "A JPG"}},
                 "link",
                 {{"a_qr.jpg", "A JPG"}, {"a_qr_2.jpg", "A PNG"}}},
        SaveCase{"spelledWithDotAndDoubleSlash",
                 {{"a.png", "A PNG"}, {"a.jpg", "A JPG"}},
                 "./src//",
                 {{"a_qr.jpg", "A JPG"}, {"a_qr_2.jpg", "A PNG"}}},
        SaveCase{"sameNameInTwoFolders",
                 {{"1.png", "TOP"}, {"sub/1.png", "SUB"}},
                 "out",
                 {{"1.jpg", "TOP"}, {"1_qr.jpg", "SUB"}}},
        SaveCase{"sameStemTwoExtensions",
                 {{"a.png", "A PNG"}, {"a.jpg", "A JPG"}},
                 "out",
                 {{"a.jpg", "A JPG"}, {"a_qr.jpg", "A PNG"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateBatch, NeverReplacesItsCsvNorWritesOutsideTheFolder) {
    QTemporaryDir dir, outside;
    const QString d = dir.path();
    QDir().mkpath(d + "/sub");
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), (d + "/link").toUtf8().constData()), 0);
    // The row named "list" would be written as list.jpg, the CSV itself. The file identity passed
    // as the last argument is what lets generateBatch refuse that row.
    const QString csv = d + "/list.jpg"; // a CSV whose name ends in .jpg
    ASSERT_TRUE(writeAll(csv, "文件名,生成内容\r\nlist,x\r\n"));
    const QByteArray csvBytes = readAll(csv);
    // The first row is refused, the second would reach outside the folder through the link, and
    // the last two are written. That gives 2 written and 2 failures, in row order.
    const std::vector<GenerationRow> rows{{"list", "would replace the CSV"}, {"link/evil", "would leave the folder"},
                                          {"sub/ok", "inside"}, {"ok", "fine"}};
    const BatchOutcome outcome =
        generateBatch(rows, d + "/./", engineOne(), QImage(), nullptr, {*files::fileId(csv.toStdString())});
    EXPECT_EQ(outcome.written, 2);
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_TRUE(outcome.failures[0].endsWith("不能替换正在读取的文件")) << outcome.failures[0].toStdString();
    EXPECT_EQ(outcome.failures[1], "第 2 行（link/evil）：文件名无效");
    EXPECT_EQ(readAll(csv), csvBytes);
    // Nothing was written through the link.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_EQ(recognizeFile(d + "/sub/ok.jpg").text, "inside");
}

TEST(GenerateBatch, AFolderRemovedMidRunIsSaidOnce) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out";
    QDir().mkpath(out);
    std::vector<GenerationRow> rows;
    for (int i = 0; i < 400; ++i) rows.push_back({QString("r%1").arg(i), QString("row %1").arg(i)});
    // The nameless row counts neither as written nor as failed, so the 400 rows alone must add up.
    rows.push_back({"", "no name: not counted"});
    const BatchOutcome outcome = generateBatch(rows, out, engineOne(), QImage(), [&](int done, int) {
        // The folder is removed once 64 rows are done. Returning true keeps the run going over the
        // rows that are left.
        if (done == 64) QDir(out).removeRecursively();
        return true;
    });
    EXPECT_GE(outcome.written, 64);
    EXPECT_EQ(outcome.written + outcome.failed(), 400);
    EXPECT_GT(outcome.unwritten, 0);
    // The rows that are left are not each reported. At most one failure line appears, and stopped
    // states the unwritten count once.
    EXPECT_LE(outcome.failures.size(), 1) << outcome.failures.join("\n").toStdString();
    EXPECT_EQ(outcome.stopped, QString("其余 %1 个文件未写入：文件或文件夹不存在").arg(outcome.unwritten));
}
