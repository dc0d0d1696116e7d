// Writes entries into a history file, as a running window does:
//   history_writer PATH COUNT TAG
// Entry i holds the text "TAG i". Exits 0 when every entry was stored.

#include "History.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    History history(QString::fromLocal8Bit(argv[1]));
    if (!history.ok()) {
        std::fprintf(stderr, "%s\n", history.problem().toLocal8Bit().constData());
        return 1;
    }
    const int count = std::atoi(argv[2]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        HistoryEntry e;
        e.kind = HistoryEntry::Kind::Recognised;
        e.text = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(argv[3])).arg(i);
        e.source = QStringLiteral("截图");
        if (!history.add(e, 1000000)) ++failed;
    }
    if (failed) std::fprintf(stderr, "%d entries not stored\n", failed);
    return failed ? 1 : 0;
}
