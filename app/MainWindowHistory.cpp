// The main window's history and content line: what it records after a
// generation or a recognition, the menu items of the history, and the line
// under the controls that acts on what the content is.

#include "ContentBar.h"
#include "History.h"
#include "HistoryWindow.h"
#include "MainWindow.h"
#include "SpecialContentDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct MainWindowHistoryText {
    Q_DECLARE_TR_FUNCTIONS(MainWindowHistoryText)
};

// The height of the content line; the window grows by it.
constexpr int kContentBarHeight = 26;

} // namespace

void MainWindow::setUpHistory() {
    history_ = std::make_unique<History>();
    if (!history_->problem().isEmpty())
        QTimer::singleShot(0, this, [this] { dialogs_->information(history_->problem()); });

    // The content line takes the status line's place below the controls; the
    // status line and the window's bottom move down by its height.
    contentBar_ = new ContentBar(*dialogs_, centralWidget());
    contentBar_->setGeometry(statusLine_->x(), statusLine_->y(), statusLine_->width(), kContentBarHeight - 2);
    statusLine_->move(statusLine_->x(), statusLine_->y() + kContentBarHeight);
    setFixedSize(width(), height() + kContentBarHeight);
    connect(contentEdit_, &QPlainTextEdit::textChanged, this,
            [this] { contentBar_->setText(contentEdit_->toPlainText()); });
}

void MainWindow::addHistoryMenus(QMenu* advanced, QMenu* settings) {
    advanced->addSeparator();
    QAction* open = advanced->addAction(MainWindowHistoryText::tr("历史记录"));
    open->setObjectName("历史记录");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(open, &QAction::triggered, this, &MainWindow::openHistory);
    QAction* special = advanced->addAction(MainWindowHistoryText::tr("生成特殊内容…"));
    special->setObjectName("生成特殊内容");
    connect(special, &QAction::triggered, this, &MainWindow::openSpecialContent);

    historySwitch_ = settings->addAction(MainWindowHistoryText::tr("保存历史记录"));
    historySwitch_->setObjectName("保存历史记录");
    historySwitch_->setCheckable(true);
    historySwitch_->setChecked(History::enabled());
    historySwitch_->setToolTip(MainWindowHistoryText::tr("识别到的 Wi-Fi 密码等内容只在打开此项时保存"));
    settings->setToolTipsVisible(true);
    connect(historySwitch_, &QAction::toggled, this, [this](bool on) {
        if (on != History::enabled()) History::setEnabled(on);
        if (historyWindow_) historyWindow_->setEnabledShown(on);
    });
}

HistoryWindow* MainWindow::openHistory() {
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(*history_, *dialogs_, this);
        connect(historyWindow_, &HistoryWindow::putBack, this, [this](const QString& text) {
            setContent(text);
            generateSymbol();
        });
        connect(historyWindow_, &HistoryWindow::enabledChanged, historySwitch_, &QAction::setChecked);
    } else {
        historyWindow_->refresh();
    }
    historyWindow_->show();
    historyWindow_->raise();
    return historyWindow_;
}

void MainWindow::openSpecialContent() {
    SpecialContentDialog form(*dialogs_, this);
    if (form.exec() == QDialog::Accepted) setContent(form.text());
}

void MainWindow::recordGenerated() {
    HistoryEntry e;
    e.kind = HistoryEntry::Kind::Generated;
    e.text = content();
    e.engine = engine1_->isChecked() ? 1 : 2;
    // The levels the two engines use; engine 1 the one of 更多生成选项… when set.
    e.level = e.engine == 1 ? (styled_ ? QString(styledLevel_) : QStringLiteral("Q")) : QStringLiteral("H");
    recordEntry(e);
}

void MainWindow::recordRecognised(const QString& source) {
    const QString text = content();
    if (text.isEmpty()) return;
    HistoryEntry e;
    e.kind = HistoryEntry::Kind::Recognised;
    e.text = text;
    e.source = source.trimmed();
    recordEntry(e);
}

void MainWindow::recordEntry(const HistoryEntry& entry) {
    if (!history_->record(entry)) return; // no history this run: said at the start
    if (historyWindow_ && historyWindow_->isVisible()) historyWindow_->refresh();
}
