// The history's costs, with the action they add to beside them:
//  - recording one entry in a history of 10,000 (the limit: each entry drops
//    the oldest), with the settings read as the window does, next to drawing a
//    symbol in the main window (engine 1), the action it follows;
//  - opening the history window on 10,000 entries;
//  - one keystroke of the search box (a LIKE query over text and source, the
//    list model filled again), typing a search and deleting it again, and the
//    worst case, a search that every entry matches.
// Run from the build folder: ./bench_history. The histories live in a
// temporary run folder (the portable layout), never the user's.

#include "Dialogs.h"
#include "Files.h"
#include "History.h"
#include "HistoryWindow.h"
#include "MainWindow.h"
#include "SettingsStore.h"
#include "Startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 10000;

// A run folder of its own with a history of kEntries varied texts.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<History> history;
    Fixture() {
        files::setRunDirectoryForTests(dir.path().toStdString());
        SettingsStore::ensureDefaults();
        history = std::make_unique<History>();
        for (int i = 0; i < kEntries; ++i) {
            HistoryEntry e;
            e.kind = i % 3 ? HistoryEntry::Kind::Recognised : HistoryEntry::Kind::Generated;
            e.text = i % 7 ? QStringLiteral("https://example.com/item/%1?ref=qr").arg(i)
                           : QStringLiteral("WIFI:S:网络 %1;T:WPA;P:password%1;;").arg(i);
            e.source = i % 3 ? QStringLiteral("/home/user/图片/扫描/picture-%1.png").arg(i) : QString();
            history->add(e, kEntries);
        }
    }
    ~Fixture() { files::setRunDirectoryForTests(""); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_OpenHistoryWindow(benchmark::State& state) {
    History& history = *fixture().history;
    ScriptedDialogs dialogs;
    for (auto _ : state) {
        HistoryWindow window(history, dialogs);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.model().rowCount());
    }
}
BENCHMARK(BM_OpenHistoryWindow)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    History& history = *fixture().history;
    ScriptedDialogs dialogs;
    HistoryWindow window(history, dialogs);
    window.show();
    // Typing "example.com/item/9" and deleting it again, a key at a time.
    const QString typed = QStringLiteral("example.com/item/9");
    int at = 0;
    for (auto _ : state) {
        const int n = at < typed.size() ? at + 1 : 2 * static_cast<int>(typed.size()) - at;
        window.setSearch(typed.left(n));
        QApplication::processEvents();
        at = (at + 1) % (2 * static_cast<int>(typed.size()));
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The worst keystroke: a search every entry matches, so the whole list refills.
void BM_SearchKeystrokeMatchingAll(benchmark::State& state) {
    History& history = *fixture().history;
    ScriptedDialogs dialogs;
    HistoryWindow window(history, dialogs);
    window.show();
    bool longer = false;
    for (auto _ : state) {
        window.setSearch(longer ? QStringLiteral("ex") : QStringLiteral("e"));
        QApplication::processEvents();
        longer = !longer;
    }
    state.counters["rows"] = window.model().rowCount();
}
BENCHMARK(BM_SearchKeystrokeMatchingAll)->Unit(benchmark::kMillisecond);

// Last: recording replaces the oldest entries of the shared history.
void BM_RecordEntry(benchmark::State& state) {
    History& history = *fixture().history;
    HistoryEntry e;
    e.kind = HistoryEntry::Kind::Generated;
    e.engine = 1;
    e.level = "Q";
    int i = 0;
    for (auto _ : state) {
        e.text = QStringLiteral("https://example.com/new/%1").arg(++i); // the list stays alike
        benchmark::DoNotOptimize(history.record(e));
    }
}
BENCHMARK(BM_RecordEntry)->Unit(benchmark::kMillisecond);

void BM_GenerateInMainWindow(benchmark::State& state) {
    fixture();
    ScriptedDialogs dialogs;
    installGuiReportSink(dialogs);
    MainWindow window(&dialogs);
    window.setContent(QStringLiteral("https://example.com/item/12345?ref=qr"));
    for (auto _ : state)
        benchmark::DoNotOptimize(window.generateSymbol());
}
BENCHMARK(BM_GenerateInMainWindow)->Unit(benchmark::kMillisecond);

void BM_OpenHistoryStore(benchmark::State& state) {
    const QString path = fixture().history->path();
    for (auto _ : state) {
        History history(path);
        benchmark::DoNotOptimize(history.ok());
    }
}
BENCHMARK(BM_OpenHistoryStore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
