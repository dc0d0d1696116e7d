// The clipboard on a real X server (run under xvfb-run), with xclip as the
// other program: "复制二维码" puts the canvas and the text where another program
// reads them; a picture another program copied is recognised as a dropped file
// is; the shortcuts reach the content box or the window as they should.

#include "PictureSupport.h"
#include "MainWindowFixture.h"

#include "Text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace {

template <typename F> bool spinUntil(F done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// What another program reads from the clipboard as target; the event loop runs
// meanwhile, since this process serves the selection.
QByteArray xclipRead(const char* target) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    spinUntil([&] { return xclip.state() == QProcess::NotRunning; });
    return xclip.readAllStandardOutput();
}

// Another program (xclip, which stays to serve it) puts bytes on the clipboard.
void xclipWrite(const QByteArray& bytes, const char* target) {
    bool changed = false;
    const auto watch = QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [&] { changed = true; });
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-i"});
    xclip.write(bytes);
    xclip.closeWriteChannel();
    xclip.waitForFinished(5000);
    spinUntil([&] { return changed; });
    QObject::disconnect(watch);
}

class ClipboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (xvfb-run)";
        if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "needs xclip";
        MainWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // No window manager gives the focus: take it, as a click would.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == window.get(); }));
    }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    QPlainTextEdit* box() { return control<QPlainTextEdit>("编辑框1"); }
    QByteArray symbolFile(const QString& text, const char* format) {
        return pictureBytes(engine1Picture(text, 400), format);
    }
};

TEST_F(ClipboardTest, CopyPutsWhatTheCanvasShowsAndTheText) {
    window->setContent("复制 COPY\t1");
    click("按钮2");
    action("复制二维码")->trigger();
    const QByteArray png = xclipRead("image/png");
    const QImage copied = QImage::fromData(png, "PNG");
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), window->canvas().convertToFormat(QImage::Format_RGB32));
    const QString file = run.file("copied.png");
    ASSERT_TRUE(writeAll(file, png));
    EXPECT_EQ(recognizeFile(file).text, "复制 COPY\t1");
    EXPECT_EQ(QString::fromUtf8(xclipRead("UTF8_STRING")), "复制 COPY\t1");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ClipboardTest, APictureAnotherProgramCopiedIsRecognisedAsADropIs) {
    const QString out = run.file("auto");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "paste");
    click("选择框2"); // the automatic save, as after a drop
    const QString pictureFile = run.file("copied file.jpg");
    ASSERT_TRUE(writeAll(pictureFile, symbolFile("AS A FILE", "JPG")));
    struct Case {
        const char* target;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"image/png", symbolFile("PNG 图片", "PNG"), "PNG 图片"},
        {"image/jpeg", symbolFile("JPEG PICTURE", "JPG"), "JPEG PICTURE"},
        {"image/bmp", symbolFile("BMP PICTURE", "BMP"), "BMP PICTURE"},
        {"text/uri-list", QUrl::fromLocalFile(pictureFile).toEncoded() + "\r\n", "AS A FILE"},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        xclipWrite(c.bytes, c.target);
        window->setContent("before");
        action("识别剪贴板图片")->trigger();
        EXPECT_EQ(window->content(), c.text);
        EXPECT_EQ(canvasText(), c.text); // a fresh symbol of it
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), ++saved);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("\n").toStdString();
}

// For scripts: `qrtool decode --clipboard` reads what another program copied.
TEST_F(ClipboardTest, TheCommandLineReadsTheClipboard) {
    struct Case {
        QByteArray bytes;
        const char* target;
        int status;
        QString out, err;
    } cases[] = {
        {symbolFile("FROM THE CLIPBOARD", "PNG"), "image/png", 0, "FROM THE CLIPBOARD\n", ""},
        {"just text", "text/plain", 1, "", "剪贴板中没有图片"},
    };
    for (const Case& c : cases) {
        xclipWrite(c.bytes, c.target);
        QProcess qrtool;
        qrtool.start(QRTOOL_BINARY_DIR "/qrtool", {"decode", "--clipboard"});
        ASSERT_TRUE(qrtool.waitForFinished(60000));
        EXPECT_EQ(qrtool.exitCode(), c.status) << c.target;
        EXPECT_EQ(QString::fromUtf8(qrtool.readAllStandardOutput()), c.out) << c.target;
        EXPECT_TRUE(QString::fromUtf8(qrtool.readAllStandardError()).contains(c.err)) << c.target;
    }
}

TEST_F(ClipboardTest, TextOnlyOrNonPicturesGiveTheMessage) {
    const QString notes = run.file("notes.txt");
    ASSERT_TRUE(writeAll(notes, "hello"));
    struct Case {
        const char* target;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"UTF8_STRING", "just some text", "剪贴板中没有图片"},
        {"text/uri-list", QUrl::fromLocalFile(notes).toEncoded() + "\r\n",
         "剪贴板中没有图片：复制的文件都不是可以读取的图片（notes.txt）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        dialogs.clear();
        window->setContent("KEEP THIS");
        xclipWrite(c.bytes, c.target);
        action("识别剪贴板图片")->trigger();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(window->content(), "KEEP THIS");
    }
}

// A copied picture without a symbol leaves the box as it was and saves
// nothing, even with the automatic save on; the status line says why.
TEST_F(ClipboardTest, APictureWithoutASymbolLeavesTheBox) {
    const QString out = run.file("auto");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "paste");
    click("选择框2");
    QImage blank(120, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    xclipWrite(pictureBytes(blank, "PNG"), "image/png");
    window->setContent("KEEP THIS");
    action("识别剪贴板图片")->trigger();
    EXPECT_EQ(window->content(), "KEEP THIS");
    EXPECT_EQ(window->statusText(), "未找到 QR 代码符号。");
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ClipboardTest, ShortcutsGoToTheBoxOrTheWindow) {
    window->setContent("ABC");
    click("按钮2");
    QClipboard* clipboard = QApplication::clipboard();

    // Ctrl+C in the box with nothing selected copies the symbol.
    box()->setFocus();
    QTextCursor cursor = box()->textCursor();
    cursor.clearSelection();
    box()->setTextCursor(cursor);
    clipboard->clear();
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->mimeData()->hasFormat("image/png"));
    EXPECT_EQ(clipboard->text(), "ABC");

    // With a selection, Ctrl+C is the box's: the selected text only.
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    box()->setTextCursor(cursor);
    QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(clipboard->mimeData()->hasFormat("image/png"));
    EXPECT_EQ(clipboard->text(), "AB");

    // Ctrl+V in the box pastes text; elsewhere in the window it recognises.
    auto pictureOnClipboard = [&] {
        auto* mime = new QMimeData;
        mime->setData("image/png", symbolFile("PASTED", "PNG"));
        mime->setText("text beside it");
        clipboard->setMimeData(mime);
    };
    pictureOnClipboard();
    window->setContent("");
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->content(), "text beside it");

    auto* generate = control<QPushButton>("按钮2");
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->content(), "PASTED");

    // Ctrl+Shift+V recognises also from the box.
    window->setContent("");
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->content(), "PASTED");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("\n").toStdString();
}

} // namespace
