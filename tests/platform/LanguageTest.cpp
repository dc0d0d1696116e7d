// The interface language: the one table of file-error words and the encoder's
// report, in Chinese as they stand and in English from qrtool_en.qm.

#include "EncoderReport.h"
#include "Files.h"
#include "Language.h"
#include "Reasons.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Runs each test in English. SetUp asserts that the English install succeeds, so a missing
// translation stops the test before it compares any words.
class InEnglish : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(language::install(language::Choice::English)); }
    // Chinese is restored after each test, so tests that run later see the Chinese wording again.
    void TearDown() override { language::install(language::Choice::Chinese); }
};

} // namespace

TEST(Language, TheSettingNamesTheChoice) {
    const struct {
        QString stored;
        language::Choice choice;
        QString written;
    } cases[] = {
        {"跟随系统", language::Choice::System, "跟随系统"}, {"中文", language::Choice::Chinese, "中文"},
        {"English", language::Choice::English, "English"}, {"", language::Choice::System, "跟随系统"},
        {"english", language::Choice::System, "跟随系统"},
    };
    // Only the exact stored spellings select a language. An empty setting or "english" in lower
    // case falls back to System, which is written back as "跟随系统".
    for (const auto& c : cases) {
        EXPECT_EQ(language::choiceFromSetting(c.stored), c.choice) << c.stored.toStdString();
        EXPECT_EQ(language::settingFromChoice(c.choice), c.written);
    }
    // Installing Chinese here reports false and leaves english() false.
    EXPECT_FALSE(language::install(language::Choice::Chinese));
    EXPECT_FALSE(language::english());
}

// One errno, one wording, wherever it is said.
const struct {
    int error;
    const char* chinese;
    const char* english;
} kWords[] = {
    {ENOSPC, "磁盘已满", "the disk is full"},
    {EDQUOT, "磁盘已满", "the disk is full"},
    {EROFS, "只读文件系统", "read-only file system"},
    {EACCES, "没有权限", "permission denied"},
    {EPERM, "没有权限", "permission denied"},
    {ENOENT, "文件或文件夹不存在", "no such file or folder"},
    {EISDIR, "这是一个文件夹", "it is a folder"},
    {files::kNotRegularFile, "不是普通文件", "not a regular file"},
    {EMFILE, "打开的文件过多", "too many open files"},
    {12345, "错误代码 12345", "error code 12345"},
};

TEST(Reasons, ChineseWords) {
    for (const auto& w : kWords) EXPECT_EQ(reasons::fromErrno(w.error), QString::fromUtf8(w.chinese)) << w.error;
}

TEST_F(InEnglish, EnglishWords) {
    for (const auto& w : kWords) EXPECT_EQ(reasons::fromErrno(w.error), QString::fromUtf8(w.english)) << w.error;
    // A path whose folder is missing is also named in English.
    EXPECT_EQ(reasons::notWritable("/nonexistent-folder/x.png"), QStringLiteral("the folder does not exist"));
}

// With Chinese installed, the title and the report text pass through unchanged.
TEST(EncoderReport, StaysAsTheEncoderWroteItInChinese) {
    const std::string text = "异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息：";
    EXPECT_EQ(report::title("程序运行异常提示"), QStringLiteral("程序运行异常提示"));
    EXPECT_EQ(report::text(text), QString::fromStdString(text));
}

TEST_F(InEnglish, TheWordsAUserMeetsAreTranslated) {
    EXPECT_EQ(report::title("程序运行异常提示"), QStringLiteral("Program Error"));
    // The labels, module and method names, and the message are all translated, and the \r\n line
    // breaks are kept as they are.
    EXPECT_EQ(report::text("异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息："),
              QStringLiteral("Source: [Encoder]\r\nMethod: initQrCode()\r\nMessage: "));
    EXPECT_EQ(report::text("异常来源：[二维码模块]\r\n方法名称：编码()\r\n异常信息：没有编码内容"),
              QStringLiteral("Source: [QR module]\r\nMethod: encode()\r\nMessage: nothing to encode"));
    // An inner check's words, which no input reaches, stay as they are.
    EXPECT_EQ(report::text("异常来源：[位向量类]\r\n方法名称：取位值()\r\n异常信息：索引超限"),
              QStringLiteral("Source: [位向量类]\r\nMethod: 取位值()\r\nMessage: 索引超限"));
}
