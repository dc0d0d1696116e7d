#include "MainWindowFixture.h"

#include "QrEncoder.h"
#include "ImageFiles.h"
#include "SettingsWindow.h"
#include "Text.h"

#include <QApplication>
#include <sys/stat.h>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QAccessible>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

TEST_F(MainWindowTest, LayoutFollowsTheControlTable) {
    struct Row {
        const char* name;
        QString caption;
        QRect place;
    } rows[] = {
        {"画板1", "", {13, 13, 400, 400}},
        {"标签2", "二维码内容", {168, 419, 80, 24}},
        {"编辑框1", "", {166, 443, 242, 65}},
        {"选择框2", "自动保存默认位置", {296, 418, 120, 24}},
        {"按钮3", "识别", {166, 516, 50, 24}},
        {"按钮5", "截图识别", {227, 516, 56, 24}},
        {"按钮2", "生成", {295, 516, 50, 24}},
        {"按钮4", "保存", {359, 516, 50, 24}},
        {"分组框2", "", {168, 542, 240, 36}},
        {"单选框1", "生成引擎1", {31, 9, 80, 24}},
        {"单选框2", "生成引擎2", {135, 9, 81, 24}},
        {"分组框1", "", {14, 428, 128, 150}},
        {"选择框1", "生成logo二维码", {13, 20, 104, 24}},
        {"滑块条1", "", {1, 50, 120, 35}},
        {"标签1", "大小调节", {37, 85, 56, 24}},
        {"按钮1", "上传logo文件", {15, 114, 100, 24}},
        {"内容类型行", "", {14, 584, 407, 24}}, // below every control: what the content is, hidden for plain text
        {"状态行", "", {14, 610, 407, 34}}, // below that: what the last action did, and why not
    };
    for (const Row& r : rows) {
        QWidget* w = control<QWidget>(r.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), r.place) << r.name;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(b->text(), r.caption) << r.name;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(l->text(), r.caption) << r.name;
        }
    }
    EXPECT_EQ(window->width(), 435);
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) {
        menus << a->text();
        // A mnemonic's "&" is not shown.
        for (QAction* item : a->menu()->actions()) menus << (item->isSeparator() ? "-" : item->text().remove('&'));
    }
    EXPECT_EQ(menus, (QStringList{"高级",
                                  "识别二维码",
                                  "批量识别",
                                  "-",
                                  "生成二维码",
                                  "更多生成选项…",
                                  "批量生成",
                                  "-",
                                  "复制二维码",
                                  "识别剪贴板图片",
                                  "摄像头识别",
                                  "-",
                                  "生成",
                                  "保存",
                                  "-",
                                  "历史记录",
                                  "生成特殊内容…",
                                  "设置",
                                  "上传logo",
                                  "默认保存位置",
                                  "保存历史记录",
                                  "语言"}));
    EXPECT_EQ(control<QSlider>("滑块条1")->minimum(), 40);
    EXPECT_EQ(control<QSlider>("滑块条1")->maximum(), 100);
}

TEST_F(MainWindowTest, FirstStartAppliesTheDefaults) {
    EXPECT_TRUE(control<QRadioButton>("单选框1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("选择框1")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("选择框2")->isChecked());
    EXPECT_EQ(control<QSlider>("滑块条1")->value(), 50);
    EXPECT_EQ(SettingsStore::read("logo地址"), "空");
}

TEST_F(MainWindowTest, Engine1DrawsOverhangingTheCanvas) {
    window->setContent("HELLO WORLD");
    click("按钮2");
    // 600-pixel picture, 48-pixel margin, drawn 410 wide from -5: the symbol starts near 28.
    EXPECT_EQ(pixel(20, 20), kWhite);
    EXPECT_EQ(pixel(32, 32), kBlack);
    EXPECT_EQ(pixel(380, 380), kWhite);
    EXPECT_EQ(canvasText(), "HELLO WORLD");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MainWindowTest, Engine2DrawsInsideAWhiteBorder) {
    click("单选框2");
    window->setContent("引擎二 ENGINE 2");
    click("按钮2");
    EXPECT_EQ(pixel(14, 14), kWhite);
    EXPECT_EQ(pixel(16, 16), kBlack); // the finder's corner at (15, 15)
    EXPECT_EQ(pixel(384, 16), kBlack);
    EXPECT_EQ(pixel(386, 16), kWhite);
    EXPECT_EQ(canvasText(), "引擎二 ENGINE 2");
    EXPECT_FALSE(QFile::exists(run.file("二维码图片.bmp")));
}

TEST_F(MainWindowTest, LogoSquareAndPreview) {
    SettingsStore::write("logo地址", logoFile());
    click("选择框1");
    window->setContent("HELLO WORLD");
    click("按钮2");
    EXPECT_EQ(pixel(175, 175), kRed);
    EXPECT_EQ(pixel(224, 224), kRed);
    EXPECT_NE(pixel(174, 174), kRed);
    EXPECT_NE(pixel(225, 225), kRed);
    EXPECT_EQ(canvasText(), "HELLO WORLD"); // level Q carries a 50-pixel logo

    // Moving the slider draws the symbol again with the logo at its new side
    // (before: the logo alone on grey, and 保存 wrote a picture without a symbol).
    control<QSlider>("滑块条1")->setValue(41);
    EXPECT_EQ(SettingsStore::read("logo大小"), "41");
    EXPECT_EQ(pixel(10, 10), kWhite);
    EXPECT_EQ(pixel(179, 179), kRed); // trunc(200 - 20.5) = 179
    EXPECT_NE(pixel(178, 178), kRed);
    EXPECT_EQ(pixel(219, 219), kRed);
    EXPECT_NE(pixel(220, 220), kRed);
    EXPECT_EQ(canvasText(), "HELLO WORLD");
    EXPECT_EQ(window->statusText(), ""); // nothing blamed on the logo
    dialogs.answer(run.file("after-slider.png"));
    click("按钮4");
    EXPECT_EQ(recognizeFile(run.file("after-slider.png")).text, "HELLO WORLD"); // what the canvas shows is saved

    // With the logo off, the slider changes the setting and nothing else.
    click("选择框1");
    const QImage before = window->canvas().copy();
    control<QSlider>("滑块条1")->setValue(70);
    EXPECT_EQ(SettingsStore::read("logo大小"), "70");
    EXPECT_EQ(window->canvas(), before);
}

// Before any symbol the slider shows the logo alone on grey; such a canvas is
// never saved, by the dialog or automatically, nor copied: the status line says why.
TEST_F(MainWindowTest, ACanvasWithoutASymbolIsNeverSaved) {
    SettingsStore::write("logo地址", logoFile());
    click("选择框1");
    control<QSlider>("滑块条1")->setValue(60);
    EXPECT_EQ(pixel(10, 10), kGrey);
    EXPECT_EQ(pixel(200, 200), kRed);
    EXPECT_FALSE(window->canvasHoldsSymbol());
    dialogs.answer(run.file("logo-only.jpg"));
    click("按钮4");
    EXPECT_FALSE(QFile::exists(run.file("logo-only.jpg")));
    EXPECT_TRUE(dialogs.dialogsShown().isEmpty()); // not even asked for a name
    EXPECT_TRUE(window->statusText().contains("还没有二维码")) << window->statusText().toStdString();
    window->copySymbol();
    EXPECT_TRUE(window->statusText().contains("没有复制")) << window->statusText().toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MainWindowTest, LogosThatDoNotLoadAreSkippedWithoutABox) {
    QDir(run.path()).mkdir("folder.png");
    writeAll(run.file("text.png"), "not a picture");
    // A PNG that claims 20,000 x 20,000 pixels.
    QImage small(8, 8, QImage::Format_Mono);
    small.fill(0);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    small.save(&b, "png");
    png.replace(16, 8, QByteArray::fromHex("00004e2000004e20"));
    writeAll(run.file("huge.png"), png);
    ASSERT_EQ(::mkfifo(run.file("pipe.png").toUtf8().constData(), 0644), 0); // never waited on
    click("选择框1");
    window->setContent("LOGO");
    for (const QString& logo : {run.file("folder.png"), run.file("text.png"), run.file("missing.png"), run.file("huge.png"),
                                run.file("pipe.png"), QStringLiteral("/dev/zero"), QStringLiteral("空")}) {
        SettingsStore::write("logo地址", logo);
        window->canvas().fill(Qt::blue);
        click("按钮2");
        EXPECT_EQ(canvasText(), "LOGO") << logo.toStdString();
        // No box, but the status line says the logo was not drawn.
        EXPECT_TRUE(window->statusText().startsWith("未画logo")) << window->statusText().toStdString();
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MainWindowTest, EmptyContentIsRefusedAndNothingIsSaved) {
    const QString out = run.file("out");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "card");
    click("选择框2");
    window->canvas().fill(Qt::blue);
    click("按钮2");
    EXPECT_EQ(dialogs.messages(), QStringList{"请输入要生成的内容"});
    EXPECT_EQ(pixel(100, 100), 0x0000FF); // the canvas keeps what it showed
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(MainWindowTest, BlankContentShowsTheEncoderReportAndTheProgramGoesOn) {
    window->setContent("   ");
    click("按钮2");
    EXPECT_EQ(dialogs.errorTitles(), QStringList{"程序运行异常提示"});
    EXPECT_EQ(dialogs.messages(), QStringList{"异常来源：[二维码模块]\r\n方法名称：编码()\r\n异常信息：没有编码内容"});
    EXPECT_TRUE(window->statusText().startsWith("未能生成：内容只有空白字符")) << window->statusText().toStdString();
    window->setContent("STILL HERE");
    click("按钮2");
    EXPECT_EQ(canvasText(), "STILL HERE");
}

// A text too long for engine 1: the report box as it always was, and then the
// status line says why in numbers; the canvas keeps the symbol it had.
TEST_F(MainWindowTest, AnOverLongTextIsExplainedInTheStatusLine) {
    window->setContent("BEFORE");
    click("按钮2");
    struct Case {
        QString text;
        const char* line;
    } cases[] = {
        {QString(1126, QChar(0x4E2D)), "内容过长：3,378 字节，生成引擎1 Q 级最多 1,663 字节。画板上仍是上一个二维码。"},
        {QString(1664, QChar('a')), "内容过长：1,664 字节，生成引擎1 Q 级最多 1,663 字节。画板上仍是上一个二维码。"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        window->setContent(c.text);
        click("按钮2");
        EXPECT_EQ(dialogs.messages(), QStringList{"异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息："});
        EXPECT_EQ(window->statusText(), c.line);
        EXPECT_EQ(canvasText(), "BEFORE");
    }
    window->setContent(QString(1663, QChar('a'))); // the most level Q holds
    click("按钮2");
    EXPECT_EQ(canvasText(), QString(1663, QChar('a')));
}

// Engine 2 encodes the first 120 bytes: the status line says so, and the
// self-check compares with what was encoded (before: "logo过大或内容过长").
TEST_F(MainWindowTest, Engine2SaysItEncodedTheFirst120Bytes) {
    click("单选框2");
    window->setContent(QString(100, QChar(0x4E2D)) + "END"); // 203 bytes in GB18030
    click("按钮2");
    EXPECT_EQ(canvasText(), QString(60, QChar(0x4E2D)));
    EXPECT_EQ(window->statusText(), "引擎2只编码了前 120 字节（内容共 203 字节）");
    // A move of the logo slider draws the same symbol again and says so again.
    SettingsStore::write("logo地址", logoFile());
    click("选择框1");
    control<QSlider>("滑块条1")->setValue(44);
    EXPECT_EQ(canvasText(), QString(60, QChar(0x4E2D)));
    EXPECT_EQ(window->statusText(), "引擎2只编码了前 120 字节（内容共 203 字节）");
    click("选择框1");
    window->setContent("SHORT");
    click("按钮2");
    EXPECT_EQ(window->statusText(), "");
}

// While typing, the status line counts bytes against what the engine holds.
TEST_F(MainWindowTest, TheStatusLineCountsBytesWhileTyping) {
    auto* box = control<QPlainTextEdit>("编辑框1");
    box->setFocus();
    QTest::keyClicks(box, "hello");
    EXPECT_EQ(window->statusText(), "5 / 1,663 字节");
    box->insertPlainText(QStringLiteral("中文")); // as an input method commits it
    EXPECT_EQ(window->statusText(), "11 / 1,663 字节"); // UTF-8 bytes, as engine 1 encodes them
    click("单选框2");
    EXPECT_EQ(window->statusText(), "9 / 120 字节"); // GB18030 bytes for engine 2
    QTest::keyClicks(box, QString(120, QChar('x')));
    EXPECT_EQ(window->statusText(), "129 / 120 字节：引擎2只编码前 120 字节");
    click("单选框1");
    box->setPlainText(QString(1700, QChar('y'))); // pasted
    EXPECT_EQ(window->statusText(), "内容过长：1,700 / 1,663 字节（生成引擎1 Q 级）");
}

TEST_F(MainWindowTest, AutomaticSaveNamesAndNeverReplaces) {
    const QString out = run.file("保存 目录");
    QDir().mkpath(out);
    window->setContent("AUTO");
    click("选择框2");
    click("按钮2");
    // The message says where to set them.
    EXPECT_EQ(dialogs.messages(), QStringList{"默认文件名或地址不能为空，请先设置\n（菜单 设置 > 默认保存位置）"});
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "标签");
    for (int i = 0; i < 12; ++i) click("按钮2");
    const QStringList saved = QDir(out).entryList(QDir::Files);
    EXPECT_EQ(saved.size(), 12); // within one second and with ten digits, names repeat: none is replaced
    const QRegularExpression pattern("^标签_\\d{6,10}\\d(_\\d+)?\\.jpg$");
    for (const QString& name : saved) {
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        QImageReader reader(out + "/" + name);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(400, 400));
    }
    EXPECT_EQ(recognizeFile(out + "/" + saved[0]).text, "AUTO");
    // The menu's generation never saves.
    window->findChild<QMenuBar*>()->actions()[0]->menu()->actions()[3]->trigger();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 12);
}

// The status line says at once, without a click, when the canvas or a saved
// picture does not read back, and why; a symbol that reads leaves it empty.
TEST_F(MainWindowTest, StatusLineWarnsOfSymbolsThatMayNotScan) {
    const QString out = run.file("saved");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "q");
    QString dense; // version 31 at level Q: 2.7 pixels a module on the canvas
    while (dense.size() < 1000) dense += "quick brown fox jumps over the lazy dog 0123456789 ";
    dense.truncate(1000);
    struct Case {
        const char* name;
        QString content;
        bool autoSave;
        QString dialogFile; // "" for no dialog save
        QString starts;     // how the status line starts ("" empty)
        QString holds;
    } cases[] = {
        {"a short text", "HELLO", false, "", "", ""},
        {"a dense text on the canvas", dense, false, "", "注意：此二维码可能无法扫描", "少于 3 像素"},
        {"the same saved automatically", dense, true, "", "注意：保存的图片可能无法扫描", "少于 3 像素"},
        // stretched to 450 pixels the blurred modules do not read either
        {"the same saved at 450", dense, false, run.file("d.jpg"), "注意：保存的图片可能无法扫描", "（"},
        {"a short text again", "HELLO", true, "", "", ""},
    };
    for (const Case& c : cases) {
        window->setContent(c.content);
        if (control<QCheckBox>("选择框2")->isChecked() != c.autoSave) click("选择框2");
        click("按钮2");
        if (!c.dialogFile.isEmpty()) {
            dialogs.answer(c.dialogFile);
            click("按钮4");
        }
        const QString line = control<QLabel>("状态行")->text();
        if (c.starts.isEmpty()) {
            EXPECT_FALSE(line.contains("注意") || line.contains("提示")) << c.name << ": " << line.toStdString();
        } else {
            EXPECT_TRUE(line.contains(c.starts)) << c.name << ": " << line.toStdString();
            EXPECT_TRUE(line.contains(c.holds)) << c.name << ": " << line.toStdString();
        }
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2); // the flow is as before: both saves written
}

TEST_F(MainWindowTest, AutoSaveNameParts) {
    const QDateTime when(QDate(2026, 7, 3), QTime(9, 5, 7));
    EXPECT_EQ(autoSaveName("D:/qr/", "card", when, 4), "D:/qr/card_739574.jpg");
    EXPECT_EQ(autoSaveName("/qr", "card", QDateTime(QDate(2026, 11, 1), QTime(2, 3, 4)), 5), "/qrcard_1112345.jpg");
    EXPECT_EQ(extensionOf("card"), "");
    EXPECT_EQ(extensionOf("card."), "");
    EXPECT_EQ(extensionOf("/qr.old/card"), "old/card");
    EXPECT_EQ(extensionOf("x.png"), "png");
}

TEST_F(MainWindowTest, DialogSaveSizesAndFormats) {
    window->setContent("SAVE ME");
    click("按钮2");
    struct { QString answer; QString file; QByteArray format; } cases[] = {
        {run.file("plain"), run.file("plain.jpg"), "jpeg"},
        {run.file("x.png"), run.file("x.png"), "png"},
        {run.file("x.bmp"), run.file("x.bmp"), "bmp"},
        {run.file("x.jpeg"), run.file("x.jpeg"), "jpeg"},
        {run.file("名 字.other"), run.file("名 字.other"), "jpeg"},
    };
    for (const auto& c : cases) {
        dialogs.answer(c.answer);
        click("按钮4");
        QImageReader reader(c.file);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format) << c.file.toStdString();
        EXPECT_EQ(reader.size(), QSize(450, 450)) << c.file.toStdString();
        EXPECT_EQ(recognizeFile(c.file).text, "SAVE ME");
    }
    dialogs.clear();
    click("按钮4"); // cancelled
    EXPECT_EQ(dialogs.messages(), QStringList{"请输入保存名字"});
    dialogs.clear();
    dialogs.answer(run.file("no-such-folder/x.jpg"));
    click("按钮4");
    EXPECT_EQ(dialogs.messages(), QStringList{"保存失败：" + run.file("no-such-folder/x.jpg") + "（文件或文件夹不存在）"});
}

TEST_F(MainWindowTest, SettingsAreStoredOnEveryChangeAndRestored) {
    click("单选框2");
    EXPECT_EQ(SettingsStore::read("生成引擎"), "2");
    click("选择框1");
    EXPECT_EQ(SettingsStore::read("生成logo"), "真");
    control<QSlider>("滑块条1")->setValue(77);
    window = std::make_unique<MainWindow>(&dialogs);
    EXPECT_TRUE(control<QRadioButton>("单选框2")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("选择框1")->isChecked());
    EXPECT_EQ(control<QSlider>("滑块条1")->value(), 77);
    EXPECT_EQ(window->renderChoice().snapshot().engine, 2);
    click("单选框1");
    EXPECT_EQ(SettingsStore::read("生成引擎"), "1");
    click("选择框1");
    EXPECT_EQ(SettingsStore::read("生成logo"), "假");
}

TEST_F(MainWindowTest, OddStoredSettings) {
    struct { const char* engine; const char* logo; const char* size; bool engine1; bool logoOn; int slider; } cases[] = {
        {"", "", "abc", false, false, 40},
        {"1", "true", "  75px", true, false, 75},
        {"2", "真", "500", false, true, 100},
    };
    for (const auto& c : cases) {
        QFile::remove(SettingsStore::path());
        SettingsStore::write("生成引擎", c.engine);
        SettingsStore::write("生成logo", c.logo);
        SettingsStore::write("logo大小", c.size);
        window = std::make_unique<MainWindow>(&dialogs);
        EXPECT_EQ(control<QRadioButton>("单选框1")->isChecked(), c.engine1) << c.engine;
        EXPECT_EQ(control<QCheckBox>("选择框1")->isChecked(), c.logoOn) << c.logo;
        EXPECT_EQ(control<QSlider>("滑块条1")->value(), c.slider) << c.size;
        EXPECT_EQ(SettingsStore::read("logo大小"), QString(c.size).trimmed()); // applying it stores nothing
    }
}

TEST_F(MainWindowTest, ChooseLogo) {
    const QString logo = logoFile();
    dialogs.answer(logo);
    click("按钮1");
    EXPECT_EQ(SettingsStore::read("logo地址"), logo);
    dialogs.answer(run.path()); // a folder
    click("按钮1");
    dialogs.answer(run.file("missing.png"));
    click("按钮1");
    click("按钮1"); // cancelled
    EXPECT_EQ(dialogs.messages(), (QStringList{"未选择文件", "未选择文件", "未选择文件"}));
    EXPECT_EQ(SettingsStore::read("logo地址"), logo);
    EXPECT_EQ(dialogs.dialogsShown().first(), "folder:选择logo文件");
}

TEST_F(MainWindowTest, RecogniseFromTheDialog) {
    const auto bmp = qr::createQrPicture(text::toGb(QStringLiteral("从文件识别")), "Q", 600, 600);
    const QString picture = run.file("图 片.bmp");
    writeAll(picture, QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));
    dialogs.answer(picture);
    click("按钮3");
    EXPECT_EQ(window->content(), "从文件识别");
    EXPECT_EQ(canvasText(), "从文件识别");
    click("按钮3"); // cancelled
    EXPECT_EQ(dialogs.messages(), QStringList{"请输入保存名字"});
    EXPECT_TRUE(dialogs.dialogsShown().first().startsWith("open:"));
}

// A recognised text comes back byte for byte in its symbol, whatever the box
// shows; once the user edits the box, the box's text is the content.
TEST_F(MainWindowTest, RecognisedTextIsKeptExactlyUntilEdited) {
    const QString texts[] = {
        QStringLiteral("BEGIN:VCARD\r\nN:李;四\r\nEND:VCARD\r\n"), // a vCard: CR LF line ends
        QStringLiteral("lone\rCR"),
        QStringLiteral("no\u00A0break\u00A0spaces"),
        QStringLiteral("line\u2028and\u2029paragraph"),
    };
    for (const QString& text : texts) {
        window->showRecognised(text);
        EXPECT_EQ(window->content(), text);
        EXPECT_EQ(canvasText(), text) << text.toStdString();
    }
    auto* box = control<QPlainTextEdit>("编辑框1");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    box->insertPlainText("!");
    EXPECT_EQ(window->content(), box->toPlainText());
    EXPECT_TRUE(window->content().endsWith("paragraph!"));
}

TEST_F(MainWindowTest, DroppedFilesAreRecognisedOrBecomeTheLogo) {
    const QString out = run.file("auto");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "drop");
    click("选择框2");
    const auto bmp = qr::createQrPicture("DROPPED", "Q", 600, 600);
    const QString picture = run.file("dropped.bmp");
    writeAll(picture, QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size())));

    // A real drop event on the window, outside the logo group.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(picture)});
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(window->content(), "DROPPED");
    EXPECT_EQ(canvasText(), "DROPPED");
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);

    EXPECT_TRUE(window->statusText().startsWith("已保存：")) << window->statusText().toStdString();

    // Two files at once: one joined path, which is not found; the box keeps its
    // text and nothing is drawn or saved.
    window->dropFiles({picture, picture}, QPoint(300, 200));
    EXPECT_EQ(window->content(), "DROPPED");
    EXPECT_EQ(window->statusText(), "文件未找到！");
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);

    // On the logo group: a picture becomes the logo, nothing is drawn.
    const QPoint onLogoGroup = control<QWidget>("分组框1")->mapTo(window.get(), QPoint(60, 140));
    const QImage canvasBefore = window->canvas().copy();
    window->dropFiles({logoFile()}, onLogoGroup);
    EXPECT_EQ(SettingsStore::read("logo地址"), logoFile());
    EXPECT_EQ(window->statusText(), "logo：" + logoFile());
    EXPECT_EQ(window->canvas(), canvasBefore);
    EXPECT_EQ(window->content(), "DROPPED");
}

// A folder or a file that is no picture never becomes the logo (before, it was
// stored and the next 生成 drew no logo, without a word): the status line says why.
TEST_F(MainWindowTest, LogoFilesThatAreNoPicturesAreRefusedWithTheReason) {
    const QString logo = logoFile();
    SettingsStore::write("logo地址", logo);
    writeAll(run.file("notes.txt"), "not a picture");
    const QPoint onLogoGroup = control<QWidget>("分组框1")->mapTo(window.get(), QPoint(60, 140));
    struct Case {
        QStringList dropped;
        const char* reason;
    } cases[] = {
        {{run.path()}, "这是文件夹，不是图片文件"},
        {{run.file("notes.txt")}, "不是可读取的图片"},
        {{run.file("gone.png")}, "文件不存在"},
        {{QStringLiteral("/dev/zero")}, "不是普通文件"},
        {{logo, logo}, "一次只能拖入一个logo文件"},
    };
    for (const Case& c : cases) {
        window->dropFiles(c.dropped, onLogoGroup);
        EXPECT_TRUE(window->statusText().contains(c.reason)) << c.reason << ": " << window->statusText().toStdString();
        EXPECT_EQ(SettingsStore::read("logo地址"), logo) << c.reason;
    }
    // The same through 上传logo文件: a file that is no picture is refused too.
    dialogs.answer(run.file("notes.txt"));
    click("按钮1");
    EXPECT_TRUE(window->statusText().contains("不是可读取的图片"));
    EXPECT_EQ(SettingsStore::read("logo地址"), logo);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A recognition that reads nothing leaves the box as it was, draws nothing and
// saves nothing; its message shows in the status line. (Before, the message
// replaced the text, its symbol was drawn and, with 自动保存默认位置, saved.)
TEST_F(MainWindowTest, RecognitionFailuresLeaveTheUsersWork) {
    const QString out = run.file("auto");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "r");
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString noSymbol = run.file("blank.png");
    blank.save(noSymbol, "png");
    writeAll(run.file("broken.png"), "no picture at all");

    window->setContent("我的文字");
    click("按钮2");
    const QImage canvasBefore = window->canvas().copy();
    click("选择框2");
    struct Case {
        const char* how;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"open dialog, no symbol", [&] { dialogs.answer(noSymbol); click("按钮3"); }, "未找到 QR 代码符号。"},
        {"drop, no symbol", [&] { window->dropFiles({noSymbol}, QPoint(300, 200)); }, "未找到 QR 代码符号。"},
        {"drop, missing file", [&] { window->dropFiles({run.file("gone.png")}, QPoint(300, 200)); }, "文件未找到！"},
        {"capture, a click without a drag", [&] { window->showRecognitionFailure("未选取区域"); }, "未选取区域"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(window->content(), "我的文字") << c.how;
        EXPECT_EQ(window->statusText(), c.message) << c.how;
        EXPECT_EQ(window->canvas(), canvasBefore) << c.how;
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << c.how;
    }
    window->dropFiles({run.file("broken.png")}, QPoint(300, 200)); // the decoder's own message, whatever it is
    EXPECT_EQ(window->content(), "我的文字");
    EXPECT_FALSE(window->statusText().isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Every save says where it wrote; a copy says so.
TEST_F(MainWindowTest, SavesAndCopiesAreReported) {
    const QString out = run.file("一个很长的文件夹名字/用来看看中间省略/" + QString(60, QChar('d')));
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "s");
    window->setContent("REPORTED");
    click("选择框2");
    click("按钮2");
    const QStringList saved = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    auto* line = control<QLabel>("状态行");
    EXPECT_TRUE(line->text().startsWith("已保存：")) << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), "已保存：" + out + "/" + saved[0]); // the whole path
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width()); // a long path is cut in its middle
    dialogs.answer(run.file("chosen.png"));
    click("按钮4");
    EXPECT_EQ(line->toolTip(), "已保存：" + run.file("chosen.png"));
    window->copySymbol();
    EXPECT_EQ(line->text(), "已复制");
}

TEST_F(MainWindowTest, SettingsWindowFlows) {
    SettingsWindow settings(dialogs);
    EXPECT_EQ(settings.size(), QSize(380, 126));
    auto* folderEdit = settings.findChild<QLineEdit*>("编辑框1");
    auto* prefixEdit = settings.findChild<QLineEdit*>("编辑框2");
    EXPECT_EQ(folderEdit->text(), "");
    dialogs.answer("/tmp/qr");
    settings.chooseSaveDirectory();
    EXPECT_EQ(SettingsStore::read("默认保存路径"), "/tmp/qr/");
    EXPECT_EQ(folderEdit->text(), "/tmp/qr/");
    dialogs.answer("/");
    settings.chooseSaveDirectory();
    EXPECT_EQ(SettingsStore::read("默认保存路径"), "/");
    settings.chooseSaveDirectory(); // cancelled: nothing changes
    EXPECT_EQ(SettingsStore::read("默认保存路径"), "/");
    EXPECT_EQ(dialogs.dialogsShown().first(), "folder:选择保存位置");

    settings.storePrefix();
    EXPECT_EQ(prefixEdit->text(), "请输入文件名");
    EXPECT_EQ(SettingsStore::read("默认保存文件名"), "");
    settings.storePrefix();
    EXPECT_EQ(SettingsStore::read("默认保存文件名"), "请输入文件名");
    EXPECT_EQ(dialogs.messages(), (QStringList{"不能为空", "成功"}));

    // A folder typed by hand and confirmed with Enter (or by leaving the box) is
    // stored as 选择 stores it; one that does not exist is said and not stored.
    // (Before, a typed folder was shown but never used.)
    const QString typed = run.file("typed");
    QDir().mkpath(typed);
    struct Case {
        QString typed;
        QString stored;
        QString message; // "" for none
    } cases[] = {
        {typed, typed + "/", ""},
        {run.file("nowhere"), typed + "/", "文件夹不存在：" + run.file("nowhere") + "\n默认保存地址仍是：" + typed + "/"},
        {typed + "/", typed + "/", ""},
        {"typed", typed + "/", "请输入完整的文件夹路径（以 / 开头）：typed"},
        {"~", QDir::homePath() + "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        folderEdit->setFocus();
        folderEdit->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(folderEdit, Qt::Key_Backspace);
        else
            QTest::keyClicks(folderEdit, c.typed);
        QTest::keyClick(folderEdit, Qt::Key_Return);
        EXPECT_EQ(SettingsStore::read("默认保存路径"), c.stored) << c.typed.toStdString();
        EXPECT_EQ(dialogs.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.typed.toStdString();
    }
    SettingsWindow again(dialogs);
    EXPECT_EQ(again.findChild<QLineEdit*>("编辑框2")->text(), "请输入文件名");
}

// What a screen reader says for each control: its own name, never the
// control's internal one ("编辑框1").
TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
    SettingsWindow settings(dialogs, window.get());
    for (QWidget* top : {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(&settings)}) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // A label's name is its text (the status line's changes with each message).
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w) || w->objectName().isEmpty() ||
                w->objectName().startsWith("qt_"))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(face, nullptr) << w->objectName().toStdString();
            const QString name = face->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
            EXPECT_NE(name, w->objectName()) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("编辑框1"))->text(QAccessible::Name), "二维码内容");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("滑块条1"))->text(QAccessible::Name), "logo大小");
    window->showRecognitionFailure("未找到 QR 代码符号。");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("状态行"))->text(QAccessible::Name),
              "未找到 QR 代码符号。");
}

// The whole window from the keyboard, with no mouse event: type, Ctrl+Tab for
// a tab, Ctrl+Enter to generate, Tab out of the box, Ctrl+S to save, Ctrl+O to
// recognise, F10 and Alt to the menus, the settings window opened from its menu
// and closed with Escape.
TEST_F(MainWindowTest, KeyboardOnlyWalk) {
    struct MouseCounter : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            const QEvent::Type t = e->type();
            if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)
                ++events;
            return false;
        }
    } mouse;
    qApp->installEventFilter(&mouse);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    auto focused = [] { return QApplication::focusWidget(); };
    auto* box = control<QPlainTextEdit>("编辑框1");
    ASSERT_EQ(focused(), box); // the content box has the focus at start

    QTest::keyClicks(focused(), "KEY");
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(focused(), "BOARD");
    EXPECT_EQ(box->toPlainText(), "KEY\tBOARD");
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(canvasText(), "KEY\tBOARD");
    EXPECT_EQ(box->toPlainText(), "KEY\tBOARD"); // Ctrl+Enter typed no line break

    // Tab leaves the box and goes on as the eye reads: the box's row, then
    // the logo group on the left; back to the box.
    QStringList order;
    for (int i = 0; i < 10 && (i == 0 || focused() != box); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        order << focused()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"选择框2", "按钮3", "按钮5", "按钮2", "按钮4", "单选框1", "选择框1", "滑块条1", "按钮1",
                                  "编辑框1"}));
    EXPECT_EQ(box->toPlainText(), "KEY\tBOARD");
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), control<QWidget>("按钮3"));

    dialogs.answer(run.file("keyboard.png"));
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(recognizeFile(run.file("keyboard.png")).text, "KEY\tBOARD");
    dialogs.answer(run.file("keyboard.png"));
    box->setFocus();
    QTest::keyClicks(focused(), "X");
    QTest::keyClick(focused(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->content(), "KEY\tBOARD"); // recognised back from the file

    // F10: the first menu opens; the arrow keys go on to 设置 > 默认保存位置.
    QTest::keyClick(focused(), Qt::Key_F10);
    auto* menuBar = window->menuBar();
    ASSERT_NE(menuBar->activeAction(), nullptr);
    EXPECT_EQ(menuBar->activeAction()->text(), "高级");
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window.get(), Qt::Key_Escape);

    // Alt pressed and released alone does the same.
    box->setFocus();
    QTest::keyPress(box, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(box, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000));
    popup = QApplication::activePopupWidget();
    QTest::keyClick(popup, Qt::Key_Right); // 设置
    popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menuBar->activeAction()->text(), "设置");
    // The settings window is modal: once it is up, Escape closes it.
    bool settingsShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget())) {
            settingsShown = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    closer.start(10);
    for (int i = 0; i < 3 && static_cast<QMenu*>(popup)->activeAction() != window->findChild<QAction*>("默认保存位置"); ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(static_cast<QMenu*>(popup)->activeAction(), window->findChild<QAction*>("默认保存位置"));
    QTest::keyClick(popup, Qt::Key_Return);
    closer.stop();
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(mouse.events, 0);
}

TEST_F(MainWindowTest, ReadOnlyOrMissingDefaultFolder) {
    window->setContent("NOWHERE");
    click("选择框2");
    SettingsStore::write("默认保存路径", run.file("missing") + "/");
    SettingsStore::write("默认保存文件名", "x");
    click("按钮2");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("保存失败：" + run.file("missing") + "/x_"));
}
