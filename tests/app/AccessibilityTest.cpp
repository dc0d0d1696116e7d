// The windows as a screen reader sees them, through Qt's accessibility tree, in
// both interface languages: every control a user can reach has a name in the
// chosen language and the role of what it is; the canvas says what it shows.

#include "BatchGenerateWindow.h"
#include "BatchRecognizeWindow.h"
#include "Dialogs.h"
#include "HistoryWindow.h"
#include "Language.h"
#include "MainWindow.h"
#include "SettingsWindow.h"
#include "SpecialContentDialog.h"
#include "Startup.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <memory>

namespace {

// One parameter of the suite: the language to install, and the name googletest prints and uses as
// the test-name suffix.
struct Language {
    language::Choice choice;
    const char* name;
};

// Without this overload googletest would print the struct as raw bytes.
void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

class Accessible : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        dropVendorLibraries();
        // The assertion expects install to return true exactly when English is installed.
        // dropVendorLibraries is called before the language is installed and before any window is
        // built.
        ASSERT_EQ(language::install(GetParam().choice), english());
    }
    // Restores Chinese after each case, whatever the parameter was, so the tests that follow start
    // in Chinese.
    void TearDown() override { language::install(language::Choice::Chinese); }
    bool english() const { return GetParam().choice == language::Choice::English; }

    // Declared before dialogs, so the run directory is set up first and torn down last; members
    // are destroyed in reverse order.
    TempRunDir run;
    ScriptedDialogs dialogs;
};

// True if any character lies between U+3000 and U+9FFF, the span from CJK punctuation through the
// common ideographs. Characters outside that span, such as full-width forms from U+FF00, are not
// counted.
bool holdsChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) return true;
    return false;
}

// Roles of the controls a user acts on.
bool interactive(QAccessible::Role role) {
    // Labels, groupings and other passive roles fall to default, so unnamed never demands a name
    // for them.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::List:
    case QAccessible::Table:
        return true;
    default:
        return false;
    }
}

// Every visible interactive control of the tree under root whose name is empty,
// or (in English) holds Chinese; as "role: name (object)" lines.
QStringList unnamed(QAccessibleInterface* root, bool english) {
    // Depth first: each visible child is checked and then its own subtree is appended, so
    // offenders are listed in tree order.
    QStringList found;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // The continue also skips the recursion below, so an invisible child hides its whole
        // subtree from the check.
        if (!child || child->state().invisible) continue;
        const QString name = child->text(QAccessible::Name);
        const QString object = child->object() ? child->object()->objectName() : QString();
        // A name of only whitespace counts as empty. In English mode a name holding any CJK
        // character is also reported, which catches a label left untranslated.
        if (interactive(child->role()) && (name.trimmed().isEmpty() || (english && holdsChinese(name))))
            found << QStringLiteral("role %1: \"%2\" (%3)").arg(child->role()).arg(name, object);
        found << unnamed(child, english);
    }
    return found;
}

// The result may be null; the tests assert against null where they fetch a window's tree.
QAccessibleInterface* of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// The window title must be the translated program name, and no reachable control anywhere in the
// window may be unnamed.
TEST_P(Accessible, TheMainWindowsControlsHaveNamesAndRoles) {
    MainWindow main(&dialogs);
    main.show();
    QAccessibleInterface* window = of(&main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name),
              english() ? QStringLiteral("QR Tool") : QStringLiteral("二维码工具"));
    // An empty list means no offender; on failure, the QStringList PrintTo prints every offending
    // line.
    EXPECT_EQ(unnamed(window, english()), QStringList());

    // The menus, read as a screen reader reads the menu bar.
    QAccessibleInterface* bar = of(main.menuBar());
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (int i = 0; i < bar->childCount(); ++i)
        menus << bar->child(i)->text(QAccessible::Name);
    // Top-level menu titles are compared in bar order and must match exactly, so adding or
    // reordering a menu breaks this check.
    EXPECT_EQ(menus, english() ? (QStringList{"Tools", "Settings"}) : (QStringList{"高级", "设置"}));

    // Each control has the role of what it is.
    const struct {
        QWidget* widget;
        QAccessible::Role role;
    } roles[] = {
        {main.findChild<QPlainTextEdit*>("编辑框1"), QAccessible::EditableText},
        {main.findChild<QPushButton*>("按钮2"), QAccessible::PushButton},
        {main.findChild<QCheckBox*>("选择框1"), QAccessible::CheckBox},
        {main.findChild<QRadioButton*>("单选框1"), QAccessible::RadioButton},
        {main.findChild<QSlider*>("滑块条1"), QAccessible::Slider},
    };
    // Controls are found by object name, and a null widget fails the test before its role is read.
    for (const auto& r : roles) {
        ASSERT_NE(r.widget, nullptr);
        EXPECT_EQ(of(r.widget)->role(), r.role) << r.widget->objectName().toStdString();
    }
}

// The canvas's Name is checked before anything is generated. Its Description is read only after
// generateSymbol succeeds, because it follows the content shown.
TEST_P(Accessible, TheCanvasSaysWhatItShows) {
    MainWindow main(&dialogs);
    main.show();
    QAccessibleInterface* canvas = of(main.findChild<QWidget*>("画板1"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->text(QAccessible::Name).isEmpty());
    main.setContent(QStringLiteral("HELLO WORLD"));
    ASSERT_TRUE(main.generateSymbol());
    EXPECT_EQ(canvas->text(QAccessible::Description), english()
                                                          ? QStringLiteral("QR code, content: HELLO WORLD")
                                                          : QStringLiteral("二维码，内容：HELLO WORLD"));
    // A symbol too dense for the canvas: the self-check's warning is said too.
    main.setContent(QString(1600, 'x'));
    // With 1600 characters of content the description must carry the self-check's warning as well
    // as the content; only the warning phrase is checked, in the installed language.
    ASSERT_TRUE(main.generateSymbol());
    const QString said = canvas->text(QAccessible::Description);
    EXPECT_TRUE(said.contains(english() ? QStringLiteral("may not scan") : QStringLiteral("可能无法扫描")))
        << said.toStdString();
}

// Five secondary windows, the history window opened through main, are each shown in turn; every
// one must have a non-empty title and no unnamed control.
TEST_P(Accessible, TheOtherWindowsControlsHaveNames) {
    MainWindow main(&dialogs);
    SettingsWindow settings(dialogs, &main);
    BatchRecognizeWindow recognize(dialogs, main.renderChoice(), &main);
    BatchGenerateWindow generate(dialogs, main.renderChoice(), &main);
    SpecialContentDialog special(dialogs, &main);
    HistoryWindow* history = main.openHistory();
    ASSERT_NE(history, nullptr);
    for (QWidget* window :
         std::initializer_list<QWidget*>{&settings, &recognize, &generate, &special, history}) {
        window->show();
        QAccessibleInterface* tree = of(window);
        ASSERT_NE(tree, nullptr);
        const QString title = tree->text(QAccessible::Name);
        EXPECT_FALSE(title.isEmpty()) << window->metaObject()->className();
        // A title must hold CJK characters exactly when Chinese is installed, so an English title
        // left in the Chinese interface fails, as does the reverse.
        EXPECT_EQ(holdsChinese(title), !english()) << title.toStdString();
        EXPECT_EQ(unnamed(tree, english()), QStringList()) << window->metaObject()->className();
        // Each window is hidden again, so only one secondary window is shown while its tree is
        // read.
        window->hide();
    }
}

// The lambda gives each instance its name as a suffix, producing names such as
// BothLanguages/Accessible.TheCanvasSaysWhatItShows/English.
INSTANTIATE_TEST_SUITE_P(BothLanguages, Accessible,
                         ::testing::Values(Language{language::Choice::Chinese, "Chinese"},
                                           Language{language::Choice::English, "English"}),
                         [](const auto& info) { return std::string(info.param.name); });
