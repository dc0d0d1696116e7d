// What one camera frame costs the reader, side by side with zbar's scanner (the
// library inside zbarcam) on the same luma: 1280 x 720 frames with a symbol
// and without one. At 30 frames a second, a frame's CPU time times 30 is the
// share of one core the reading takes.

#include "../tests/camera/SyntheticFrames.h"
#include "CameraFrame.h"
#include "CameraReader.h"

#include <benchmark/benchmark.h>
#include <zbar.h>

namespace {

const QSize k720p(1280, 720);

QImage scene(bool withSymbol) {
    SymbolPlacement p;
    if (withSymbol) p.text = "https://qrtool.org/camera-bench?id=20261213";
    p.module = 5;
    p.centre = {0.4, 0.55};
    p.angle = 12;
    return syntheticScene(k720p, p);
}

void ReadFast(benchmark::State& state) {
    const QVideoFrame frame = cameraFrame(scene(state.range(0)), QVideoFrameFormat::Format_YUYV);
    FastReadState fast;
    int read = 0;
    for (auto _ : state) {
        const FrameLuma luma(frame);
        read += readLumaFast(luma.view(), fast).size();
    }
    state.counters["symbols_per_frame"] = double(read) / state.iterations();
}
BENCHMARK(ReadFast)->Arg(1)->Arg(0)->ArgName("symbol")->Unit(benchmark::kMillisecond);

void ZbarScanner(benchmark::State& state) {
    const QImage grey = scene(state.range(0));
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    int read = 0;
    const QVideoFrame frame = cameraFrame(grey, QVideoFrameFormat::Format_YUYV);
    for (auto _ : state) {
        // zbarcam's own path: a Y800 picture of the frame's luma.
        const FrameLuma luma(frame);
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, luma.view().width, luma.view().height);
        zbar::zbar_image_set_data(image, luma.view().data, size_t(luma.view().width) * luma.view().height,
                                  nullptr);
        read += std::max(0, zbar::zbar_scan_image(scanner, image));
        zbar::zbar_image_destroy(image);
    }
    zbar::zbar_image_scanner_destroy(scanner);
    state.counters["symbols_per_frame"] = double(read) / state.iterations();
}
BENCHMARK(ZbarScanner)->Arg(1)->Arg(0)->ArgName("symbol")->Unit(benchmark::kMillisecond);

// The frame as a camera hands it over: the copy made at delivery, then the luma.
void DeliverAndPick(benchmark::State& state) {
    const QVideoFrame frame = cameraFrame(scene(true), QVideoFrameFormat::Format_YUYV);
    for (auto _ : state) {
        const FrameLuma luma(ownedCopy(frame));
        benchmark::DoNotOptimize(luma.view().data);
    }
}
BENCHMARK(DeliverAndPick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
