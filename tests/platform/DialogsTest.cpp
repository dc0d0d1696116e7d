#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ScriptedDialogs, RecordsMessagesAndAnswersFromTheQueue) {
    ScriptedDialogs d;
    d.answer("/tmp/a.png");
    d.information("one");
    d.error("title", "two");
    EXPECT_EQ(d.openFile("/home"), "/tmp/a.png");
    EXPECT_EQ(d.saveFile(""), ""); // empty queue: cancelled
    EXPECT_EQ(d.messages(), (QStringList{"one", "two"}));
    EXPECT_EQ(d.errorTitles(), QStringList{"title"});
    EXPECT_EQ(d.dialogsShown(), (QStringList{"open:/home", "save:"}));
}

// A window's own dialogs record into the same log, with the window that owns
// each box, and the filters the file dialogs offer.
TEST(ScriptedDialogs, BoundToAWindowRecordsItsOwner) {
    ScriptedDialogs d;
    QWidget window;
    window.setWindowTitle("批量识别");
    const std::unique_ptr<Dialogs> own = d.forWindow(&window);
    d.answer("/tmp/a.png\n/tmp/b.png");
    d.answer("/tmp/x");
    EXPECT_EQ(own->openFiles("/home", "图片 (*.png)"), (QStringList{"/tmp/a.png", "/tmp/b.png"}));
    EXPECT_EQ(own->saveFile("/home", csvFilter()), "/tmp/x");
    own->information("over the window");
    d.information("unowned");
    EXPECT_EQ(d.messages(), (QStringList{"over the window", "unowned"}));
    EXPECT_EQ(d.owners(), (QStringList{"批量识别", "批量识别", "批量识别", ""}));
    EXPECT_EQ(d.filters(), (QStringList{"图片 (*.png)", "CSV 文件 (*.csv);;所有文件 (*)"}));
    EXPECT_EQ(d.dialogsShown(), (QStringList{"open-files:/home", "save:/home"}));
    EXPECT_TRUE(own->openFiles("/home").isEmpty()); // cancelled
}

// A real box belongs to the window that asked, and is wide enough for its
// title with the title bar's buttons beside it (a small box cut "二维...具").
TEST(QtDialogs, BoxesBelongToTheirWindowAndFitTheirTitle) {
    QWidget window;
    window.setWindowTitle("批量生成");
    window.show();
    const std::unique_ptr<Dialogs> own = QtDialogs().forWindow(&window);
    struct Seen {
        QWidget* parent = nullptr;
        int width = 0, titleWidth = 0;
        QString title;
    };
    for (const QString& title : {programTitle(), QString("程序运行异常提示")}) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = {box->parentWidget(), box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()),
                    box->windowTitle()};
            box->accept();
        });
        if (title == programTitle())
            own->information("好");
        else
            own->error(title, "短");
        EXPECT_EQ(seen.parent, &window);
        EXPECT_EQ(seen.title, title);
        EXPECT_GE(seen.width, seen.titleWidth + 150) << title.toStdString();
    }
}
