/*
 * Runs the history subcommand for scripts: it parses options against kHistorySpec, opens a History
 * at its default path, and either clears it or writes one line per entry, newest first, to
 * standard output. Messages, including a broken file that was moved aside, go to standard error
 * through cli::tell. Plain lines use ISO local time, the kind in the interface language, and
 * escaped fields; --json lines use fixed English kind names and a time with its UTC offset.
 */
#include "HistoryCommand.h"

#include "CommandText.h"
#include "History.h"
#include "Language.h"

#include <QJsonDocument>
#include <QJsonObject>

// Option names here are the keys that historyCommand() looks up with isSet() and value(); the exit
// codes described must match the values it returns.
const cli::CommandSpec kHistorySpec{
    "history",
    "",
    QT_TRANSLATE_NOOP("CommandText", "列出、搜索或清除历史记录"),
    QT_TRANSLATE_NOOP(
        "CommandText",
        "列出主窗口生成和识别过的内容以及批量任务，最新的在前，每条一行：时间<TAB>类型<TAB>来源<TAB>内容"
        "（字段中的反斜杠、TAB、换行写作 \\\\、\\t、\\n）。历史记录保存在 history.sqlite 中："
        "便携布局下在程序旁边，安装后在 $XDG_DATA_HOME/qrtool/。消息写到标准错误。"),
    {
        {{"json"},
         nullptr,
         QT_TRANSLATE_NOOP("CommandText",
                           "每条一行 "
                           "JSON：id、time、kind（generated、recognised、batch-generated、batch-"
                           "recognised）、text、source，生成的还有 engine、level，批量任务有 csv")},
        {{"search"},
         "TEXT",
         QT_TRANSLATE_NOOP("CommandText", "只列出内容或来源中含有 TEXT 的条目（英文字母不分大小写）")},
        {{"clear"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "删除全部历史记录")},
    },
    0,
    0,
    QT_TRANSLATE_NOOP("CommandText", "退出状态：0 成功；1 历史记录无法读取或写入；2 用法错误。"),
};

namespace {

// Stable names for scripts.
QString jsonKind(HistoryEntry::Kind kind) {
    // Fixed English names that do not depend on the interface language; the text after the switch
    // is returned only for a value outside the enum.
    switch (kind) {
    case HistoryEntry::Kind::Generated:
        return QStringLiteral("generated");
    case HistoryEntry::Kind::Recognised:
        return QStringLiteral("recognised");
    case HistoryEntry::Kind::BatchGenerated:
        return QStringLiteral("batch-generated");
    case HistoryEntry::Kind::BatchRecognised:
        return QStringLiteral("batch-recognised");
    }
    return {};
}

QString plainKind(HistoryEntry::Kind kind) {
    // English interfaces show the JSON names; others show the stored Chinese names.
    return language::english() ? jsonKind(kind) : kindName(kind);
}

QJsonObject jsonOf(const HistoryEntry& e) {
    QJsonObject o;
    o["id"] = e.id;
    const QDateTime local = e.time.toLocalTime();
    // Converting to a fixed offset makes the ISO text end in a numeric offset such as +08:00
    // instead of leaving the zone unstated.
    o["time"] = local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
    o["kind"] = jsonKind(e.kind);
    o["text"] = e.text;
    o["source"] = e.source;
    // engine and level are written only for Generated entries, and csv only when it is not empty,
    // so a script can rely on a key being present only for its kind.
    if (e.kind == HistoryEntry::Kind::Generated) {
        o["engine"] = e.engine;
        o["level"] = e.level;
    }
    if (!e.csv.isEmpty()) o["csv"] = e.csv;
    return o;
}

} // namespace

int historyCommand(const QStringList& args, const cli::Io& io) {
    QCommandLineParser parser;
    // parse() returns a status when the run should end at once, such as after help or a usage
    // error.
    if (const auto status = cli::parse(kHistorySpec, args, io, parser)) return *status;
    const bool clear = parser.isSet("clear");
    if (clear && (parser.isSet("json") || parser.isSet("search")))
        return cli::usageError(io, kHistorySpec,
                               CommandText::tr("--clear 不能与 --json 或 --search 同时使用"));
    History history;
    // A problem is told even when ok() is true, since it may say the old file was moved aside and
    // a new one started.
    if (!history.problem().isEmpty()) cli::tell(io, history.problem());
    if (!history.ok()) return kExitFailure;
    if (clear) {
        // Counted before clearing because the message reports how many entries went.
        const int count = history.count();
        if (!history.clear()) {
            cli::tell(io, CommandText::tr("无法清除历史记录：%1").arg(history.path()));
            return kExitFailure;
        }
        cli::tell(io, CommandText::tr("已清除 %1 条历史记录").arg(count));
        return kExitSuccess;
    }
    const bool json = parser.isSet("json");
    // No search option gives an empty string, which lists every entry.
    for (const HistoryEntry& e : history.entries(parser.value("search"))) {
        QString line;
        if (json) {
            line = QString::fromUtf8(QJsonDocument(jsonOf(e)).toJson(QJsonDocument::Compact));
        } else {
            // The time is ISO without milliseconds, and the kind is not escaped because its names
            // contain no tabs or line breaks.
            line = QStringList{e.time.toLocalTime().toString(Qt::ISODate), plainKind(e.kind),
                               cli::escapeField(e.source), cli::escapeField(e.text)}
                       .join('\t');
        }
        // A failed write, such as to a closed pipe, ends the listing with failure status.
        if (!cli::writeOut(io, line + "\n")) return kExitFailure;
    }
    return kExitSuccess;
}
