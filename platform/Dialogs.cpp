#include "Dialogs.h"

#include "Files.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

QString programTitle() { return QStringLiteral("二维码工具"); }

QString saveFailure(const QString& path, int error) {
    return QStringLiteral("保存失败：") + path + QStringLiteral("（") + QString::fromStdString(files::reasonText(error)) +
           QStringLiteral("）");
}

QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

QStringList droppedPaths(const QMimeData* mime) {
    QStringList paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

QString droppedText(const QStringList& paths) {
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

QWidget* QtDialogs::owner() const { return parent_ ? parent_ : QApplication::activeWindow(); }

void QtDialogs::information(const QString& text) {
    QMessageBox::information(owner(), programTitle(), text, QMessageBox::Ok);
}

void QtDialogs::error(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

QString QtDialogs::openFile(const QString& startDir) { return QFileDialog::getOpenFileName(owner(), QString(), startDir); }

QString QtDialogs::saveFile(const QString& startDir) { return QFileDialog::getSaveFileName(owner(), QString(), startDir); }

QString QtDialogs::chooseFolder(const QString& title, bool showFiles) {
    if (showFiles) return QFileDialog::getOpenFileName(owner(), title);
    return QFileDialog::getExistingDirectory(owner(), title);
}

bool QtDialogs::confirm(const QString& text) {
    return QMessageBox::question(owner(), programTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void ScriptedDialogs::information(const QString& text) {
    std::lock_guard lock(mutex_);
    messages_ << text;
}

void ScriptedDialogs::error(const QString& title, const QString& text) {
    std::lock_guard lock(mutex_);
    messages_ << text;
    errorTitles_ << title;
}

QString ScriptedDialogs::next(const QString& what) {
    std::lock_guard lock(mutex_);
    dialogs_ << what;
    if (answers_.empty()) return {};
    QString r = answers_.front();
    answers_.pop_front();
    return r;
}

QString ScriptedDialogs::openFile(const QString& startDir) { return next("open:" + startDir); }
QString ScriptedDialogs::saveFile(const QString& startDir) { return next("save:" + startDir); }
QString ScriptedDialogs::chooseFolder(const QString& title, bool) { return next("folder:" + title); }
bool ScriptedDialogs::confirm(const QString& text) { return next("confirm:" + text) == QStringLiteral("是"); }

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

QStringList ScriptedDialogs::dialogsShown() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void ScriptedDialogs::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    errorTitles_.clear();
    dialogs_.clear();
    answers_.clear();
}
