// The batch windows as a person uses them: from the keyboard alone, with every
// action answered in the window's status line or a box over the window.

#include "BatchCore.h"
#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "BatchTable.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "TestSupport.h"
#include "Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace {

// The run directory with the engine libraries is set up once for the whole
// program, in BatchCoreTest.cpp.

QString symbolFile(const QString& folder, const QString& name, const QString& text) {
    // Encodes the text after text::toGb with the "Q", 600 and 600 arguments, decodes the returned
    // bytes with QImage::fromData and saves them as PNG under folder/name. It returns the full
    // path so the tests can compare rows and mapping entries against it.
    const auto bmp = qr::createQrPicture(text::toGb(text), "Q", 600, 600);
    const QString path = folder + "/" + name;
    QImage::fromData(bmp.data(), static_cast<int>(bmp.size())).save(path, "png");
    return path;
}

// Key clicks go to the focus widget of the active window, so each keyboard test first shows its
// window and waits until it is active.
void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key pressed where the keyboard focus is.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Falls back to the window itself when nothing has the focus yet, so the key is still
    // delivered somewhere.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, key, modifiers);
}

// Tab until the control named `name` has the focus.
bool tabTo(QWidget& window, const QString& name) {
    // Thirty presses bound the search, and false lets the caller's ASSERT stop the test instead of
    // looping. The check comes before each press, so a control that already has the focus is found
    // without a key.
    for (int i = 0; i < 30; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name) return true;
        press(window, Qt::Key_Tab);
    }
    return false;
}

// Counts rows in the view's model rather than window.rows(). With the failed-only box checked,
// this is 1 while the window still holds 3 rows.
int shownRows(const QTableView* list) { return list->model()->rowCount(); }

// Each test gets fresh scripted dialogs and a main window built on them. The batch windows share
// the same dialogs, so a path queued with dialogs.answer feeds the next prompt, and every box
// shown is recorded in dialogs.messages().
class BatchWindowsKeyboard : public ::testing::Test {
protected:
    // Declared before main, so it is constructed first and its address is valid when main takes
    // it.
    ScriptedDialogs dialogs;
    MainWindow main{&dialogs};
};

} // namespace

TEST_F(BatchWindowsKeyboard, RecognizeWindowWithoutTheMouse) {
    QTemporaryDir pictures, more;
    const QString a = symbolFile(pictures.path(), "a.png", "AAA");
    const QString b = symbolFile(pictures.path(), "b.png", "第二个");
    writeAll(pictures.path() + "/notes.txt", "not a picture");
    symbolFile(more.path(), "c.png", "CCC");
    writeAll(more.path() + "/blank.png", "");
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    showActive(window);

    // One answer carries three newline-separated paths. notes.txt is refused, so two rows are
    // added and the status line counts the refused one.
    dialogs.answer(a + "\n" + b + "\n" + pictures.path() + "/notes.txt");
    press(window, Qt::Key_O, Qt::ControlModifier); // 添加文件…
    EXPECT_EQ(window.rows().size(), 2);
    EXPECT_EQ(window.statusText(), "已添加 2 个文件（1 个不是图片，未添加）");
    // The folder holds c.png and the empty blank.png. Both are added, taking the count from 2 to
    // 4.
    dialogs.answer(more.path());
    press(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); // 添加文件夹…
    EXPECT_EQ(window.countText(), "共 4 行");
    EXPECT_FALSE(window.hintVisible());

    // The first row selected from the keyboard and deleted.
    ASSERT_TRUE(tabTo(window, "超级列表框1"));
    // End then Home puts the current row on the first row, a.png, wherever the focus landed in the
    // list. Delete then removes it, leaving b.png first.
    press(window, Qt::Key_End);
    press(window, Qt::Key_Home);
    press(window, Qt::Key_Delete);
    ASSERT_EQ(window.rows().size(), 3);
    EXPECT_EQ(window.rows().at(0)->path, b.toStdString());
    EXPECT_EQ(window.countText(), "共 3 行");

    // Of the three rows left, b.png and c.png decode and the empty blank.png does not, giving 2
    // successes and 1 failure.
    ASSERT_TRUE(tabTo(window, "识别"));
    press(window, Qt::Key_Space);
    EXPECT_EQ(window.statusText(), "识别完成：2 个成功，1 个失败");
    // Space checks the box so only blank.png shows, with its path in column 1. A second Space
    // unchecks it and all 3 rows show again.
    ASSERT_TRUE(tabTo(window, "只显示失败的行"));
    press(window, Qt::Key_Space);
    ASSERT_EQ(shownRows(window.list()), 1);
    EXPECT_EQ(window.list()->model()->index(0, 1).data().toString(), more.path() + "/blank.png");
    press(window, Qt::Key_Space);
    EXPECT_EQ(shownRows(window.list()), 3);

    // The export is read back through parseImport, giving one row per list row: 3.
    dialogs.answer(pictures.path() + "/识别结果.csv");
    ASSERT_TRUE(tabTo(window, "导出表格"));
    press(window, Qt::Key_Space);
    EXPECT_EQ(parseImport(readAll(pictures.path() + "/识别结果.csv").toStdString()).size(), 3u);

    // Ctrl+W hides the window. No box may have appeared during the whole run; any that did is
    // printed with the failure.
    press(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("|").toStdString();
}

TEST_F(BatchWindowsKeyboard, PasteTakesCopiedFilesAndFolders) {
    QTemporaryDir pictures;
    symbolFile(pictures.path(), "a.png", "A");
    symbolFile(pictures.path(), "b.png", "B");
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    showActive(window);
    // The clipboard takes ownership of mime. It holds the folder (a.png and b.png) and a.png
    // again, so 3 rows result and the repeated a.png is not merged.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(pictures.path()), QUrl::fromLocalFile(pictures.path() + "/a.png")});
    QApplication::clipboard()->setMimeData(mime);
    press(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window.rows().size(), 3);
    // Plain text replaces the URLs, so the second paste adds nothing and says so in the status
    // line.
    QApplication::clipboard()->setText("no files here");
    press(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window.rows().size(), 3);
    EXPECT_EQ(window.statusText(), "剪贴板里没有文件或文件夹");
    // The same actions in the list's context menu, with their keys shown.
    QStringList menu;
    // Each entry is the action text plus its shortcut string, compared in the order the list holds
    // its actions.
    for (QAction* a : window.list()->actions()) menu << a->text() + " " + a->shortcut().toString();
    EXPECT_EQ(menu, (QStringList{"添加文件… Ctrl+O", "添加文件夹… Ctrl+Shift+O", "粘贴 Ctrl+V", "删除 Del",
                                 "关闭 Ctrl+W"}));
}

TEST_F(BatchWindowsKeyboard, GenerateWindowWithoutTheMouse) {
    QTemporaryDir dir;
    // Line 3 is too long, line 5 has no name, line 6 holds one field.
    const QByteArray csv = "文件名,生成内容\r\na,1\r\nlong," + QByteArray(2100, 'x') + "\r\nb,2\r\n,orphan\r\nonly\r\nd,4\r\n";
    writeAll(dir.path() + "/rows.csv", csv);
    BatchGenerateWindow window(dialogs, main.renderChoice());
    showActive(window);
    dialogs.answer(dir.path() + "/rows.csv");
    press(window, Qt::Key_O, Qt::ControlModifier); // 导入文件…
    ASSERT_EQ(window.rows().size(), 5u);
    EXPECT_EQ(dialogs.messages(), (QStringList{"默认跳过第一行，请注意数据不要从第一行开始",
                                               "有 1 行少于两个字段，已跳过（第 6 行）\n"
                                               "有 1 行没有文件名，生成时跳过（第 5 行）"}));
    EXPECT_EQ(window.statusText(), "已导入 5 行");
    // The open dialog must have been given this one filter string.
    EXPECT_EQ(dialogs.filters(), QStringList{"CSV 文件 (*.csv);;所有文件 (*)"});

    // Clears the recorded boxes, answers and owners so the checks below see only the generate run.
    dialogs.clear();
    QDir().mkpath(dir.path() + "/out");
    dialogs.answer(dir.path() + "/out");
    ASSERT_TRUE(tabTo(window, "生成另存"));
    // Of the five rows, a, b and d write a.jpg, b.jpg and d.jpg. The row named long fails on its
    // 2100-byte content, and the nameless row is skipped, giving the counts 3, 1 and 1.
    press(window, Qt::Key_Space);
    EXPECT_EQ(dialogs.messages(), QStringList{"生成完成：已生成 3 个文件，1 个失败，1 个没有文件名而跳过\n"
                                              "第 3 行（long）：内容过长（2,100 字节，最多 1,663 字节）"});
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files, QDir::Name), (QStringList{"a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_EQ(window.statusText(), "生成完成：已生成 3 个文件，1 个失败，1 个没有文件名而跳过");
    // With failed rows only, the list shows just long, and its column-1 tooltip carries the full
    // reason.
    ASSERT_TRUE(tabTo(window, "只显示失败的行"));
    press(window, Qt::Key_Space);
    ASSERT_EQ(shownRows(window.list()), 1);
    EXPECT_EQ(window.list()->model()->index(0, 0).data().toString(), "long");
    EXPECT_TRUE(window.list()->model()->index(0, 1).data(Qt::ToolTipRole).toString().endsWith("最多 1,663 字节）"));
    // Since the clear, both the folder prompt and the result box are recorded against 批量生成.
    EXPECT_EQ(dialogs.owners(), QStringList(2, "批量生成")); // the folder dialog and the closing box

    press(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BatchWindowsKeyboard, LabelSheetFromTheWindow) {
    QTemporaryDir dir;
    // A third column fills each row's caption; the second row's caption is 资产 2.
    writeAll(dir.path() + "/rows.csv", "文件名,生成内容,标注\r\na,https://e.com/1,资产 1\r\nb,https://e.com/2,资产 2\r\n");
    BatchGenerateWindow window(dialogs, main.renderChoice());
    showActive(window);
    dialogs.answer(dir.path() + "/rows.csv");
    press(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(window.rows().size(), 2u);
    EXPECT_EQ(window.rows()[1].caption, QStringLiteral("资产 2"));
    dialogs.clear();
    // The answer has no extension, and the checks expect the sheet at labels.pdf with both labels
    // counted in the status line.
    dialogs.answer(dir.path() + "/labels");
    press(window, Qt::Key_P, Qt::ControlModifier); // 生成标签页…
    EXPECT_TRUE(QFile::exists(dir.path() + "/labels.pdf"));
    EXPECT_EQ(window.statusText(), QStringLiteral("已保存标签页：%1（2 个标签）").arg(dir.path() + "/labels.pdf"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

TEST_F(BatchWindowsKeyboard, ImportSaysWhatItCouldNotRead) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        int rows;
        QStringList notes;
    } cases[] = {
        {"UTF-16 LE with a mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(u"h,h\r\n名,内容\r\n"), 22),
         1, {}},
        {"Windows-1252", "h,h\r\ncaf\xE9,1\r\nna\xEFve,2\r\n", 2,
         {"1 行含有无法识别的字符，可能不是 UTF-8 或 GB18030"}},
        {"an unclosed quote", "h,h\r\na,\"open\r\nb,2\r\n", 2,
         {"有 1 行的引号没有配对（第 2 行），这些行的字段已在行尾结束，请检查表格"}},
    };
    // Each case gets a new window and cleared dialogs, so its boxes and status line stand alone.
    // Every import shows the first-row notice; any notes follow, joined by newlines, in one second
    // box.
    for (const Case& c : cases) {
        BatchGenerateWindow window(dialogs, main.renderChoice());
        dialogs.clear();
        writeAll(dir.path() + "/t.csv", c.bytes);
        window.importFile(dir.path() + "/t.csv");
        EXPECT_EQ(static_cast<int>(window.rows().size()), c.rows) << c.name;
        QStringList expected{"默认跳过第一行，请注意数据不要从第一行开始"};
        if (!c.notes.isEmpty()) expected << c.notes.join("\n");
        EXPECT_EQ(dialogs.messages(), expected) << c.name;
        EXPECT_EQ(window.statusText(), QString("已导入 %1 行").arg(c.rows)) << c.name;
    }
}

TEST_F(BatchWindowsKeyboard, WindowsGrowAndLongPathsAreElided) {
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    showActive(window);
    // The window opens at exactly its minimum size.
    EXPECT_EQ(window.size(), QSize(602, 403));
    EXPECT_EQ(window.minimumSize(), QSize(602, 403));
    EXPECT_EQ(window.list()->columnWidth(0), 50); // until the first rows come
    EXPECT_EQ(window.countText(), "共 0 行");
    const QString longPath = "/virtual/" + QString(300, 'x') + "/中文名字.png";
    // The dropped path need not exist. setText gives the row a short first column, so the long
    // path in column 1 is what must fit. It is cut in the middle, and the full path stays in its
    // tooltip.
    window.addDropped(longPath);
    window.rows().setText(0, "短");
    QTableView* list = window.list();
    const int room = list->viewport()->width();
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), room);
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(list->model()->index(0, 1).data(Qt::ToolTipRole).toString(), longPath);

    // processEvents lets the layout apply the new size before geometry is read. The list takes the
    // extra height, and the buttons stay below it near the bottom edge.
    window.resize(1000, 700);
    QApplication::processEvents();
    auto* button = window.findChild<QPushButton*>("识别");
    EXPECT_GT(list->height(), 312 + 250);
    EXPECT_GE(button->geometry().top(), list->geometry().bottom());
    EXPECT_GE(button->geometry().bottom(), 700 - 20); // the buttons stay at the bottom
    EXPECT_GT(list->columnWidth(1), 700);
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());

    BatchGenerateWindow generate(dialogs, main.renderChoice());
    EXPECT_EQ(generate.size(), QSize(558, 379));
    EXPECT_EQ(generate.minimumSize(), QSize(558, 379));
}

TEST(CappedColumnWidths, BothColumnsFitTheList) {
    struct Case {
        int fitted0, fitted1, available, width0, width1;
    } cases[] = {
        {100, 200, 500, 100, 200},  // both fit: as fitted
        {100, 2000, 500, 100, 400}, // the short one keeps its width
        {2000, 120, 500, 380, 120},
        {2000, 3000, 500, 250, 250}, // both long: halves
    };
    // Traced for 500 available: 100+200 fits and stays. 100+2000 keeps 100 and gives the other
    // 400, which is 500−100. 2000+120 gives 380 and 120. 2000+3000 splits into 250 each.
    for (const Case& c : cases)
        EXPECT_EQ(cappedColumnWidths(c.fitted0, c.fitted1, c.available), std::make_pair(c.width0, c.width1))
            << c.fitted0 << " " << c.fitted1;
}

// 另存识别内容 shows progress from its worker, ends with counts, and leaves a
// table that traces every picture back to its source.
TEST_F(BatchWindowsKeyboard, SavingSymbolsShowsProgressAndEndsWithCounts) {
    QTemporaryDir pictures, out;
    // Two pictures named 01.png in different folders collide in the output. The first keeps
    // 01.jpg, the second becomes 01_qr.jpg, and 映射.csv records which source went where.
    symbolFile(pictures.path(), "01.png", "one");
    QDir().mkpath(pictures.path() + "/sub");
    symbolFile(pictures.path() + "/sub", "01.png", "other one");
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    window.addDropped(pictures.path());
    // Recognition runs first so that each row has text before the save starts.
    window.recognizeAll();
    std::vector<std::pair<int, int>> reports;
    // Every progress report is kept; the last must be 2 done of 2.
    QObject::connect(&window, &BatchRecognizeWindow::saveProgress, &window,
                     [&](int done, int total) { reports.emplace_back(done, total); });
    bool finished = false;
    QObject::connect(&window, &BatchRecognizeWindow::saveFinished, [&] { finished = true; });
    dialogs.answer(out.path());
    window.saveSymbols();
    // The progress dialog is looked up as a child of the window right after saveSymbols returns,
    // and its title must be the window's.
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "批量识别"); // not the program file's name
    // Waits up to 3000 times 10 ms, about 30 s, spinning the event loop so that saveFinished can
    // arrive.
    for (int i = 0; i < 3000 && !finished; ++i) QTest::qWait(10);
    ASSERT_TRUE(finished);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(2, 2));
    EXPECT_EQ(dialogs.messages(), QStringList{"另存完成：已写入 2 个文件\n源文件与生成文件的对应：" + out.path() + "/映射.csv"});
    EXPECT_EQ(window.statusText(), "另存完成：已写入 2 个文件");
    EXPECT_EQ(parseImport(readAll(out.path() + "/映射.csv").toStdString()),
              (std::vector<CsvRow>{{pictures.path() + "/01.png", out.path() + "/01.jpg"},
                                   {pictures.path() + "/sub/01.png", out.path() + "/01_qr.jpg"}}));
}

TEST_F(BatchWindowsKeyboard, SavingSymbolsCanBeCancelled) {
    QTemporaryDir out;
    BatchRecognizeWindow window(dialogs, main.renderChoice());
    // 400 rows under paths that need not exist, each given text. The check only asks that fewer
    // than 400 pictures were written once the cancel takes effect.
    for (int i = 0; i < 400; ++i) window.rows().append({QString("/virtual/p%1.png").arg(i)});
    for (int i = 0; i < 400; ++i) window.rows().setText(i, QString("row %1").arg(i));
    bool finished = false;
    QObject::connect(&window, &BatchRecognizeWindow::saveFinished, [&] { finished = true; });
    dialogs.answer(out.path());
    window.saveSymbols();
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    // The first push button under the progress dialog is clicked as its cancel button. Exactly one
    // box must follow, starting with the cancelled count.
    progress->findChild<QPushButton*>()->click(); // 取消
    for (int i = 0; i < 3000 && !finished; ++i) QTest::qWait(10);
    ASSERT_TRUE(finished);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("另存已取消：已写入 ")) << dialogs.messages()[0].toStdString();
    EXPECT_LT(QDir(out.path()).entryList({"*.jpg"}, QDir::Files).size(), 400);
}

TEST(SaveRecognisedSymbols, CancelStopsAfterTheCurrentRowAndMappingNeverReplaces) {
    QTemporaryDir out;
    // A file already named 映射.csv must keep its bytes, so the mapping is written to 映射_2.csv
    // instead.
    writeAll(out.path() + "/映射.csv", "the user's own file");
    RecognitionRows rows;
    for (int i = 0; i < 5; ++i) rows.append({QString("/virtual/p%1.png").arg(i)});
    for (int i = 0; i < 5; ++i) rows.setText(i, QString("row %1").arg(i));
    // The fourth callback returns done < 2, so it refuses once two rows are done. Rows 0 and 1 are
    // written, the outcome is cancelled with written 2, and the mapping holds 2 rows. The snapshot
    // is default and the image callback returns a null QImage.
    const BatchOutcome outcome = saveRecognisedSymbols(
        rows, out.path().toStdString(), [] { return RenderSnapshot{}; }, [](int done, int) { return done < 2; },
        [](int) { return QImage(); });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(readAll(out.path() + "/映射.csv"), "the user's own file");
    EXPECT_EQ(outcome.mapping, out.path() + "/映射_2.csv");
    EXPECT_EQ(parseImport(readAll(outcome.mapping).toStdString()).size(), 2u);
}

// Not a check: with QRTOOL_SCREENSHOTS=folder (and a real X screen, under
// xvfb-run with QT_QPA_PLATFORM=xcb) it writes the pictures of docs/: both
// batch windows after a run with failures.
TEST_F(BatchWindowsKeyboard, Screenshots) {
    const QString folder = qEnvironmentVariable("QRTOOL_SCREENSHOTS");
    // Without the variable the test is skipped, so ordinary runs write nothing.
    if (folder.isEmpty()) GTEST_SKIP() << "QRTOOL_SCREENSHOTS not set";
    QTemporaryDir dir;
    const QString photos = dir.path() + "/照片/2026-12 展会名片";
    QDir().mkpath(photos + "/第二批");
    const QStringList texts{"https://www.example.com/card/zhangsan", "李四 13800000000", "WIFI:S:会议室;T:WPA;P:12345678;;",
                            "https://www.example.org/product?id=1001", "王五 销售部"};
    // Names are zero-padded to two digits, 名片01.png to 名片05.png, so they sort in order.
    for (int i = 0; i < texts.size(); ++i) symbolFile(photos, QString("名片%1.png").arg(i + 1, 2, 10, QChar('0')), texts[i]);
    symbolFile(photos + "/第二批", "名片01.png", "赵六 技术支持");
    // Two pictures meant to fail: 2000 bytes of x saved as .jpg, and a plain white 300×300 PNG.
    writeAll(photos + "/第二批/模糊的照片.jpg", QByteArray(2000, 'x'));
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(photos + "/第二批/没有二维码.png");

    BatchRecognizeWindow recognize(dialogs, main.renderChoice());
    recognize.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recognize));
    recognize.addDropped(photos);
    recognize.recognizeAll();
    // A short wait lets the window repaint after the run before grab() copies it.
    QTest::qWait(200);
    recognize.grab().save(folder + "/batch-recognize.png");

    BatchGenerateWindow generate(dialogs, main.renderChoice());
    generate.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&generate));
    // The table holds a too-long content, an empty content and a quoted content with a comma, so
    // the generate window also shows failed rows when grabbed.
    const QByteArray csv = "文件名,生成内容\r\n张三,https://www.example.com/card/zhangsan\r\n李四,李四 13800000000\r\n"
                           "产品说明," + QByteArray(2100, 'a') + "\r\n王五,王五 销售部\r\n空白,\r\n赵六,\"赵六, 技术支持\"\r\n";
    writeAll(dir.path() + "/名片.csv", csv);
    generate.importFile(dir.path() + "/名片.csv");
    QDir().mkpath(dir.path() + "/out");
    dialogs.answer(dir.path() + "/out");
    generate.generateAll();
    QTest::qWait(200);
    generate.grab().save(folder + "/batch-generate.png");
}
