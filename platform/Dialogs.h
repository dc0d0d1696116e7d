#pragma once
// The one way every window and routine talks to the user through boxes and file
// dialogs, so that tests can script the answers.

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An information box with one OK button, titled with the program's name.
    virtual void information(const QString& text) = 0;
    // A modal error box with a stop icon and one OK button.
    virtual void error(const QString& title, const QString& text) = 0;
    // A file chosen to open; "" when cancelled. filter: Qt's form,
    // "CSV 文件 (*.csv);;所有文件 (*)"; none shows every file.
    virtual QString openFile(const QString& startDir, const QString& filter = QString()) = 0;
    // Files chosen to open, one or more; none when cancelled.
    virtual QStringList openFiles(const QString& startDir, const QString& filter = QString()) = 0;
    // A file name chosen to save under; "" when cancelled.
    virtual QString saveFile(const QString& startDir, const QString& filter = QString()) = 0;
    // A folder (or, with showFiles, a file or folder); "" when cancelled.
    virtual QString chooseFolder(const QString& title, bool showFiles) = 0;
    // The same boxes and dialogs, owned by window and opened over it (window
    // must outlive the result).
    virtual std::unique_ptr<Dialogs> forWindow(QWidget* window) = 0;
    // A question with 是 and 否 (否 the default); true for 是.
    virtual bool confirm(const QString& text) = 0;
};

// Real boxes and dialogs, owned by the given window (or the active one).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void information(const QString& text) override;
    void error(const QString& title, const QString& text) override;
    QString openFile(const QString& startDir, const QString& filter = QString()) override;
    QStringList openFiles(const QString& startDir, const QString& filter = QString()) override;
    QString saveFile(const QString& startDir, const QString& filter = QString()) override;
    QString chooseFolder(const QString& title, bool showFiles) override;
    std::unique_ptr<Dialogs> forWindow(QWidget* window) override;
    bool confirm(const QString& text) override;

private:
    QWidget* owner() const;
    QWidget* parent_;
};

// Test stand-in: records every box and every dialog asked for, and answers the
// dialogs from a queue (an empty queue answers "", that is, cancel; openFiles
// takes one answer and splits it at each line break).
// The stand-ins that forWindow returns record into the same log, with the
// title of the window that owns each box and dialog.
class ScriptedDialogs : public Dialogs {
public:
    void information(const QString& text) override;
    void error(const QString& title, const QString& text) override;
    QString openFile(const QString& startDir, const QString& filter = QString()) override;
    QStringList openFiles(const QString& startDir, const QString& filter = QString()) override;
    QString saveFile(const QString& startDir, const QString& filter = QString()) override;
    QString chooseFolder(const QString& title, bool showFiles) override;
    std::unique_ptr<Dialogs> forWindow(QWidget* window) override;
    // Shown as "confirm:<text>"; the answer "是" says yes, anything else no.
    bool confirm(const QString& text) override;

    void answer(const QString& reply);
    QStringList messages() const;       // information and error texts, in order
    QStringList errorTitles() const;
    QStringList dialogsShown() const;   // "open:<dir>", "open-files:<dir>", "save:<dir>", "folder:<title>",
                                        // "confirm:<text>"
    QStringList filters() const;        // the filter of every open and save dialog, in order
    // The owner's window title of every box and dialog, in order ("" when none
    // was given).
    QStringList owners() const;
    void clear();

private:
    friend class OwnedScriptedDialogs;
    void information(const QString& text, QWidget* owner);
    void error(const QString& title, const QString& text, QWidget* owner);
    QString next(const QString& what, QWidget* owner, const QString* filter = nullptr);
    mutable std::mutex mutex_;
    std::deque<QString> answers_;
    QStringList messages_, errorTitles_, dialogs_, filters_, owners_;
};

// The program's name, the title of its information boxes.
QString programTitle();

// The filter of the dialogs that save or open CSV files.
QString csvFilter();

// "保存失败：" + path + "（" + the reason of the errno + "）".
QString saveFailure(const QString& path, int error);

// The user's desktop folder, where the open and save dialogs start.
QString desktopFolder();

class QMimeData;
// The local files of a drop, and the one text a drop delivers: a single path
// unchanged, several each followed by CR LF.
QStringList droppedPaths(const QMimeData* mime);
QString droppedText(const QStringList& paths);
// The same with the paths as the file system's bytes, whatever they are.
std::vector<std::string> droppedFsPaths(const QMimeData* mime);
std::string droppedText(const std::vector<std::string>& paths);
