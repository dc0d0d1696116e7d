#pragma once
// The history: every symbol the main window generated and every text it
// recognised, and one entry per batch run, kept in an SQLite file
// (history.sqlite beside the program when portable, else in
// $XDG_DATA_HOME/qrtool/).
//
// The file is opened with a busy timeout and in WAL mode, so several running
// programs write to it at once without losing an entry. A file that is damaged,
// not SQLite, another program's database, or cannot be written is moved aside
// as history.sqlite.broken-<time> (with its -wal and -shm files) and a new one
// is started; problem() says so. Nothing here ever stops the program: without a
// usable file every call is a no-op that reports failure.
//
// One History object belongs to the thread that made it (each has a database
// connection of its own); use one per thread.

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

struct HistoryEntry {
    enum class Kind { Generated, Recognised, BatchGenerated, BatchRecognised };
    qint64 id = 0;  // given by the store; 0 before it is added
    QDateTime time; // when it was made (in UTC on reading)
    Kind kind = Kind::Recognised;
    QString text;   // the symbol's text; for a batch run, its counts in words
    QString source; // a file or folder path, "截图", "剪贴板", "摄像头"; "" for the content box
    int engine = 0; // generated: 1 or 2; 0 otherwise
    QString level;  // generated: "L", "M", "Q" or "H"; "" otherwise
    QString csv;    // batch runs: the CSV file read or written; "" otherwise
};

// "生成", "识别", "批量生成", "批量识别".
QString kindName(HistoryEntry::Kind kind);
// The reverse of kindName(); Recognised for an unknown name.
HistoryEntry::Kind kindFromName(const QString& name);
// kindName() as the interface shows it (stored entries keep the Chinese names).
QString kindShown(HistoryEntry::Kind kind);
// A stored source as the interface shows it: "截图", "剪贴板" and "摄像头" in the
// interface language, a path as it is.
QString sourceShown(const QString& source);

class History {
  public:
    static constexpr int kDefaultLimit = 10000;

    // Opens (or starts) the store at path; see above for a broken file.
    explicit History(const QString& path = defaultPath());
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // history.sqlite beside the program when portable, else in the data folder.
    static QString defaultPath();
    // The settings: "保存历史记录" ("假" turns it off; on otherwise) and
    // "历史记录上限" (1..1,000,000; kDefaultLimit when missing or out of range).
    static bool enabled();
    static void setEnabled(bool on);
    static int storedLimit();
    static void storeLimit(int limit);

    // True when the store can be read and written.
    bool ok() const;
    // What went wrong on opening, for a message to the user ("" when nothing):
    // the broken file moved aside and where to, or why there is no history.
    QString problem() const;
    QString path() const { return path_; }

    // Adds the entry (its time set to now when null) and drops the oldest
    // entries beyond limit, in one transaction. False when it was not stored.
    bool add(HistoryEntry entry, int limit = kDefaultLimit);
    // Adds when enabled() with storedLimit(); true when stored or switched off.
    bool record(const HistoryEntry& entry);

    // Entries newest first whose text or source holds search (case-insensitive
    // for ASCII letters; "" for all); at most max of them (< 0: all). Texts are
    // cut to textChars characters (< 0: whole) for lists; entry() gives the
    // whole one.
    std::vector<HistoryEntry> entries(const QString& search = {}, int max = -1, int textChars = -1) const;
    // One entry by id; id 0 when there is none.
    HistoryEntry entry(qint64 id) const;
    int count() const;
    bool remove(qint64 id);
    bool clear();

  private:
    struct Connection;
    enum class SetUp { Ready, FileBad, Unusable };
    bool open();
    // Makes a connection and sets the file up; false, with why (the file is
    // bad) or problem_ (it is not the file's fault: why left empty), when not.
    bool prepare(QString& why);
    SetUp setUp(QString& why);
    void closeConnection();
    bool moveAside(const QString& why);

    QString path_;
    QString problem_;
    std::unique_ptr<Connection> db_;
};

// A batch run as one entry, its counts in words ("批量生成 12 行：已生成 11 个，
// 失败 1 个", "批量识别 12 个文件：10 个有二维码"), its folder and CSV file.
HistoryEntry batchRunEntry(HistoryEntry::Kind kind, int total, int succeeded, const QString& folder,
                           const QString& csv = {});

// Records entry in the history at defaultPath() when enabled (History::record),
// through a connection of its own: callable from any thread.
bool recordInHistory(const HistoryEntry& entry);
