// The window program on a desktop: captions whole at any desktop font size, Qt's
// own texts in Chinese, settings that cannot be stored said once.

#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "Dialogs.h"
#include "Files.h"
#include "Language.h"
#include "MainWindow.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SettingsWindow.h"
#include "Startup.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace {

// The room a control gives its caption, as the style lays it out.
QRect captionRoom(QWidget* w) {
    QStyleOptionButton option;
    option.initFrom(w);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) option.text = b->text();
    if (qobject_cast<QCheckBox*>(w))
        return w->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w);
    if (qobject_cast<QRadioButton*>(w))
        return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
    if (qobject_cast<QPushButton*>(w))
        return w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
    return w->contentsRect();
}

// Every caption of the window that needs more room than its control gives.
QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    auto check = [&](QWidget* w, const QString& caption) {
        if (caption.isEmpty() || !w->isVisibleTo(window)) return;
        const QFontMetrics metrics(w->font());
        const QRect room = captionRoom(w);
        const int width = metrics.horizontalAdvance(caption), height = metrics.height();
        if (width > room.width() || height > room.height())
            cut << QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6")
                       .arg(w->objectName(), caption)
                       .arg(width)
                       .arg(height)
                       .arg(room.width())
                       .arg(room.height());
    };
    for (auto* b : window->findChildren<QAbstractButton*>())
        check(b, b->text());
    for (auto* l : window->findChildren<QLabel*>())
        check(l, l->text());
    return cut;
}

// The desktop's font at a point size, then the program's own set-up, as on
// start, with the language chosen in 设置 > 语言 ("中文", "English"; none: the
// locale's); the application font and the Chinese interface come back afterwards.
class DesktopFont {
  public:
    explicit DesktopFont(int points, const QString& language = QStringLiteral("中文"))
        : old_(QApplication::font()) {
        QFont desktop(old_);
        desktop.setPointSize(points);
        QApplication::setFont(desktop);
        SettingsStore::write(QString::fromUtf8(kLanguageKey), language);
        setUpDesktopApplication(*qApp);
    }
    ~DesktopFont() {
        QApplication::setFont(old_);
        language::install(language::Choice::Chinese);
    }

  private:
    QFont old_;
};

} // namespace

// A desktop font size, in points, and the interface language.
using Desktop = std::tuple<int, QString>;

class EveryCaptionWhole : public ::testing::TestWithParam<Desktop> {};

TEST_P(EveryCaptionWhole, AtThisDesktopFontSize) {
    TempRunDir run;
    dropVendorLibraries();
    const auto& [points, languageName] = GetParam();
    DesktopFont font(points, languageName);
    ASSERT_EQ(language::english(), languageName == QStringLiteral("English"));
    ScriptedDialogs dialogs;
    MainWindow main(&dialogs);
    auto settings = std::make_unique<SettingsWindow>(dialogs, &main);
    auto recognize = std::make_unique<BatchRecognizeWindow>(dialogs, main.renderChoice(), &main);
    auto generate = std::make_unique<BatchGenerateWindow>(dialogs, main.renderChoice(), &main);
    for (QWidget* window :
         std::initializer_list<QWidget*>{&main, settings.get(), recognize.get(), generate.get()}) {
        window->show();
        window->grab(); // rendered as on screen
        EXPECT_EQ(cutCaptions(window), QStringList())
            << window->metaObject()->className() << " at " << points << " pt";
        window->hide();
    }
    // The longest things the status line says fit its two lines.
    installGuiReportSink(dialogs);
    auto* line = main.findChild<QLabel*>("状态行");
    const std::function<void()> sayings[] = {
        [&] { main.setContent(QString(1126, QChar(0x4E2D))), main.generateSymbol(); },
        [&] {
            main.findChild<QRadioButton*>("单选框2")->click(), main.setContent(QString(1126, QChar(0x4E2D))),
                main.generateSymbol(), main.findChild<QRadioButton*>("单选框1")->click();
        },
        [&] {
            main.showRecognitionFailure(QCoreApplication::translate(
                "CaptureWindowText", "未选取区域：请按住鼠标左键拖出包含二维码的矩形。"));
        },
    };
    for (const auto& say : sayings) {
        say();
        const QRect room = line->contentsRect();
        const QRect needs = QFontMetrics(line->font()).boundingRect(QRect(0, 0, room.width(), 10000),
                                                                    Qt::TextWordWrap | Qt::AlignLeft, line->text());
        EXPECT_LE(needs.height(), room.height()) << line->text().toStdString() << " at " << points << " pt";
        EXPECT_LE(needs.width(), room.width()) << line->text().toStdString();
    }
    // With QRTOOL_SCREENSHOTS set (a folder), the main window is also taken from
    // the screen as the user sees it, for the documentation (run under Xvfb).
    if (const QString folder = qEnvironmentVariable("QRTOOL_SCREENSHOTS"); !folder.isEmpty()) {
        main.setContent(QStringLiteral("二维码工具 QR Tool"));
        main.generateSymbol();
        main.show();
        for (int i = 0; i < 50; ++i) { // up to 2.5 s for the window to be on the screen
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        const QPixmap shot = main.screen()->grabWindow(main.winId());
        const QString suffix = language::english() ? QStringLiteral("-en") : QString();
        EXPECT_TRUE(shot.save(QStringLiteral("%1/main-window%2-%3pt.png").arg(folder, suffix).arg(points)));
        // A recognition that found nothing: the text and its symbol stay, the reason shows below.
        main.showRecognitionFailure(QCoreApplication::translate("RecognizerText", "未找到 QR 代码符号。"));
        QCoreApplication::processEvents();
        QThread::msleep(200);
        QCoreApplication::processEvents();
        const QPixmap failure = main.screen()->grabWindow(main.winId());
        EXPECT_TRUE(failure.save(
            QStringLiteral("%1/main-window-failure%2-%3pt.png").arg(folder, suffix).arg(points)));
    }
    // The rule holds whatever the desktop says: one pixel size for the controls.
    EXPECT_LE(QFontInfo(main.findChild<QCheckBox*>("选择框1")->font()).pixelSize(), kInterfacePixelSize);
}

INSTANTIATE_TEST_SUITE_P(DesktopPoints, EveryCaptionWhole,
                         ::testing::Combine(::testing::Values(9, 11, 14),
                                            ::testing::Values(QStringLiteral("中文"),
                                                              QStringLiteral("English"))),
                         [](const auto& info) {
                             const bool english = std::get<1>(info.param) == QStringLiteral("English");
                             return std::to_string(std::get<0>(info.param)) +
                                    (english ? "ptEnglish" : "ptChinese");
                         });

TEST(DesktopApplication, QtsOwnTextsFollowTheLanguageAndTheWindowHasItsIcon) {
    const struct {
        QString language, ok, cancel;
    } cases[] = {{QStringLiteral("中文"), QStringLiteral("确定"), QStringLiteral("取消")},
                 {QStringLiteral("English"), QStringLiteral("OK"), QStringLiteral("Cancel")}};
    for (const auto& c : cases) {
        TempRunDir run;
        DesktopFont font(11, c.language);
        EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(kDesktopId));
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().remove('&'), c.ok);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&').left(c.cancel.size()),
                  c.cancel);
    }
}

// 设置 > 语言: the choice is kept in config.ini, the status line says when it
// changes the language, and the next start (the next set-up) speaks it.
TEST(DesktopApplication, TheLanguageMenuKeepsTheChoiceForTheNextStart) {
    TempRunDir run;
    DesktopFont font(11, QStringLiteral("中文"));
    ScriptedDialogs dialogs;
    {
        MainWindow main(&dialogs);
        EXPECT_EQ(main.windowTitle(), QStringLiteral("二维码工具"));
        auto* english = main.findChild<QAction*>("English");
        ASSERT_NE(english, nullptr);
        english->trigger();
        EXPECT_TRUE(english->isChecked());
        EXPECT_EQ(SettingsStore::read(QString::fromUtf8(kLanguageKey)), QStringLiteral("English"));
        EXPECT_EQ(main.findChild<QLabel*>("状态行")->text(),
                  QStringLiteral("The interface will be in English from the next start."));
    }
    setUpDesktopApplication(*qApp);
    {
        MainWindow main(&dialogs);
        EXPECT_EQ(main.windowTitle(), QStringLiteral("QR Tool"));
        EXPECT_TRUE(main.findChild<QAction*>("English")->isChecked());
        main.findChild<QAction*>("中文")->trigger();
        EXPECT_EQ(main.findChild<QLabel*>("状态行")->text(), QStringLiteral("下次启动时界面将使用中文。"));
        main.findChild<QAction*>("跟随系统")->trigger();
        EXPECT_EQ(SettingsStore::read(QString::fromUtf8(kLanguageKey)), QStringLiteral("跟随系统"));
    }
}

// A config.ini beside the program that cannot be written: the window works, and
// the first change it cannot store is said once, with the file and the reason.
TEST(SettingsNotStored, AReadOnlyConfigIniIsSaidOnce) {
    TempRunDir run;
    dropVendorLibraries();
    SettingsStore::ensureDefaults();
    ::chmod(run.file("config.ini").toUtf8().constData(), 0444);
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages(), QStringList()); // nothing lost yet

    window.findChild<QRadioButton*>("单选框2")->click();
    window.findChild<QCheckBox*>("选择框1")->click();
    window.findChild<QSlider*>("滑块条1")->setValue(70);
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join("\n").toStdString();
    const QString said = dialogs.messages()[0];
    EXPECT_TRUE(said.startsWith("无法保存设置：" + run.file("config.ini"))) << said.toStdString();
    EXPECT_TRUE(said.contains("文件只读")) << said.toStdString();
    // Working on: the choice holds for this run.
    EXPECT_EQ(window.renderChoice().snapshot().engine, 2);
    window.setContent("STILL WORKS");
    EXPECT_TRUE(window.generateSymbol());
}

// An installed program whose settings folder cannot be made (here: a file is in
// its way): the window starts with the defaults, says so once, and works.
TEST(SettingsNotStored, NoSettingsFolderStartsWithTheDefaults) {
    QTemporaryDir root;
    const std::string bin = root.path().toStdString() + "/usr/bin";
    QDir().mkpath(QString::fromStdString(bin));
    files::setRunDirectoryForTests(bin);
    QDir().mkpath(QString::fromStdString(paths::installedLibraryFolder()));
    writeAll(root.filePath("blocked"), "a file, not a folder");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", root.filePath("blocked").toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    {
        ScriptedDialogs dialogs;
        MainWindow window(&dialogs);
        EXPECT_TRUE(window.findChild<QRadioButton*>("单选框1")->isChecked());
        EXPECT_EQ(window.findChild<QSlider*>("滑块条1")->value(), 50);
        EXPECT_FALSE(window.findChild<QCheckBox*>("选择框1")->isChecked());
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains("文件夹不存在")) << dialogs.messages()[0].toStdString();
        window.findChild<QRadioButton*>("单选框2")->click();
        EXPECT_EQ(dialogs.messages().size(), 1);
        // Engine 2 from the user's data folder, nothing beside the program.
        window.setContent("引擎2");
        EXPECT_TRUE(window.generateSymbol()) << dialogs.messages().join("\n").toStdString();
        EXPECT_EQ(QDir(QString::fromStdString(bin)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList());
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    files::setRunDirectoryForTests("");
}
