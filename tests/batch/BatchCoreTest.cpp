/*
 * Tests the batch features: the helpers targetInFolder, fittedColumnWidth and generateBatch; the
 * batch recognition and generation windows, driven through ScriptedDialogs beside a MainWindow;
 * and the qrtool binary's headless batch-generate and batch-recognize commands. A global
 * environment points the run directory at a temporary folder before any test runs. Helpers create
 * readable symbol pictures, list folders and pump the event loop while background saving runs.
 * Outcomes are checked through written files, BatchOutcome counts and failure texts, dialog
 * messages and owners, and process exit codes and output streams.
 */
#include "BatchCore.h"
#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "BatchTable.h"
#include "EncoderError.h"
#include "ImageFiles.h"
#include "MainWindow.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestSupport.h"
#include "Text.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QThread>
#include <sys/stat.h>
#include <thread>

namespace {

// Registered once for the whole binary, it runs before the first test: it sets the run directory
// to a fresh temporary folder, calls dropVendorLibraries, and keeps the folder alive as long as
// the environment.
struct Environment : ::testing::Environment {
    void SetUp() override {
        dir = std::make_unique<QTemporaryDir>();
        files::setRunDirectoryForTests(dir->path().toStdString());
        dropVendorLibraries();
    }
    std::unique_ptr<QTemporaryDir> dir;
};
// GoogleTest takes ownership of the environment; the pointer exists so registration happens during
// static initialisation.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

QString symbolFile(const QString& folder, const QString& name, const QString& text) {
    const auto bmp = qr::createQrPicture(text::toGb(text), "Q", 600, 600);
    const QString path = folder + "/" + name;
    QImage::fromData(bmp.data(), static_cast<int>(bmp.size())).save(path, "png");
    return path;
}

CsvRow pairOf(const RecognitionRow& row) { return {row.text, QString::fromStdString(row.path)}; }

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// Runs ms / 10 rounds of event processing and a 10 ms sleep, so 100 gives ten rounds and anything
// under 10 gives none; signals queued by worker threads are delivered this way.
void processEventsFor(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

} // namespace

TEST(TargetInFolder, NamesNeverLeaveTheFolder) {
    // An empty target means the name is refused: parent steps that climb out, absolute paths and
    // the empty name; ..x.jpg is an ordinary file name, and sub/a.jpg stays inside.
    struct { const char* name; QString target; } cases[] = {
        {"a.jpg", "/out/a.jpg"}, {"sub/a.jpg", "/out/sub/a.jpg"}, {"../x.jpg", ""}, {"a/../../x.jpg", ""},
        {"/etc/x.jpg", ""},      {"..x.jpg", "/out/..x.jpg"},      {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(targetInFolder("/out", c.name), c.target) << c.name;
}

TEST(FittedColumnWidth, SixPixelsPerByte) {
    const QStringList texts{"abc", "中文字"}; // 3 bytes, 6 bytes
    // The width is 6 per GB18030 byte of the longest of header and texts, plus 12: 识别文本 is 8
    // bytes, more than 3 and 6, so 6 × 8 + 12 = 60; with header t and only the first text, its 3
    // bytes give 30.
    EXPECT_EQ(fittedColumnWidth("识别文本", [&](int i) { return texts[i]; }, 2), 6 * 8 + 12);
    EXPECT_EQ(fittedColumnWidth("t", [&](int i) { return texts[i]; }, 1), 6 * 3 + 12);
}

TEST(GenerateBatch, ParallelOutputEqualsOneAfterTheOther) {
    QTemporaryDir out;
    std::vector<GenerationRow> rows;
    // 150 named rows, followed by a second n3 and a row without a name.
    for (int i = 0; i < 150; ++i) rows.push_back({QString("n%1").arg(i), QString("内容 %1 content").arg(i)});
    rows.push_back({"n3", "the later n3 wins"});
    rows.push_back({"", "no name: skipped"});
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const RenderSnapshot choice{2, true, 60};
    const BatchOutcome outcome = generateBatch(rows, out.path(), choice, logo, nullptr);
    // 151 writes means every named row, with the second n3 overwriting the first; the nameless row
    // is skipped without a failure, so the folder holds 150 files.
    EXPECT_EQ(outcome.written, 151);
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_EQ(filesIn(out.path()).size(), 150);
    for (int i : {0, 3, 77, 149}) {
        // For n3 the expected bytes come from its later content, rows[150]; each reference is
        // rendered alone by renderForSave with 2, a 60×60 copy of the logo and 60, the snapshot's
        // values, so parallel output must match byte for byte.
        const GenerationRow& row = i == 3 ? rows[150] : rows[static_cast<size_t>(i)];
        const QByteArray sequential = renderForSave(qr::createQrPicture(text::toGb(row.content), "Q", 600, 600), 2,
                                                    logo.scaled(60, 60), 60);
        EXPECT_EQ(readAll(out.path() + "/" + rows[static_cast<size_t>(i)].name + ".jpg"), sequential) << i;
    }
    EXPECT_EQ(recognizeFile(out.path() + "/n3.jpg").text, "the later n3 wins");
    QImageReader reader(out.path() + "/n0.jpg");
    // Saved pictures are expected to be 500 by 500.
    EXPECT_EQ(reader.size(), QSize(500, 500));
}

TEST(GenerateBatch, NamesThatLeaveTheFolderOrCannotBeWrittenFail) {
    QTemporaryDir out;
    QDir(out.path()).mkdir("sub");
    const std::vector<GenerationRow> rows{{"ok", "1"},        {"../escape", "2"}, {"/tmp/abs", "3"},
                                          {"sub/inner", "4"}, {"missing/x", "5"}, {QString("nul") + QChar(0), "6"}};
    // ok and sub/inner are written; ../escape and /tmp/abs leave the folder, missing/x has no
    // parent folder, and the name ending in a NUL cannot be written, giving 4 failures.
    const BatchOutcome outcome = generateBatch(rows, out.path(), {}, QImage(), nullptr);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.failures.size(), 4);
    EXPECT_TRUE(QFile::exists(out.path() + "/sub/inner.jpg"));
    EXPECT_FALSE(QFile::exists(out.path() + "/../escape.jpg"));
}

// A content the encoder refuses fails its row only: no report box, the row
// named by its line, its name and the reason in numbers; every other row is
// written.
TEST(GenerateBatch, EncoderRefusalsFailTheirRowOnly) {
    QTemporaryDir out;
    std::vector<std::string> reports;
    // The sink collects any report the encoder raises; refusals must become row failures without
    // producing one.
    qr::setReportSink([&](const std::string&, const std::string& text) { reports.push_back(text); });
    std::vector<GenerationRow> rows;
    for (int i = 0; i < 100; ++i) rows.push_back({QString("r%1").arg(i, 3, 10, QChar('0')), "x", i + 2});
    rows[20].content = QString(2100, 'a');
    rows[50].content = "";
    rows[70].content = "   ";
    rows[80].content = QString(4000, '7'); // alphanumeric mode: 11 bits a pair of characters
    const BatchOutcome outcome = generateBatch(rows, out.path(), {}, QImage(), nullptr);
    qr::setReportSink(nullptr);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(outcome.written, 96);
    // Four refusals: too long, empty, spaces only, and the all-digit content that is also too
    // long; the byte counts and limits are printed with thousands separators.
    EXPECT_EQ(outcome.refused, 4);
    EXPECT_EQ(outcome.failures, (QStringList{"第 22 行（r020）：内容过长（2,100 字节，最多 1,663 字节）",
                                             "第 52 行（r050）：内容为空", "第 72 行（r070）：内容只有空格",
                                             "第 82 行（r080）：内容过长（4,000 字节，最多 2,418 字节）"}));
    EXPECT_EQ(outcome.failedRows, (std::vector<int>{20, 50, 70, 80}));
    EXPECT_EQ(filesIn(out.path()).size(), 96);
    EXPECT_TRUE(QFile::exists(out.path() + "/r099.jpg"));
}

TEST(GenerateBatch, CancelKeepsWhatWasWritten) {
    QTemporaryDir out;
    std::vector<GenerationRow> rows(300, GenerationRow{"", "c"});
    for (int i = 0; i < 300; ++i) rows[static_cast<size_t>(i)].name = QString("c%1").arg(i);
    int calls = 0;
    // The progress callback returns true on its first call and false on its second, so the run
    // stops part way; the files on disk must match written exactly.
    const BatchOutcome outcome = generateBatch(rows, out.path(), {}, QImage(), [&](int, int) { return ++calls < 2; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_GT(outcome.written, 0);
    EXPECT_LT(outcome.written, 300);
    EXPECT_EQ(filesIn(out.path()).size(), outcome.written);
}

// Each test gets a fresh MainWindow wired to the scripted dialogs, and the batch windows are given
// its renderChoice.
class BatchWindows : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    MainWindow main{&dialogs};
};

TEST_F(BatchWindows, RecognizeWindowFlow) {
    QTemporaryDir pictures;
    symbolFile(pictures.path(), "a.png", "AAA");
    symbolFile(pictures.path(), "b.png", "第二个");
    // An empty file stands for a picture that cannot be read.
    writeAll(pictures.path() + "/blank.png", "");
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    EXPECT_EQ(window.size(), QSize(602, 403));
    EXPECT_TRUE(window.hintVisible());
    // notes.txt does not exist, so this drop adds no row but still hides the hint.
    window.addDropped(pictures.path() + "/notes.txt");
    EXPECT_FALSE(window.hintVisible()); // hidden by every drop, also one that adds no row
    EXPECT_EQ(window.rows().size(), 0);
    // The dropped text lists the folder and a.png separated by CRLF; the folder's three pictures
    // plus a.png again make four rows.
    window.addDropped(pictures.path() + "\r\n" + pictures.path() + "/a.png\r\n");
    ASSERT_EQ(window.rows().size(), 4);
    // Row 3 already has text, and after two recognizeAll calls it is expected to still read kept
    // while the other rows are filled.
    window.rows().setText(3, "kept");
    window.recognizeAll();
    window.recognizeAll();
    const auto rows = window.rows().all();
    EXPECT_EQ(pairOf(rows[0]), CsvRow("AAA", pictures.path() + "/a.png"));
    EXPECT_EQ(pairOf(rows[1]), CsvRow("第二个", pictures.path() + "/b.png"));
    EXPECT_EQ(rows[2].text, "无法读取此格式文件。");
    EXPECT_EQ(rows[3].text, "kept");
    size_t longest = 0;
    for (const RecognitionRow& r : rows) longest = std::max(longest, text::utf8ToGb(r.path).size());
    // The path column follows the fittedColumnWidth rule: 6 per GB byte of the longest path, plus
    // 12.
    EXPECT_EQ(window.list()->columnWidth(1), 6 * static_cast<int>(longest) + 12);

    // Export: a name that ends in ".csv" keeps it; the dialog offers CSV files first.
    dialogs.answer(pictures.path() + "/list.csv");
    window.findChild<QPushButton*>("导出表格")->click();
    std::vector<CsvRow> pairs;
    for (const RecognitionRow& r : rows) pairs.push_back(pairOf(r));
    EXPECT_EQ(parseImport(readAll(pictures.path() + "/list.csv").toStdString()), pairs);
    EXPECT_FALSE(QFile::exists(pictures.path() + "/list.csv.csv"));
    // The filter string passed to the last file dialog must offer CSV files first.
    EXPECT_EQ(dialogs.filters().last(), "CSV 文件 (*.csv);;所有文件 (*)");
    EXPECT_EQ(window.statusText(), "已导出：" + pictures.path() + "/list.csv");
    // No answer is queued, so the dialog returns nothing and the window asks for a file name.
    window.exportCsv(); // cancelled
    EXPECT_EQ(dialogs.messages(), QStringList{"请输入文件名"});
    // Boxes and dialogs belong to the window that asked.
    EXPECT_EQ(dialogs.owners(), QStringList(3, "批量识别"));

    // Clearing empties the table and shows the hint again.
    window.clearList();
    EXPECT_EQ(window.rows().size(), 0);
    EXPECT_TRUE(window.hintVisible());
}

TEST_F(BatchWindows, SavingSymbolsNeverReplacesAPictureOfTheList) {
    QTemporaryDir pictures;
    // symbolFile writes PNG data under both names, so a.jpg is a PNG file with a jpg name.
    const QString a = symbolFile(pictures.path(), "a.png", "TEXT A");
    const QString aJpg = symbolFile(pictures.path(), "a.jpg", "TEXT A JPG");
    writeAll(pictures.path() + "/junk.png", "junk");
    const QByteArray originalA = readAll(a), originalAJpg = readAll(aJpg);
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    window.addDropped(pictures.path());
    window.recognizeAll();
    // A row for a file outside the folder, whose text is then set by hand.
    window.rows().append({"/elsewhere/msg.png"});
    window.rows().setText(3, "文件未找到！"); // other messages are saved as symbols

    dialogs.answer(pictures.path());
    // Saving runs in the background, so the immediate second call must be refused with a message
    // rather than start another save.
    window.saveSymbols();
    window.saveSymbols(); // a second press while the first runs is refused
    EXPECT_EQ(dialogs.messages(), QStringList{"正在另存识别内容，请等完成后再试"});
    // Files are checked only after the worker has ended and the event rounds have delivered what
    // it queued.
    window.waitForSave();
    processEventsFor(100);
    // The list's own pictures must keep their bytes.
    EXPECT_EQ(readAll(a), originalA);
    EXPECT_EQ(readAll(aJpg), originalAJpg);
    // a.jpg is a row: its own symbol goes to a_qr.jpg, and a.png's, whose name
    // a.jpg is a picture of the list and a_qr.jpg taken in this run, to a_qr_2.jpg.
    EXPECT_EQ(recognizeFile(pictures.path() + "/a_qr.jpg").text, "TEXT A JPG");
    EXPECT_EQ(recognizeFile(pictures.path() + "/a_qr_2.jpg").text, "TEXT A");
    EXPECT_EQ(recognizeFile(pictures.path() + "/msg.jpg").text, "文件未找到！");
    EXPECT_FALSE(QFile::exists(pictures.path() + "/junk.jpg")); // its text is a skipped message
    // Symbols made from recognised text are also 500 by 500.
    EXPECT_EQ(QImageReader(pictures.path() + "/msg.jpg").size(), QSize(500, 500));
}

TEST_F(BatchWindows, SaveAskedBeforeRecognitionOrWithoutAFolder) {
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    window.rows().append({"/virtual/a.png"});
    window.saveSymbols(); // nothing recognised yet: said, no dialog
    EXPECT_EQ(dialogs.messages(), QStringList{"还没有识别内容，请先按“识别”"});
    EXPECT_TRUE(dialogs.dialogsShown().isEmpty());
    window.rows().setText(0, "text");
    // No folder answer is queued, so the folder dialog is shown and comes back empty.
    window.saveSymbols();
    EXPECT_EQ(dialogs.messages().last(), "请选择保存路径");
    EXPECT_EQ(dialogs.dialogsShown(), QStringList{"folder:选择另存的目录"});
}

// The worker reads rows and the main window's choices while the user changes
// them; run under ThreadSanitizer this must report no race.
TEST_F(BatchWindows, SavingWhileTheUserChangesTheEngineAndClearsTheList) {
    QTemporaryDir pictures, out;
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    // 40 rows with text on virtual paths, which need no real picture to be saved as symbols.
    for (int i = 0; i < 40; ++i) window.rows().append({QString("/virtual/p%1.png").arg(i)});
    for (int i = 0; i < 40; ++i) window.rows().setText(i, QString("row %1").arg(i));
    dialogs.answer(out.path());
    window.saveSymbols();
    for (int i = 0; i < 20; ++i) {
        // Alternates 单选框1 and 单选框2 and toggles 选择框1 while the save runs, so the worker reads the
        // main window's choices as they change.
        main.findChild<QRadioButton*>(i % 2 ? "单选框1" : "单选框2")->click();
        main.findChild<QCheckBox*>("选择框1")->click();
        QApplication::processEvents();
        QThread::msleep(2);
    }
    // The list is cleared during the save; the save must still end, and no more than the 40 rows'
    // files may appear.
    window.clearList();
    window.waitForSave();
    processEventsFor(50);
    EXPECT_FALSE(window.saving());
    EXPECT_LE(QDir(out.path()).entryList({"*.jpg"}, QDir::Files).size(), 40);
}

TEST_F(BatchWindows, GenerateWindowFlow) {
    QTemporaryDir dir;
    BatchGenerateWindow window(dialogs, main.renderChoice());
    EXPECT_EQ(window.size(), QSize(558, 379));
    // The name has no .csv; the template is expected at 模板.csv.
    dialogs.answer(dir.path() + "/模板");
    window.exportTemplate();
    const QString templ = dir.path() + "/模板.csv";
    ASSERT_TRUE(QFile::exists(templ));
    dialogs.answer(templ);
    // Importing the exported template gives its two sample rows.
    window.chooseAndImport();
    ASSERT_EQ(window.rows().size(), 2u);
    EXPECT_EQ(window.rows()[0].name, "示例一");
    window.importFile(dir.path() + "/missing.csv"); // still shows the message, adds nothing
    // A read-only file imports.
    writeAll(dir.path() + "/ro.csv", "h\r\nro,read only\r\n");
    ::chmod((dir.path() + "/ro.csv").toUtf8().constData(), 0444);
    window.importFile(dir.path() + "/ro.csv");
    ASSERT_EQ(window.rows().size(), 3u);
    // Each of the three imports, the missing file included, shows the first-line warning once.
    EXPECT_EQ(dialogs.messages(), QStringList(3, "默认跳过第一行，请注意数据不要从第一行开始"));
    // The content column is 6 per character of row 1's content, plus 12.
    EXPECT_EQ(window.list()->columnWidth(1), 6 * static_cast<int>(window.rows()[1].content.size()) + 12);
    EXPECT_EQ(window.countText(), "共 3 行");
    // The status counts only the last import's one row, while the count line shows all three.
    EXPECT_EQ(window.statusText(), "已导入 1 行");

    dialogs.clear();
    dialogs.answer(dir.path() + "/out");
    QDir().mkpath(dir.path() + "/out");
    window.generateAll();
    EXPECT_EQ(dialogs.messages(), QStringList{"生成完成：已生成 3 个文件"});
    // Files are listed sorted by name, and each row's name becomes its .jpg.
    EXPECT_EQ(filesIn(dir.path() + "/out"), (QStringList{"ro.jpg", "示例一.jpg", "示例二.jpg"}));
    EXPECT_EQ(recognizeFile(dir.path() + "/out/ro.jpg").text, "read only");

    dialogs.clear();
    window.generateAll(); // no folder
    window.chooseAndImport(); // no file
    window.exportTemplate(); // no name
    EXPECT_EQ(dialogs.messages(), (QStringList{"请选择保存路径", "请选择文件", "请输入文件名"}));
    window.clearList();
    EXPECT_TRUE(window.rows().empty());
}

TEST_F(BatchWindows, MenuItemsOpenTheWindows) {
    // Both windows are opened from the main window and must be visible top-level windows with
    // these titles.
    main.openBatchRecognize();
    main.openBatchGenerate();
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) titles << w->windowTitle();
    EXPECT_TRUE(titles.contains("批量识别"));
    EXPECT_TRUE(titles.contains("批量生成"));
}

TEST(BatchCommands, GenerateAndRecognizeHeadless) {
    QTemporaryDir dir;
    // The CSV is GB18030; its last row's name ../bad leaves the output folder.
    writeAll(dir.path() + "/rows.csv", QByteArray::fromStdString(text::utf8ToGb("文件名,生成内容\r\n一,内容一\r\n二,内容二\r\n../bad,x\r\n")));
    QProcess p;
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-generate", dir.path() + "/rows.csv", dir.path() + "/out"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1); // one row failed
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("../bad"));
    EXPECT_EQ(filesIn(dir.path() + "/out"), (QStringList{"一.jpg", "二.jpg"}));

    // Standard output gives the text, a tab and the path for each picture, one per line.
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-recognize", dir.path() + "/out"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "内容一\t" + dir.path() + "/out/一.jpg\n内容二\t" + dir.path() + "/out/二.jpg\n");

    writeAll(dir.path() + "/out/empty.png", "");
    // empty.png cannot be read, so the status is 1, yet the CSV still holds a row for each of the
    // three files.
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-recognize", dir.path() + "/out", "--csv", dir.path() + "/r.csv"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(parseImport(readAll(dir.path() + "/r.csv").toStdString()).size(), 3u);

    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-generate", dir.path() + "/rows.csv"});
    p.waitForFinished(60000);
    // Status 2 is expected both when the output folder argument is missing and when --engine is 3.
    EXPECT_EQ(p.exitCode(), 2);
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-generate", dir.path() + "/rows.csv", dir.path() + "/o2", "--engine", "3"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 2);
}

// Headless, rows the encoder refuses are named by line on standard error, the
// other rows are all written and the status is 1.
TEST(BatchCommands, RefusedRowsAreNamedAndTheRunGoesOn) {
    QTemporaryDir dir;
    const QByteArray csv = "文件名,生成内容\r\na,1\r\nlong," + QByteArray(2100, 'x') + "\r\nb,2\r\nempty,\r\nc,\"3\r\nthree\"\r\nd,4\r\n";
    writeAll(dir.path() + "/rows.csv", csv);
    QProcess p;
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-generate", dir.path() + "/rows.csv", dir.path() + "/out"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("第 3 行（long）：内容过长（2,100 字节，最多 1,663 字节）")) << err.toStdString();
    EXPECT_TRUE(err.contains("第 5 行（empty）：内容为空")) << err.toStdString();
    // No report text containing 异常来源 may reach standard error.
    EXPECT_FALSE(err.contains("异常来源")) << err.toStdString();
    EXPECT_EQ(filesIn(dir.path() + "/out"), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(recognizeFile(dir.path() + "/out/d.jpg").text, "4");

    // The same for the texts of recognised pictures saved as symbols.
    QDir().mkpath(dir.path() + "/pics");
    symbolFile(dir.path() + "/pics", "1.png", "good");
    // 1700 bytes are encoded at level L so the picture reads back, while saving that text again as
    // a symbol must be refused.
    const auto big = qr::createQrPicture(std::string(1700, 'y'), "L", 900, 900); // too long for level Q
    QImage::fromData(big.data(), static_cast<int>(big.size())).save(dir.path() + "/pics/2.png", "png");
    symbolFile(dir.path() + "/pics", "3.png", "also good");
    p.start(QRTOOL_BINARY_DIR "/qrtool", {"batch-recognize", dir.path() + "/pics", "--save-symbols", dir.path() + "/sym"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err2 = QString::fromUtf8(p.readAllStandardError());
    // Recognised pictures are numbered as rows in folder order, so 2.png is row 2.
    EXPECT_TRUE(err2.contains("第 2 行（2.png）：内容过长（1,700 字节，最多 1,663 字节）")) << err2.toStdString();
    // Only rows that could be encoded get a symbol, and 映射.csv pairs each source picture with its
    // symbol file.
    EXPECT_EQ(filesIn(dir.path() + "/sym"), (QStringList{"1.jpg", "3.jpg", "映射.csv"}));
    EXPECT_EQ(parseImport(readAll(dir.path() + "/sym/映射.csv").toStdString()),
              (std::vector<CsvRow>{{dir.path() + "/pics/1.png", dir.path() + "/sym/1.jpg"},
                                   {dir.path() + "/pics/3.png", dir.path() + "/sym/3.jpg"}}));
}

TEST(BatchWindowsLifetime, ClosingTheMainWindowWhileSavingIsSafe) {
    ScriptedDialogs dialogs;
    QTemporaryDir out;
    auto main = std::make_unique<MainWindow>(&dialogs);
    main->openBatchRecognize();
    // The batch window is a child of the main window, so destroying the main window destroys it
    // too.
    auto* window = main->findChild<BatchRecognizeWindow*>();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 30; ++i) window->rows().append({QString("/virtual/q%1.png").arg(i)});
    for (int i = 0; i < 30; ++i) window->rows().setText(i, QString("row %1").arg(i));
    dialogs.answer(out.path());
    window->saveSymbols();
    main.reset(); // the worker is ended before the window's choices go
    // Passing means the reset returned without a crash or hang.
    SUCCEED();
}
