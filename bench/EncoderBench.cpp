// Engine 1's matrix pipeline against libqrencode on the same inputs at level Q,
// and the 600 x 600 picture of a version-10 symbol.

#include "QrEncoder.h"
#include "Text.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <string>

namespace {

std::string input(int which) {
    switch (which) {
    case 0: return "HELLO WORLD";
    case 1: return "https://example.com/inventory/item?id=123456&lang=zh-CN&ref=a"; // 60 bytes
    case 2: {
        std::string s;
        const std::string unit = "二维码生成与识别工具";
        while (s.size() < 150) s += unit; // 50 characters
        return s;
    }
    default: {
        std::string s;
        while (s.size() < 1000) s += "The quick brown fox jumps over the lazy dog. ";
        return s.substr(0, 1000);
    }
    }
}

const char* const kNames[] = {"hello_world", "url_60", "chinese_50", "text_1000"};

void Engine1Matrix(benchmark::State& state) {
    const std::string gb = text::utf8ToGb(input(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(qr::encodeSymbol(gb, "Q"));
    state.SetLabel(kNames[state.range(0)]);
}

void Libqrencode(benchmark::State& state) {
    const std::string utf8 = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QRcode* code = QRcode_encodeString8bit(utf8.c_str(), 0, QR_ECLEVEL_Q);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
    state.SetLabel(kNames[state.range(0)]);
}

void Engine1Picture600Version10(benchmark::State& state) {
    const std::string text(150, 'a'); // version 10 at level Q
    for (auto _ : state) benchmark::DoNotOptimize(qr::createQrPicture(text, "Q", 600, 600));
}

} // namespace

BENCHMARK(Engine1Matrix)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Libqrencode)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine1Picture600Version10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
