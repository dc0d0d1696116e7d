/*
 * Implements the Dialogs interface twice: QtDialogs opens real Qt boxes and file dialogs over an
 * owner window, while ScriptedDialogs records each request in mutex-guarded lists and answers
 * dialogs from a queue that answer() fills beforehand. OwnedScriptedDialogs forwards every call to
 * one ScriptedDialogs together with a window, so that shared log also notes which window owned
 * each box and dialog. Free helpers build the program's shared texts and turn a drop's MIME data
 * into local paths, either as Qt strings or as raw file-system bytes.
 */
#include "Dialogs.h"

#include "Files.h"
#include "Reasons.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct DialogsText {
    // Gives the struct a static tr() whose translation context is DialogsText, so every text below
    // is looked up under that one context.
    Q_DECLARE_TR_FUNCTIONS(DialogsText)
};

} // namespace

QString programTitle() {
    return DialogsText::tr("二维码工具");
}

QString saveFailure(const QString& path, int error) {
    // The two-argument arg fills %1 and %2 in one pass, so a path that itself contains %2 is not
    // filled a second time.
    return DialogsText::tr("保存失败：%1（%2）").arg(path, reasons::fromErrno(error));
}

QString csvFilter() {
    return DialogsText::tr("CSV 文件 (*.csv);;所有文件 (*)");
}

QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QStringList droppedPaths(const QMimeData* mime) {
    QStringList paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

QString droppedText(const QStringList& paths) {
    // A single path comes back bare; with several, each gets CR LF, so the text ends with one; no
    // paths give an empty text.
    if (paths.size() == 1) return paths[0];
    QString text;
    for (const QString& p : paths) text += p + "\r\n";
    return text;
}

std::vector<std::string> droppedFsPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        // Decoded from the percent-encoded form: a name that is not UTF-8 keeps its bytes.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        paths.push_back(bytes.toStdString());
    }
    return paths;
}

std::string droppedText(const std::vector<std::string>& paths) {
    if (paths.size() == 1) return paths[0];
    std::string text;
    for (const std::string& p : paths) text += p + "\r\n";
    return text;
}

// Without a parent, the window that is active at the moment of the call owns the dialog; that can
// be null, and the dialog is then top-level.
QWidget* QtDialogs::owner() const { return parent_ ? parent_ : QApplication::activeWindow(); }

namespace {

// A box over its owner, wide enough that the window manager never cuts its
// title ("二维...具"): the title's width and room for the title bar's buttons.
void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    // A title 100 pixels wide asks for 100*3/2+160 = 310 pixels; a 40-pixel title gives 220, which
    // is raised to the floor of 240.
    const int titleWidth = std::max(240, box.fontMetrics().horizontalAdvance(title) * 3 / 2 + 160);
    // A zero-height spacer of that minimum width, in a new row spanning every column, widens the
    // box; if the layout is not a grid, the box keeps Qt's own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

} // namespace

void QtDialogs::information(const QString& text) { showBox(owner(), QMessageBox::Information, programTitle(), text); }

void QtDialogs::error(const QString& title, const QString& text) {
    showBox(owner(), QMessageBox::Critical, title, text);
}

QString QtDialogs::openFile(const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), QString(), startDir, filter);
}

QStringList QtDialogs::openFiles(const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileNames(owner(), QString(), startDir, filter);
}

QString QtDialogs::saveFile(const QString& startDir, const QString& filter) {
    return QFileDialog::getSaveFileName(owner(), QString(), startDir, filter);
}

QString QtDialogs::chooseFolder(const QString& title, bool showFiles) {
    if (showFiles) return QFileDialog::getOpenFileName(owner(), title);
    return QFileDialog::getExistingDirectory(owner(), title);
}

bool QtDialogs::confirm(const QString& text) {
    // No is the default button, and any result other than Yes, such as closing the box, counts as
    // a no.
    return QMessageBox::question(owner(), programTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

std::unique_ptr<Dialogs> QtDialogs::forWindow(QWidget* window) { return std::make_unique<QtDialogs>(window); }

namespace {
// Splitting an empty string would give one empty entry, so a cancelled answer becomes an empty
// list; an answer with one line break becomes two paths.
QStringList splitAnswer(const QString& answer) { return answer.isEmpty() ? QStringList() : answer.split('\n'); }
} // namespace

// What ScriptedDialogs::forWindow returns: records into its parent's log with
// the owner's title.
class OwnedScriptedDialogs : public Dialogs {
public:
    // Keeps a reference to log, which must outlive this object and every object it hands out.
    OwnedScriptedDialogs(ScriptedDialogs& log, QWidget* owner) : log_(log), owner_(owner) {}
    void information(const QString& text) override { log_.information(text, owner_); }
    void error(const QString& title, const QString& text) override { log_.error(title, text, owner_); }
    QString openFile(const QString& startDir, const QString& filter) override {
        return log_.next("open:" + startDir, owner_, &filter);
    }
    QStringList openFiles(const QString& startDir, const QString& filter) override {
        return splitAnswer(log_.next("open-files:" + startDir, owner_, &filter));
    }
    QString saveFile(const QString& startDir, const QString& filter) override {
        return log_.next("save:" + startDir, owner_, &filter);
    }
    QString chooseFolder(const QString& title, bool) override { return log_.next("folder:" + title, owner_); }
    bool confirm(const QString& text) override { return log_.next("confirm:" + text, owner_) == QStringLiteral("是"); }
    // Another window gets a sibling on the same log, not a wrapper around this one.
    std::unique_ptr<Dialogs> forWindow(QWidget* window) override {
        return std::make_unique<OwnedScriptedDialogs>(log_, window);
    }

private:
    ScriptedDialogs& log_;
    QWidget* owner_;
};

namespace {
QString ownerTitle(QWidget* owner) { return owner ? owner->windowTitle() : QString(); }
} // namespace

void ScriptedDialogs::information(const QString& text) { information(text, nullptr); }
void ScriptedDialogs::error(const QString& title, const QString& text) { error(title, text, nullptr); }

void ScriptedDialogs::information(const QString& text, QWidget* owner) {
    // The title is read before locking, so the mutex guards only the appends; owners_ gains one
    // entry per box and dialog, in call order.
    const QString title = ownerTitle(owner);
    std::lock_guard lock(mutex_);
    messages_ << text;
    owners_ << title;
}

void ScriptedDialogs::error(const QString& title, const QString& text, QWidget* owner) {
    const QString ownedBy = ownerTitle(owner);
    std::lock_guard lock(mutex_);
    messages_ << text;
    errorTitles_ << title;
    owners_ << ownedBy;
}

// Only callers that pass a filter, the open and save dialogs, add to filters_, so it falls behind
// dialogs_ once folder or confirm requests occur.
QString ScriptedDialogs::next(const QString& what, QWidget* owner, const QString* filter) {
    const QString title = ownerTitle(owner);
    std::lock_guard lock(mutex_);
    dialogs_ << what;
    owners_ << title;
    if (filter) filters_ << *filter;
    if (answers_.empty()) return {};
    // Replies are used first in, first out, by whichever object asks next, owned ones included.
    QString r = answers_.front();
    answers_.pop_front();
    return r;
}

QString ScriptedDialogs::openFile(const QString& startDir, const QString& filter) {
    return next("open:" + startDir, nullptr, &filter);
}
QStringList ScriptedDialogs::openFiles(const QString& startDir, const QString& filter) {
    return splitAnswer(next("open-files:" + startDir, nullptr, &filter));
}
QString ScriptedDialogs::saveFile(const QString& startDir, const QString& filter) {
    return next("save:" + startDir, nullptr, &filter);
}
// showFiles is ignored: both kinds record the same folder request.
QString ScriptedDialogs::chooseFolder(const QString& title, bool) { return next("folder:" + title, nullptr); }

std::unique_ptr<Dialogs> ScriptedDialogs::forWindow(QWidget* window) {
    return std::make_unique<OwnedScriptedDialogs>(*this, window);
}
bool ScriptedDialogs::confirm(const QString& text) {
    // Only the exact reply 是 counts as yes; an empty queue gives no.
    return next("confirm:" + text, nullptr) == QStringLiteral("是");
}

void ScriptedDialogs::answer(const QString& reply) {
    std::lock_guard lock(mutex_);
    answers_.push_back(reply);
}

QStringList ScriptedDialogs::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

QStringList ScriptedDialogs::errorTitles() const {
    std::lock_guard lock(mutex_);
    return errorTitles_;
}

QStringList ScriptedDialogs::filters() const {
    std::lock_guard lock(mutex_);
    return filters_;
}

QStringList ScriptedDialogs::owners() const {
    std::lock_guard lock(mutex_);
    return owners_;
}

QStringList ScriptedDialogs::dialogsShown() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void ScriptedDialogs::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    errorTitles_.clear();
    dialogs_.clear();
    filters_.clear();
    owners_.clear();
    // Unused replies are dropped too, so a later dialog starts from an empty queue.
    answers_.clear();
}
