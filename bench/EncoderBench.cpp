// Engine 1's symbol pipeline side by side with libqrencode, zint and Nayuki's
// qrcodegen on the same texts at level Q, and engine 1's 600 x 600 picture
// against just filling a picture of that size.

#include "QrEncoder.h"
#include "Text.h"

#include <benchmark/benchmark.h>
#include <qrcodegen/qrcodegen.hpp>
#include <qrencode.h>
#include <zint.h>

#include <string>
#include <vector>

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
    case 3: {
        std::string s;
        while (s.size() < 1000) s += "The quick brown fox jumps over the lazy dog. ";
        return s.substr(0, 1000);
    }
    default: return std::string(1663, 'a'); // version 40 at level Q
    }
}

const char* const kNames[] = {"hello_world", "url_60", "chinese_50", "text_1000", "version_40"};
constexpr int kInputs = 5;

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

void Libzint(benchmark::State& state) {
    const std::string utf8 = input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = 3; // level Q
        symbol->input_mode = DATA_MODE;
        const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(utf8.data()),
                                          static_cast<int>(utf8.size()));
        benchmark::DoNotOptimize(error);
        ZBarcode_Delete(symbol);
    }
    state.SetLabel(kNames[state.range(0)]);
}

void Qrcodegen(benchmark::State& state) {
    const std::string utf8 = input(static_cast<int>(state.range(0)));
    const std::vector<uint8_t> bytes(utf8.begin(), utf8.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(qrcodegen::QrCode::encodeBinary(bytes, qrcodegen::QrCode::Ecc::QUARTILE));
    state.SetLabel(kNames[state.range(0)]);
}

// createQrPicture at 600 x 600 at level Q: texts of "a" as long as the version
// holds, from 1 (HELLO WORLD) to 40.
std::string pictureText(int version) {
    if (version == 1) return "HELLO WORLD";
    int low = 1, high = 1663; // the longest text of at most this version; 1663 fills version 40
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (qr::encodeSymbol(std::string(static_cast<size_t>(mid), 'a'), "Q").version <= version)
            low = mid;
        else
            high = mid - 1;
    }
    return std::string(static_cast<size_t>(low), 'a');
}

void Engine1Picture600(benchmark::State& state) {
    const std::string text = pictureText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(qr::createQrPicture(text, "Q", 600, 600));
}

// Its drawing alone, the symbol encoded beforehand.
void Engine1Draw600(benchmark::State& state) {
    const qr::QrCode code = qr::encodeSymbol(pictureText(static_cast<int>(state.range(0))), "Q");
    for (auto _ : state) benchmark::DoNotOptimize(qr::symbolPicture(code, 600, 600));
}

// The floor: a new 600 x 600 24-bit BMP's bytes, filled white.
void FillPicture600(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::vector<uint8_t>(54 + 600 * 600 * 3, 255));
}

} // namespace

BENCHMARK(Engine1Matrix)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Libqrencode)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Libzint)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Qrcodegen)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine1Picture600)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine1Draw600)->DenseRange(5, 40, 5)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillPicture600)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
