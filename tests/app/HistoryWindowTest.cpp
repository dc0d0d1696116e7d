// The main window's history and content line, driven as a user does: what is
// recorded, the history window's search, put back, delete and clear, the
// switch, and the actions the content line offers.

#include "MainWindowFixture.h"

#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "ContentActions.h"
#include "ContentBar.h"
#include "History.h"
#include "HistoryWindow.h"
#include "PortalBus.h"
#include "SpecialContentDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// Receives what QDesktopServices would open.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // Registers this object as the handler for each scheme, so QDesktopServices calls the slot
    // "open" instead of handing the URL to the desktop. The destructor removes the handlers again,
    // so a handler never outlives its object.
    explicit OpenedUrls(const QStringList& schemes) : schemes_(schemes) {
        for (const QString& s : schemes_)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~OpenedUrls() override {
        for (const QString& s : schemes_)
            QDesktopServices::unsetUrlHandler(s);
    }
    QStringList urls;
  public slots:
    // The encoded form is stored, so a host with non-ASCII letters appears in its xn-- form and a
    // query appears percent-encoded.
    void open(const QUrl& url) { urls << QString::fromLatin1(url.toEncoded()); }

  private:
    QStringList schemes_;
};

QStringList texts(const std::vector<HistoryEntry>& entries) {
    QStringList list;
    for (const HistoryEntry& e : entries)
        list << e.text;
    return list;
}

} // namespace

class HistoryWindowTest : public MainWindowTest {
  protected:
    // EXPECT_NE records a missing action but does not stop the test; the caller then receives a
    // null pointer.
    QAction* action(const char* name) {
        auto* a = window->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Clicks the control named 按钮2; the tests below rely on each call adding a Generated entry.
    void generate(const QString& text) {
        window->setContent(text);
        click("按钮2");
    }
    // A picture of a symbol for text, written into the run folder.
    QString symbolFile(const QString& text, const QString& name) {
        generate(text);
        const QString path = run.file(name);
        window->canvas().save(path, "png");
        return path;
    }
};

TEST_F(HistoryWindowTest, GenerationAndRecognitionAreRecorded) {
    generate("第一条");
    // As the next test shows, after clicking 单选框2 new entries carry engine 2 and level H.
    click("单选框2");
    generate("second");
    const QString picture = symbolFile("from a file", "symbol.png");
    // A symbol read is kept whatever its text, also one that reads like a message.
    const QString message = symbolFile("未找到 QR 代码符号。", "message.png");
    // Clears the generated entries so that only the reads below are counted.
    window->history().clear();
    window->recognizeDropped(picture);
    const QString blank = run.file("blank.png");
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    white.save(blank, "png");
    window->recognizeDropped(blank);    // nothing found: nothing recorded
    window->showRecognised("captured"); // what the capture window hands over
    window->recognizeDropped(message);
    const auto entries = window->history().entries();
    // Newest first: the blank picture added nothing, and the message-like text is kept as the
    // newest entry.
    ASSERT_EQ(texts(entries), (QStringList{"未找到 QR 代码符号。", "captured", "from a file"}));
    // Text handed over by showRecognised gets 截图 as its source.
    EXPECT_EQ(entries[1].source, QStringLiteral("截图"));
    EXPECT_EQ(entries[2].source, picture);
    EXPECT_EQ(entries[2].kind, HistoryEntry::Kind::Recognised);
}

TEST_F(HistoryWindowTest, GeneratedEntriesNameEngineAndLevel) {
    generate("one");
    click("单选框2");
    generate("two");
    const auto entries = window->history().entries();
    ASSERT_EQ(texts(entries), (QStringList{"two", "one"}));
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::Generated);
    EXPECT_EQ(entries[0].engine, 2);
    EXPECT_EQ(entries[0].level, "H");
    EXPECT_EQ(entries[1].engine, 1);
    EXPECT_EQ(entries[1].level, "Q");
}

TEST_F(HistoryWindowTest, SwitchedOffNothingIsRecorded) {
    QAction* keep = action("保存历史记录");
    ASSERT_TRUE(keep->isChecked()); // on by default
    // Triggering the checked action turns it off and stores "假".
    keep->trigger();
    EXPECT_EQ(SettingsStore::read(QStringLiteral("保存历史记录")), QStringLiteral("假"));
    generate("WIFI:S:Net;T:WPA;P:secret;;");
    window->showRecognised("WIFI:S:Other;T:WPA;P:secret2;;");
    EXPECT_EQ(window->history().count(), 0);
    // The history window shows the same switch, and turns it back on.
    HistoryWindow* list = window->openHistory();
    auto* box = list->findChild<QCheckBox*>("保存历史记录");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    // The history window's box and the menu action stay in step in both directions.
    EXPECT_TRUE(keep->isChecked());
    generate("kept");
    EXPECT_EQ(texts(window->history().entries()), QStringList{"kept"});
}

TEST_F(HistoryWindowTest, SearchPutBackDeleteClear) {
    for (const char* t : {"https://example.com", "apple", "Pineapple\njuice", "banana"})
        generate(QString::fromUtf8(t));
    HistoryWindow* list = window->openHistory();
    EXPECT_EQ(list->listedTexts(),
              (QStringList{"banana", "Pineapple juice", "apple", "https://example.com"}));
    list->findChild<QLineEdit*>("搜索框")->setText("APPLE"); // as typed, in any case
    // The search ignores case: "APPLE" matches both "apple" and "Pineapple".
    EXPECT_EQ(list->listedTexts(), (QStringList{"Pineapple juice", "apple"}));

    // Put back: the whole text, drawn.
    window->setContent("something else");
    list->selectRow(0);
    list->findChild<QPushButton*>("放回主窗口")->click();
    EXPECT_EQ(window->content(), "Pineapple\njuice");
    EXPECT_EQ(canvasText(), "Pineapple\njuice");
    EXPECT_EQ(window->history().count(), 4); // putting back adds no entry

    list->findChild<QPushButton*>("复制文本")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Pineapple\njuice");

    // Deletes the still-selected row, "Pineapple", leaving "apple" under the search.
    list->findChild<QPushButton*>("删除")->click();
    EXPECT_EQ(list->listedTexts(), QStringList{"apple"});
    list->setSearch("");
    EXPECT_EQ(list->listedTexts(), (QStringList{"banana", "apple", "https://example.com"}));

    // Clear all asks; "否" keeps everything.
    list->findChild<QPushButton*>("全部清除")->click();
    EXPECT_EQ(list->listedTexts().size(), 3);
    ASSERT_FALSE(dialogs.dialogsShown().isEmpty());
    EXPECT_TRUE(
        dialogs.dialogsShown().last().startsWith(QStringLiteral("confirm:删除全部 3 条历史记录吗？")));
    // The answer is queued before the second click, which then clears all three.
    dialogs.answer(QStringLiteral("是"));
    list->findChild<QPushButton*>("全部清除")->click();
    EXPECT_TRUE(list->listedTexts().isEmpty());
    EXPECT_EQ(window->history().count(), 0);

    // A new entry shows in the open window.
    generate("fresh");
    // The open history window updates when a new entry is recorded.
    EXPECT_EQ(list->listedTexts(), QStringList{"fresh"});
}

TEST_F(HistoryWindowTest, OpensTheFolderOfTheSourceFile) {
    const QString picture = symbolFile("in a folder", "symbol.png");
    window->recognizeDropped(picture);
    HistoryWindow* list = window->openHistory();
    OpenedUrls opened({"file"});
    list->selectRow(0);
    list->findChild<QPushButton*>("打开所在文件夹")->click();
    // The folder of the picture, the run folder, is opened as a file URL.
    EXPECT_EQ(opened.urls, QStringList{QUrl::fromLocalFile(run.path()).toString()});
    list->selectRow(1); // a generated entry has no file
    list->findChild<QPushButton*>("打开所在文件夹")->click();
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST_F(HistoryWindowTest, ContentLineShowsKindAndActions) {
    // A bus address with no socket behind it makes every NetworkManager lookup fail.
    setNetworkManagerBusForTests("unix:path=/nonexistent/bus"); // no NetworkManager: no 连接
    ContentBar& bar = window->contentBar();
    struct Case {
        const char* text;
        const char* summary;
        QStringList actions;
    } cases[] = {
        {"just words", "", {}},
        {"https://example.com/a", "链接：https://example.com/a", {"打开链接"}},
        {"WIFI:S:Home;T:WPA;P:pw;;", "Wi-Fi：Home（WPA）", {"复制密码"}}, // no NetworkManager here: no 连接
        {"WIFI:S:Cafe;T:nopass;;", "Wi-Fi：Cafe（无密码）", {}},
        {"MECARD:N:Doe,John;TEL:123;;", "联系人：John Doe · 123", {"保存为联系人文件"}},
        {"mailto:a@b.cn", "电子邮件：a@b.cn", {"写邮件"}},
        {"tel:10086", "电话：10086", {"拨打电话"}},
        {"SMSTO:10086:hi", "短信：10086", {"发送短信"}},
        {"geo:31.2,121.5", "位置：31.2, 121.5", {"打开地图"}},
    };
    for (const Case& c : cases) {
        window->setContent(QString::fromUtf8(c.text));
        EXPECT_EQ(bar.summary(), QString::fromUtf8(c.summary)) << c.text;
        EXPECT_EQ(bar.actions(), c.actions) << c.text;
        // The bar is shown only when there is a summary; "just words" has none, so the bar is
        // hidden.
        EXPECT_EQ(bar.isVisibleTo(window.get()), *c.summary != '\0') << c.text;
    }
    // Removes the override so later tests reach the normal bus.
    setNetworkManagerBusForTests({});
}

TEST_F(HistoryWindowTest, LinkOpensOnlyAfterAskingWithTheWholeAddress) {
    OpenedUrls opened({"https", "http"});
    // The host starts with a non-ASCII letter given as UTF-8 bytes; the question shows it in its
    // xn-- form and warns about 非英文字母.
    window->setContent("https://\xD0\xB0pple.com/login");
    window->contentBar().openLink();
    // Without a queued answer the question is declined and nothing opens.
    EXPECT_TRUE(opened.urls.isEmpty()); // no answer: not opened
    const QString asked = dialogs.dialogsShown().last();
    EXPECT_TRUE(asked.contains("https://xn--pple-43d.com/login")) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("非英文字母"))) << asked.toStdString();
    dialogs.answer(QStringLiteral("是"));
    window->contentBar().openLink();
    EXPECT_EQ(opened.urls, QStringList{"https://xn--pple-43d.com/login"});

    window->setContent("192.168.0.1/admin");
    dialogs.answer(QStringLiteral("是"));
    window->contentBar().openLink();
    EXPECT_TRUE(dialogs.dialogsShown().last().contains(QStringLiteral("IP 地址")));
    EXPECT_EQ(opened.urls.last(), "http://192.168.0.1/admin");
}

TEST_F(HistoryWindowTest, MailPhoneAndPlacesGoToTheDesktop) {
    OpenedUrls opened({"mailto", "tel", "sms", "geo"});
    // A bare address becomes a mailto: URL, and "SMSTO:10086:hi" becomes "sms:10086?body=hi".
    for (const char* t : {"someone@example.com", "tel:+861012345", "SMSTO:10086:hi", "geo:31.2,121.5"}) {
        window->setContent(QString::fromUtf8(t));
        window->contentBar().openWithDesktop();
    }
    EXPECT_EQ(opened.urls, (QStringList{"mailto:someone@example.com", "tel:+861012345", "sms:10086?body=hi",
                                        "geo:31.2,121.5"}));
}

TEST_F(HistoryWindowTest, PasswordCopiedAndContactSaved) {
    // The escaped semicolon in the password is unescaped on copying, giving "p;w".
    window->setContent("WIFI:S:Home;T:WPA;P:p\\;w;;");
    control<QPushButton>("复制密码")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "p;w");

    window->setContent("MECARD:N:Doe,John;TEL:123;;");
    const QString path = run.file("john.vcf");
    // The queued answer serves as the path chosen in the save dialog.
    dialogs.answer(path);
    control<QPushButton>("保存为联系人文件")->click();
    // A vCard 3.0 with CRLF line ends; FN turns "Doe,John" into "John Doe".
    EXPECT_TRUE(readAll(path).startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:John Doe\r\n"));
    // A name without .vcf gets it, and an existing file of that name is never replaced.
    writeAll(run.file("other.vcf"), "mine");
    // "other" becomes other.vcf, which already exists, so the file keeps "mine" and a message says
    // so.
    dialogs.answer(run.file("other"));
    control<QPushButton>("保存为联系人文件")->click();
    EXPECT_EQ(readAll(run.file("other.vcf")), "mine");
    EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("文件已存在")));
}

TEST_F(HistoryWindowTest, SpecialContentFormsWriteTheText) {
    SpecialContentDialog form(dialogs, window.get());
    form.findChild<QLineEdit*>("网络名称")->setText("My;Net");
    form.findChild<QLineEdit*>("密码")->setText("a:b");
    form.findChild<QCheckBox*>("隐藏网络")->setChecked(true);
    // Semicolons and colons in values are escaped with a backslash; a hidden network adds H:true.
    EXPECT_EQ(form.text(), "WIFI:T:WPA;S:My\\;Net;P:a\\:b;H:true;;");
    // Index 3 gives T:nopass and leaves out the P field.
    form.findChild<QComboBox*>("加密方式")->setCurrentIndex(3);
    EXPECT_EQ(form.text(), "WIFI:T:nopass;S:My\\;Net;H:true;;");
    form.findChild<QLineEdit*>("网络名称")->clear();
    // An empty network name gives empty text and a message asking for one.
    EXPECT_EQ(form.text(), "");
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("请输入网络名称"));

    form.showForm(1);
    form.findChild<QLineEdit*>("姓名")->setText("张三");
    form.findChild<QLineEdit*>("电话")->setText("138");
    // The contact form fills N from the name, with the remaining parts empty.
    EXPECT_EQ(form.text(), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nN:张三;;;;\r\nTEL:138\r\nEND:VCARD\r\n");
    form.showForm(2);
    form.findChild<QLineEdit*>("收件人")->setText("a@b.cn");
    form.findChild<QLineEdit*>("主题")->setText("你好");
    // The subject is percent-encoded UTF-8.
    EXPECT_EQ(form.text(), "mailto:a@b.cn?subject=%E4%BD%A0%E5%A5%BD");
    form.showForm(3);
    form.findChild<QLineEdit*>("网址")->setText("example.com");
    EXPECT_EQ(form.text(), "https://example.com");
}

TEST_F(HistoryWindowTest, ABrokenHistoryIsSaidAndTheWindowStartsAnyway) {
    // The window is destroyed first so the history is closed before its files are replaced;
    // removing the journal files keeps the 4096 garbage bytes from being paired with old journals.
    window.reset();
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
        QFile::remove(run.file(name));
    writeAll(run.file("history.sqlite"), QByteArray(4096, '\x5a'));
    dialogs.clear();
    window = std::make_unique<MainWindow>(&dialogs);
    // Exactly one message must appear, and only after the pending events run.
    QCoreApplication::processEvents(); // the message comes once the window is up
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("已改名为")))
        << dialogs.messages()[0].toStdString();
    // The window starts with a fresh history that records as usual.
    generate("still kept");
    EXPECT_EQ(texts(window->history().entries()), QStringList{"still kept"});
}

TEST_F(HistoryWindowTest, JoinsWifiOnlyWhenClicked) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.start(QStringLiteral(QRTOOL_BINARY_DIR "/networkmanager_standin"), {"accept"});
    ASSERT_TRUE(manager.waitForStarted(5000) && manager.waitForReadyRead(5000));
    ASSERT_EQ(manager.readLine().trimmed(), "ready");
    setNetworkManagerBusForTests(bus.address());

    window->setContent("WIFI:S:Home;T:WPA;P:pw;;");
    // With NetworkManager reachable and a WPA network, 连接 is offered.
    EXPECT_EQ(window->contentBar().actions(), (QStringList{"复制密码", "连接"}));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager.canReadLine()); // shown, not asked: nothing stored yet
    window->setContent("WIFI:S:Corp;T:WPA2-EAP;P:x;;");
    EXPECT_EQ(window->contentBar().actions(), QStringList{"复制密码"}); // enterprise: not offered

    window->setContent("WIFI:S:Home;T:WPA;P:pw;;");
    control<QPushButton>("连接")->click();
    EXPECT_TRUE(
        spinUntil([&] { return window->contentBar().summary().contains(QStringLiteral("正在连接 Wi-Fi")); }));
    ASSERT_TRUE(manager.canReadLine() || manager.waitForReadyRead(5000));
    EXPECT_TRUE(manager.readLine().contains("\"psk\":\"pw\""));
    setNetworkManagerBusForTests({});
    manager.kill();
    manager.waitForFinished(5000);
}

TEST_F(HistoryWindowTest, BatchRunsAreOneEntryEach) {
    const QString a = symbolFile("first", "a.png");
    const QString b = symbolFile("second", "b.png");
    window->history().clear();
    BatchRecognizeWindow recognise(dialogs, window->renderChoice());
    // Files are dropped as a CRLF-separated list that includes a file that does not exist.
    recognise.addDropped(a + "\r\n" + b + "\r\n" + run.file("missing.png") + "\r\n");
    recognise.recognizeAll();

    const QString csv = run.file("rows.csv");
    // A header and three rows, each giving a name and content.
    writeAll(csv, "name,content\r\none,1\r\ntwo,2\r\nthree,3\r\n");
    BatchGenerateWindow generate(dialogs, window->renderChoice());
    generate.importFile(csv);
    QDir().mkpath(run.file("out"));
    // The queued answer is taken as the output folder.
    dialogs.answer(run.file("out"));
    generate.generateAll();

    const auto entries = window->history().entries();
    // Each batch run is one entry, however many files it touched; the generation ran last, so it
    // is listed first.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::BatchGenerated);
    EXPECT_EQ(entries[0].text, QStringLiteral("批量生成 3 行：已生成 3 个，失败 0 个"));
    EXPECT_EQ(entries[0].source, run.file("out"));
    EXPECT_EQ(entries[0].csv, csv);
    EXPECT_EQ(entries[1].kind, HistoryEntry::Kind::BatchRecognised);
    EXPECT_EQ(entries[1].text,
              QStringLiteral("批量识别 3 个文件：2 个有二维码")); // the missing file counts as tried
    // A batch read records the folder of its files as its source.
    EXPECT_EQ(entries[1].source, run.path());
}

#include "HistoryWindowTest.moc"
