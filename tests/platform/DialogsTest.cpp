#include "Dialogs.h"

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
