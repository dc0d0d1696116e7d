// One row of batch generation, the old way (engine 1's 600 x 600 picture, then
// renderForSave) beside the new one (the symbol straight to batchJpeg): the same
// JPEG bytes, logo off, grey and in colour. CPU time per row. Beside them the
// self-check of one row: from the luma plane assembled beside the blocks, as
// the batch checks it, and from decoding the JPEG bytes, as it did before;
// alone and with the row.

#include "BatchPicture.h"
#include "ImageFiles.h"
#include "QrEncoder.h"
#include "SymbolCheck.h"
#include "Text.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The rows of bench/batch_generate.sh: a 50-byte link with a Chinese word.
const std::string kRow = text::utf8ToGb("https://example.com/inventory/item?id=000123&批次=5");
constexpr int kLogoSide = 50;

QImage logo(int which) {
    if (which == 0) return {};
    QImage image(kLogoSide, kLogoSide, QImage::Format_RGB32);
    for (int y = 0; y < kLogoSide; ++y)
        for (int x = 0; x < kLogoSide; ++x)
            image.setPixel(x, y, (x / 12 + y / 12) % 2 ? (which == 1 ? qRgb(90, 90, 90) : qRgb(200, 30, 40)) : qRgb(255, 255, 255));
    return image;
}

const char* const kLogoNames[] = {"logo_off", "logo_grey", "logo_colour"};

void OldRow(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderForSave(qr::createQrPicture(kRow, "Q", 600, 600), 1, mark, kLogoSide));
    state.SetLabel(kLogoNames[state.range(0)]);
}

void NewRow(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(batchJpeg(qr::encodeSymbol(kRow, "Q"), 1, mark, kLogoSide));
    state.SetLabel(kLogoNames[state.range(0)]);
}

// The new row without the encoder: surface and JPEG only.
void NewRowPictureOnly(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    const qr::QrCode code = qr::encodeSymbol(kRow, "Q");
    for (auto _ : state) benchmark::DoNotOptimize(batchJpeg(code, 1, mark, kLogoSide));
    state.SetLabel(kLogoNames[state.range(0)]);
}

// The self-check of the row's 500 x 500 JPEG as the batch runs it: from the
// luma plane batchJpeg assembled (finding the symbol, the pure-mode read).
void CheckRowPlane(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    std::vector<uint8_t> decoded;
    const QByteArray jpeg = batchJpeg(qr::encodeSymbol(kRow, "Q"), 1, mark, kLogoSide, nullptr, &decoded);
    if (decoded.empty()) state.SkipWithError("the plane is not known");
    const std::optional<QRect> square = batchLogoSquare(mark, kLogoSide);
    for (auto _ : state) {
        const SymbolCheck check = checkBatchPicture(jpeg, decoded, kRow, square);
        if (!check.reads) state.SkipWithError("the row's picture does not read back");
        benchmark::DoNotOptimize(check);
    }
    state.SetLabel(kLogoNames[state.range(0)]);
}

// The same from the bytes: decoding the file (accurate inverse DCT) first.
void CheckRowBytes(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    const QByteArray jpeg = batchJpeg(qr::encodeSymbol(kRow, "Q"), 1, mark, kLogoSide);
    const QString content = QString::fromStdString(text::gbToUtf8(kRow));
    const std::optional<QRect> square = batchLogoSquare(mark, kLogoSide);
    for (auto _ : state) {
        const SymbolCheck check = checkPictureFile(jpeg, content, square);
        if (!check.reads) state.SkipWithError("the row's picture does not read back");
        benchmark::DoNotOptimize(check);
    }
    state.SetLabel(kLogoNames[state.range(0)]);
}

// A row as batch generation makes it with the check on: the JPEG with its
// decoded plane, then the check of the plane.
void NewRowChecked(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    const std::optional<QRect> square = batchLogoSquare(mark, kLogoSide);
    std::vector<uint8_t> decoded;
    for (auto _ : state) {
        const QByteArray jpeg = batchJpeg(qr::encodeSymbol(kRow, "Q"), 1, mark, kLogoSide, nullptr, &decoded);
        benchmark::DoNotOptimize(checkBatchPicture(jpeg, decoded, kRow, square));
    }
    state.SetLabel(kLogoNames[state.range(0)]);
}

// Rows as bench/batch_generate.sh makes them, a new text each time (so new
// blocks keep coming, as in a real run), without and with the check.
std::string variedRow(int64_t i) {
    return text::utf8ToGb("https://example.com/inventory/item?id=" + std::to_string(100000 + i % 900000) +
                          "&批次=" + std::to_string(i % 17));
}

void VariedRows(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(batchJpeg(qr::encodeSymbol(variedRow(i++), "Q"), 1, mark, kLogoSide));
    state.SetLabel(kLogoNames[state.range(0)]);
}

void VariedRowsChecked(benchmark::State& state) {
    const QImage mark = logo(static_cast<int>(state.range(0)));
    const std::optional<QRect> square = batchLogoSquare(mark, kLogoSide);
    std::vector<uint8_t> decoded;
    int64_t i = 0;
    for (auto _ : state) {
        const std::string row = variedRow(i++);
        const QByteArray jpeg = batchJpeg(qr::encodeSymbol(row, "Q"), 1, mark, kLogoSide, nullptr, &decoded);
        const SymbolCheck check = checkBatchPicture(jpeg, decoded, row, square);
        if (!check.reads) state.SkipWithError("a row's picture does not read back");
    }
    state.SetLabel(kLogoNames[state.range(0)]);
}

} // namespace

BENCHMARK(VariedRows)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(VariedRowsChecked)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(CheckRowPlane)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(CheckRowBytes)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(NewRowChecked)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(OldRow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(NewRow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(NewRowPictureOnly)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
