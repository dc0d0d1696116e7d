#include "Dialogs.h"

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
