// Recognition over the photo set: pictures per second through RecognizeFile,
// beside ZXing-C++ alone on the same pictures. Each run also reports how many
// pictures came back with their exact text.

#include "Recognizer.h"
#include "Startup.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

namespace {

struct Photo {
    QString path;
    QByteArray expected;
};

const std::vector<Photo>& photos() {
    static const std::vector<Photo> all = [] {
        std::vector<Photo> v;
        QDirIterator it(QRTOOL_TESTDATA "/qr-photos", {"*.png", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p.left(p.lastIndexOf('.')) + ".txt");
            if (f.open(QIODevice::ReadOnly)) v.push_back({p, f.readAll()});
        }
        return v;
    }();
    return all;
}

void RecognizeFilePhotoSet(benchmark::State& state) {
    int read = 0;
    for (auto _ : state) {
        read = 0;
        for (const Photo& p : photos()) read += RecognizeFile(p.path).toUtf8() == p.expected;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(photos().size()));
    state.counters["recognised"] = read;
}

void ZXingAlonePhotoSet(benchmark::State& state) {
    int read = 0;
    for (auto _ : state) {
        read = 0;
        for (const Photo& p : photos()) {
            const QImage gray = QImage(p.path).convertToFormat(QImage::Format_Grayscale8);
            ZXing::DecodeHints hints;
            hints.setFormats(ZXing::BarcodeFormat::QRCode);
            const auto r = ZXing::ReadBarcode(
                ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                 static_cast<int>(gray.bytesPerLine())),
                hints);
            read += r.isValid() && QByteArray(reinterpret_cast<const char*>(r.bytes().data()),
                                              static_cast<qsizetype>(r.bytes().size())) == p.expected;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(photos().size()));
    state.counters["recognised"] = read;
}

} // namespace

BENCHMARK(RecognizeFilePhotoSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ZXingAlonePhotoSet)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    startUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
