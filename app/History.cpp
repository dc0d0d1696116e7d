/*
 * Keeps the history in an SQLite file through a Qt SQL connection that each History object names
 * and owns. The constructor calls open(), which runs prepare() and setUp() under a write lock;
 * when the file is at fault, moveAside() renames it and its -wal and -shm files, and one more
 * prepare() starts a fresh file, with problem_ saying what happened. db_ is non-null only while a
 * usable connection exists, and every public read or write checks it first, so after a failed open
 * they return empty, zero or false. Kinds are stored under fixed Chinese names, and times as
 * milliseconds since the epoch.
 */
#include "History.h"

#include "Files.h"
#include "Paths.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct HistoryText {
    Q_DECLARE_TR_FUNCTIONS(HistoryText)
};

// PRAGMA application_id of our files ("QRTH"), so another program's database
// is never taken for ours.
constexpr qint32 kApplicationId = 0x51525448;
// Written as user_version by setUp(); the static_assert there keeps the literal in step with this
// constant.
constexpr int kSchemaVersion = 1;
// Passed to the driver as QSQLITE_BUSY_TIMEOUT, so a statement waits this long for another
// program's lock before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Settings keys: enabled() and storedLimit() read them, setEnabled() and storeLimit() write them.
const char* const kEnabledKey = "保存历史记录";
const char* const kLimitKey = "历史记录上限";

// SQLite's result codes that say the file itself is the problem.
bool fileIsTheProblem(const QSqlError& error) {
    // Extended codes keep the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == 8 /* READONLY */ || code == 11 /* CORRUPT */ || code == 26 /* NOTADB */;
}

// Builds a LIKE pattern that matches search anywhere as literal text: each backslash, % and _ gets
// a backslash before it, which the ESCAPE '\' clause in entries() undoes. For example, "a_b"
// becomes "%a\_b%".
QString likePattern(const QString& search) {
    QString escaped;
    escaped.reserve(search.size() + 2);
    for (QChar c : search) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    return '%' + escaped + '%';
}

// Reads a row in the column order that both SELECTs in this file use: id, time, kind, text,
// source, engine, level, csv.
HistoryEntry entryFrom(const QSqlQuery& q) {
    HistoryEntry e;
    e.id = q.value(0).toLongLong();
    // In UTC: a local time costs a time-zone look-up per entry; readers convert
    // the few they show.
    e.time = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), Qt::UTC);
    // A kind name that is not stored by kindName() comes back as Recognised.
    e.kind = kindFromName(q.value(2).toString());
    e.text = q.value(3).toString();
    e.source = q.value(4).toString();
    e.engine = q.value(5).toInt();
    e.level = q.value(6).toString();
    e.csv = q.value(7).toString();
    return e;
}

} // namespace

// The names stored in the kind column; they must stay as they are, or entries already in a file
// are read back as Recognised.
QString kindName(HistoryEntry::Kind kind) {
    switch (kind) {
    case HistoryEntry::Kind::Generated:
        return QStringLiteral("生成");
    case HistoryEntry::Kind::Recognised:
        return QStringLiteral("识别");
    case HistoryEntry::Kind::BatchGenerated:
        return QStringLiteral("批量生成");
    case HistoryEntry::Kind::BatchRecognised:
        return QStringLiteral("批量识别");
    }
    // Reached only for a value outside the enum's four.
    return QStringLiteral("识别");
}

QString kindShown(HistoryEntry::Kind kind) {
    switch (kind) {
    case HistoryEntry::Kind::Generated:
        return HistoryText::tr("生成");
    case HistoryEntry::Kind::Recognised:
        return HistoryText::tr("识别");
    case HistoryEntry::Kind::BatchGenerated:
        return HistoryText::tr("批量生成");
    case HistoryEntry::Kind::BatchRecognised:
        return HistoryText::tr("批量识别");
    }
    return HistoryText::tr("识别");
}

// Compares against the untranslated stored names and translates only those; any other source, such
// as a path, is returned unchanged.
QString sourceShown(const QString& source) {
    // QT_TRANSLATE_NOOP only marks the strings for the HistoryText context; the loop translates
    // them when a match is found.
    static const char* const kSources[] = {QT_TRANSLATE_NOOP("HistoryText", "截图"),
                                           QT_TRANSLATE_NOOP("HistoryText", "剪贴板"),
                                           QT_TRANSLATE_NOOP("HistoryText", "摄像头")};
    for (const char* s : kSources)
        if (source == QString::fromUtf8(s)) return HistoryText::tr(s);
    return source;
}

// Recognised is not in the list because it is also the answer for a name that matches nothing.
HistoryEntry::Kind kindFromName(const QString& name) {
    for (auto k : {HistoryEntry::Kind::Generated, HistoryEntry::Kind::BatchGenerated,
                   HistoryEntry::Kind::BatchRecognised})
        if (kindName(k) == name) return k;
    return HistoryEntry::Kind::Recognised;
}

// One database connection of this object's own, removed with it.
struct History::Connection {
    QString name;
    // Looks the connection up by name without opening it; the handle is only good while the name
    // is registered.
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

History::History(const QString& path) : path_(path) {
    open();
}

History::~History() {
    closeConnection();
}

QString History::defaultPath() {
    // In the portable layout the file sits in the program's run directory, otherwise in the data
    // folder.
    const std::string folder = paths::portable() ? files::runDirectory() : paths::dataFolder();
    return QString::fromStdString(folder) + "/history.sqlite";
}

bool History::enabled() {
    // Any stored value other than "假", a missing key included, counts as on.
    return SettingsStore::read(QString::fromUtf8(kEnabledKey)) != QStringLiteral("假");
}

void History::setEnabled(bool on) {
    SettingsStore::write(QString::fromUtf8(kEnabledKey), on ? QStringLiteral("真") : QStringLiteral("假"));
}

int History::storedLimit() {
    bool number = false;
    // Surrounding blanks are trimmed; a value that is not a number or is outside 1..1000000 gives
    // kDefaultLimit, so " 500 " gives 500 and "0" gives 10000.
    const int limit = SettingsStore::read(QString::fromUtf8(kLimitKey)).trimmed().toInt(&number);
    return number && limit >= 1 && limit <= 1000000 ? limit : kDefaultLimit;
}

void History::storeLimit(int limit) {
    SettingsStore::write(QString::fromUtf8(kLimitKey), QString::number(limit));
}

bool History::ok() const {
    return db_ != nullptr;
}

QString History::problem() const {
    return problem_;
}

// The QSqlDatabase handle is kept in an inner scope so that it is destroyed before
// removeDatabase(), which expects no handle to that connection to remain.
void History::closeConnection() {
    if (!db_) return;
    const QString name = db_->name;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    db_.reset();
}

// Tries the file once; when it is at fault, moves it aside and tries a fresh file once more. A
// path that exists but is not a plain file, such as a folder, is moved aside without a first try.
bool History::open() {
    const QFileInfo info(path_);
    paths::makeFolders(info.absolutePath().toStdString());
    QString why;
    if (info.exists() && !info.isFile()) {
        if (!moveAside(HistoryText::tr("不是文件"))) return false;
    } else if (!prepare(why)) {
        // An empty why means prepare() found a cause outside the file, such as a missing driver or
        // a busy lock, so the file is left in place.
        if (why.isEmpty()) return false; // not the file's fault: problem_ says what
        // With no file at the path there is nothing to move aside, so the failure is only
        // reported.
        if (!QFileInfo(path_).isFile()) {
            problem_ = HistoryText::tr("无法使用历史记录：%1").arg(why);
            return false;
        }
        if (!moveAside(why)) return false;
    } else {
        return true;
    }
    // Second and last attempt, on a fresh file; on failure its reason is appended to the
    // moved-aside message.
    if (prepare(why)) return true;
    problem_ += HistoryText::tr("\n新的历史记录也无法使用：%1").arg(why);
    return false;
}

// Frees the connection first so the file is not held open while it is renamed.
bool History::moveAside(const QString& why) {
    closeConnection();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + ".broken-" + stamp;
    // The name gets -2, -3 and so on until it is unused; a dangling symlink counts as used,
    // because QFileInfo::exists() follows links and std::rename() would replace the link.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path_ + ".broken-" + stamp + "-" + QString::number(n);
    if (std::rename(path_.toLocal8Bit().constData(), aside.toLocal8Bit().constData()) != 0) {
        problem_ = HistoryText::tr("历史记录文件 %1 无法使用（%2），也无法改名；本次运行不保存历史记录。")
                       .arg(path_, why);
        return false;
    }
    // The journal files belong to the old file; a new database must not meet them.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path_ + suffix;
        if (QFileInfo::exists(journal))
            std::rename(journal.toLocal8Bit().constData(), (aside + suffix).toLocal8Bit().constData());
    }
    problem_ = HistoryText::tr("历史记录文件无法使用（%1），已改名为 %2，并新建了历史记录。").arg(why, aside);
    return true;
}

// Each attempt gets a new connection name from a process-wide atomic counter, so History objects
// on different threads never share a registered connection.
bool History::prepare(QString& why) {
    static std::atomic<int> counter{0};
    auto connection = std::make_unique<Connection>();
    connection->name = QStringLiteral("qrtool-history-%1").arg(counter.fetch_add(1));
    // db_ is set before setUp() runs because setUp() reaches the connection through db_;
    // closeConnection() resets it again on any failure.
    db_ = std::move(connection);
    SetUp outcome = SetUp::Ready;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db_->name);
        if (!db.isValid()) {
            problem_ =
                HistoryText::tr("无法使用历史记录：缺少 Qt 的 SQLite 驱动（软件包 libqt6sql6-sqlite）");
            outcome = SetUp::Unusable;
        } else {
            db.setDatabaseName(path_);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
            if (db.open()) {
                outcome = setUp(why);
            } else {
                why = db.lastError().text();
                outcome = SetUp::FileBad;
            }
        }
    }
    if (outcome == SetUp::Ready) return true;
    // why is cleared for Unusable so that open() sees the cause is not the file and does not move
    // it aside.
    if (outcome == SetUp::Unusable) why.clear();
    closeConnection();
    return false;
}

// Sorts failures into FileBad, which fills why and lets open() move the file aside, and Unusable,
// which fills problem_ and keeps the file.
History::SetUp History::setUp(QString& why) {
    QSqlQuery q(db_->db());
    // The file is checked and set up under the write lock: another program
    // starting the same new file at the same moment waits, and never finds it
    // half made.
    auto failed = [&](const QString& what) {
        // The error is taken before the ROLLBACK, because running ROLLBACK on q would replace
        // q.lastError().
        const QSqlError error = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        if (!fileIsTheProblem(error)) {
            // Busy beyond the timeout, a full disk: the file may be fine, keep it.
            problem_ = HistoryText::tr("无法使用历史记录：%1").arg(error.text());
            return SetUp::Unusable;
        }
        why = what.arg(error.text());
        return SetUp::FileBad;
    };
    auto refuse = [&](const QString& what) {
        q.exec(QStringLiteral("ROLLBACK"));
        why = what;
        return SetUp::FileBad;
    };
    // BEGIN IMMEDIATE takes the write lock at once; when another writer holds it, the busy timeout
    // applies here.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return failed(HistoryText::tr("无法读写：%1"));
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return failed(HistoryText::tr("不是 SQLite 数据库：%1"));
    // A file that SQLite has just created reads application_id 0 and has no schema objects, so it
    // passes this test and is set up as ours.
    if (q.value(0).toInt() != kApplicationId) {
        // Ours only when it is empty; another program's database stays as it is.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            return failed(QStringLiteral("%1"));
        if (q.value(0).toInt() != 0) return refuse(HistoryText::tr("不是本程序的历史记录"));
    }
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return failed(HistoryText::tr("文件已损坏：%1"));
    // quick_check's first row is "ok" when it finds no problem; anything else is refused as
    // damaged.
    if (q.value(0).toString() != QStringLiteral("ok")) return refuse(HistoryText::tr("文件已损坏"));
    // CREATE TABLE IF NOT EXISTS lets the same steps run on every open of an existing file. COMMIT
    // is the last statement, so a commit that fails also goes through failed().
    const char* const setup[] = {
        "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL, "
        "kind TEXT NOT NULL, text TEXT NOT NULL, source TEXT NOT NULL DEFAULT '', engine INTEGER NOT NULL "
        "DEFAULT 0, "
        "level TEXT NOT NULL DEFAULT '', csv TEXT NOT NULL DEFAULT '')",
        "PRAGMA application_id = 1364350024",
        "PRAGMA user_version = 1",
        "COMMIT",
    };
    static_assert(kApplicationId == 1364350024 && kSchemaVersion == 1);
    for (const char* statement : setup)
        if (!q.exec(QString::fromUtf8(statement))) return failed(HistoryText::tr("无法写入：%1"));
    // WAL lets readers and one writer work at once; the mode stays with the file.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return SetUp::Ready;
}

// The insert and the trim share one transaction, so the store never holds the new entry without
// the trim or the trim without the entry.
bool History::add(HistoryEntry entry, int limit) {
    if (!db_) return false;
    QSqlDatabase db = db_->db();
    if (!entry.time.isValid()) entry.time = QDateTime::currentDateTime();
    if (!db.transaction()) return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO entries(time, kind, text, source, engine, level, csv) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(entry.time.toMSecsSinceEpoch());
    q.addBindValue(kindName(entry.kind));
    // Null strings are bound as "" so the NOT NULL text columns always receive text.
    q.addBindValue(entry.text.isNull() ? QStringLiteral("") : entry.text);
    q.addBindValue(entry.source.isNull() ? QStringLiteral("") : entry.source);
    q.addBindValue(entry.engine);
    q.addBindValue(entry.level.isNull() ? QStringLiteral("") : entry.level);
    q.addBindValue(entry.csv.isNull() ? QStringLiteral("") : entry.csv);
    bool done = q.exec();
    if (done) {
        QSqlQuery trim(db);
        // Deletes every id at or below the (limit+1)-th newest. With limit 3 and ids 1 to 5, the
        // subquery gives 2 and ids 1 and 2 go. With limit or fewer rows, the subquery gives NULL
        // and nothing matches.
        trim.prepare(QStringLiteral("DELETE FROM entries WHERE id <= "
                                    "(SELECT id FROM entries ORDER BY id DESC LIMIT 1 OFFSET ?)"));
        // A limit of 0 or below is treated as 1, so the entry just added is kept.
        trim.addBindValue(std::max(limit, 1));
        done = trim.exec();
    }
    if (!done) {
        db.rollback();
        return false;
    }
    return db.commit();
}

bool History::record(const HistoryEntry& entry) {
    if (!enabled()) return true;
    return add(entry, storedLimit());
}

// The text column is cut in SQL with substr() when textChars is not negative, so long texts are
// not read in full for a list.
std::vector<HistoryEntry> History::entries(const QString& search, int max, int textChars) const {
    std::vector<HistoryEntry> found;
    if (!db_) return found;
    const QString text =
        textChars < 0 ? QStringLiteral("text") : QStringLiteral("substr(text, 1, %1)").arg(textChars);
    QString sql =
        QStringLiteral("SELECT id, time, kind, %1, source, engine, level, csv FROM entries").arg(text);
    // SQLite's LIKE ignores case only for ASCII letters; the same pattern is bound for both
    // columns.
    if (!search.isEmpty())
        sql += QStringLiteral(" WHERE text LIKE :p ESCAPE '\\' OR source LIKE :p ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY id DESC");
    // max is an int formatted into the SQL, not user text; the search is the only bound value.
    if (max >= 0) sql += QStringLiteral(" LIMIT %1").arg(max);
    QSqlQuery q(db_->db());
    q.setForwardOnly(true);
    q.prepare(sql);
    if (!search.isEmpty()) q.bindValue(QStringLiteral(":p"), likePattern(search));
    if (!q.exec()) return found;
    while (q.next())
        found.push_back(entryFrom(q));
    return found;
}

HistoryEntry History::entry(qint64 id) const {
    if (!db_) return {};
    QSqlQuery q(db_->db());
    q.prepare(
        QStringLiteral("SELECT id, time, kind, text, source, engine, level, csv FROM entries WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return {};
    return entryFrom(q);
}

// Returns 0 when there is no store or the query fails, the same as for an empty store.
int History::count() const {
    if (!db_) return 0;
    QSqlQuery q(db_->db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM entries")) || !q.next()) return 0;
    return q.value(0).toInt();
}

// True when the statement ran, even when no entry had that id.
bool History::remove(qint64 id) {
    if (!db_) return false;
    QSqlQuery q(db_->db());
    q.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    q.addBindValue(id);
    return q.exec();
}

bool History::clear() {
    if (!db_) return false;
    QSqlQuery q(db_->db());
    return q.exec(QStringLiteral("DELETE FROM entries"));
}

// failed is total minus succeeded; for a recognition run, succeeded counts files with a symbol.
HistoryEntry batchRunEntry(HistoryEntry::Kind kind, int total, int succeeded, const QString& folder,
                           const QString& csv) {
    HistoryEntry e;
    e.kind = kind;
    e.source = folder;
    e.csv = csv;
    if (kind == HistoryEntry::Kind::BatchGenerated)
        e.text = HistoryText::tr("批量生成 %1 行：已生成 %2 个，失败 %3 个")
                     .arg(total)
                     .arg(succeeded)
                     .arg(total - succeeded);
    else
        e.text = HistoryText::tr("批量识别 %1 个文件：%2 个有二维码").arg(total).arg(succeeded);
    return e;
}

// The setting is checked before a History is made, so nothing is opened or created while history
// is off; the History object and its connection end with the call.
bool recordInHistory(const HistoryEntry& entry) {
    if (!History::enabled()) return true;
    History history;
    return history.record(entry);
}
