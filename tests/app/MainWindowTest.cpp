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
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>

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
        {"状态行", "", {14, 584, 407, 34}}, // below every control: empty until a symbol may not scan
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
        for (QAction* item : a->menu()->actions()) menus << (item->isSeparator() ? "-" : item->text());
    }
    EXPECT_EQ(menus, (QStringList{"高级", "识别二维码", "批量识别", "-", "生成二维码", "批量生成", "-", "复制二维码",
                                 "识别剪贴板图片", "摄像头识别", "设置", "上传logo", "默认保存位置"}));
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

    // Moving the slider shows the logo alone on the grey background.
    control<QSlider>("滑块条1")->setValue(41);
    EXPECT_EQ(SettingsStore::read("logo大小"), "41");
    EXPECT_EQ(pixel(10, 10), kGrey);
    EXPECT_EQ(pixel(179, 179), kRed); // trunc(200 - 20.5) = 179
    EXPECT_EQ(pixel(178, 178), kGrey);
    EXPECT_EQ(pixel(219, 219), kRed);
    EXPECT_EQ(pixel(220, 220), kGrey);

    // With the logo off, the slider changes the setting and nothing else.
    click("选择框1");
    control<QSlider>("滑块条1")->setValue(70);
    EXPECT_EQ(SettingsStore::read("logo大小"), "70");
    EXPECT_EQ(pixel(10, 10), kGrey);
}

TEST_F(MainWindowTest, LogosThatDoNotLoadAreSkippedSilently) {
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
    window->setContent(QString(3000, QChar(0x4E2D)));
    click("按钮2");
    EXPECT_EQ(dialogs.messages().last(), "异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息：");
    window->setContent("STILL HERE");
    click("按钮2");
    EXPECT_EQ(canvasText(), "STILL HERE");
}

TEST_F(MainWindowTest, AutomaticSaveNamesAndNeverReplaces) {
    const QString out = run.file("保存 目录");
    QDir().mkpath(out);
    window->setContent("AUTO");
    click("选择框2");
    click("按钮2");
    EXPECT_EQ(dialogs.messages(), QStringList{"默认文件名或地址不能为空，请先设置"});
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
    EXPECT_EQ(RecognizeFile(out + "/" + saved[0]), "AUTO");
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
            EXPECT_TRUE(line.isEmpty()) << c.name << ": " << line.toStdString();
        } else {
            EXPECT_TRUE(line.startsWith(c.starts)) << c.name << ": " << line.toStdString();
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
        EXPECT_EQ(RecognizeFile(c.file), "SAVE ME");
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

    // Two files at once: one joined path, which is not found; its message is drawn and saved.
    window->dropFiles({picture, picture}, QPoint(300, 200));
    EXPECT_EQ(window->content(), "文件未找到！");
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);

    // On the logo group: the path becomes the logo, unchecked; nothing is drawn.
    const QPoint onLogoGroup = control<QWidget>("分组框1")->mapTo(window.get(), QPoint(60, 140));
    window->dropFiles({run.path()}, onLogoGroup);
    EXPECT_EQ(SettingsStore::read("logo地址"), run.path());
    EXPECT_EQ(window->content(), "文件未找到！");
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

    // A folder typed by hand is not stored.
    folderEdit->setText("/elsewhere/");
    SettingsWindow again(dialogs);
    EXPECT_EQ(again.findChild<QLineEdit*>("编辑框1")->text(), "/");
    EXPECT_EQ(again.findChild<QLineEdit*>("编辑框2")->text(), "请输入文件名");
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
