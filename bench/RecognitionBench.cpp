// Recognition, side by side with ZXing-C++ alone and zbar alone (and WeChat's
// CNN reader from OpenCV's wechat_qrcode module when the build found it; its
// model files in the folder QRTOOL_WECHAT_MODELS names, see wechat_models.sh):
//  - the photo set: pictures per second and how many come back with their exact
//    text (and how many with a wrong one);
//  - the synthetic hard set that hard_set.py writes, when QRTOOL_HARD_SET names
//    its folder: reads per kind of picture, printed as a table at the end;
//  - speed on generated photographs with a symbol at 500, 2000 and 6000 px and
//    without one at 4000 px (CPU time per picture).
// Run from the build folder: ./bench_recognition (add --benchmark_filter=...).

#include "Recognizer.h"
#include "Startup.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <set>
#include <zbar.h>
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>
#ifdef QRTOOL_WECHAT
#include <opencv2/core/utility.hpp>
#include <opencv2/wechat_qrcode.hpp>
#include <ZXing/Content.h>
#include <iconv.h>
#endif

namespace {

using namespace zbar;

// A picture with the texts it holds (several only in the hard set's "several").
struct Sample {
    QString path;
    QString kind;
    std::set<QByteArray> expected;
};

std::vector<Sample> samplesUnder(const QString& root, bool kindsAsFolders) {
    std::vector<Sample> v;
    QDirIterator it(root, {"*.png", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p.left(p.lastIndexOf('.')) + ".txt");
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray all = f.readAll();
        Sample s{p, kindsAsFolders ? QFileInfo(p).dir().dirName() : QString(), {}};
        if (kindsAsFolders)
            for (const QByteArray& line : all.split('\n')) s.expected.insert(line);
        else
            s.expected.insert(all);
        v.push_back(std::move(s));
    }
    std::sort(v.begin(), v.end(), [](const Sample& a, const Sample& b) { return a.path < b.path; });
    return v;
}

const std::vector<Sample>& photos() {
    static const std::vector<Sample> all = samplesUnder(QRTOOL_TESTDATA "/qr-photos", false);
    return all;
}

const std::vector<Sample>& hardSet() {
    static const std::vector<Sample> all = [] {
        const QByteArray root = qgetenv("QRTOOL_HARD_SET");
        return root.isEmpty() ? std::vector<Sample>{} : samplesUnder(QString::fromLocal8Bit(root), true);
    }();
    return all;
}

QImage grayPicture(const QString& path) { return QImage(path).convertToFormat(QImage::Format_Grayscale8); }

std::vector<QByteArray> zxingAlone(const QString& path) {
    const QImage gray = grayPicture(path);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    std::vector<QByteArray> out;
    for (const auto& r : ZXing::ReadBarcodes(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                                              ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine())),
                                             hints))
        if (r.isValid()) {
            // Its bytes when they are UTF-8, else its text in the character set it names or guesses.
            const QByteArray bytes(reinterpret_cast<const char*>(r.bytes().data()), static_cast<qsizetype>(r.bytes().size()));
            const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
            out.push_back(utf8 ? bytes : QByteArray::fromStdString(r.text()));
        }
    return out;
}

std::vector<QByteArray> zbarAlone(const QString& path) {
    const QImage gray = grayPicture(path);
    std::vector<uint8_t> packed(static_cast<size_t>(gray.width()) * static_cast<size_t>(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        std::memcpy(packed.data() + static_cast<size_t>(y) * static_cast<size_t>(gray.width()), gray.constScanLine(y),
                    static_cast<size_t>(gray.width()));
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(gray.width()), static_cast<unsigned>(gray.height()));
    zbar_image_set_data(image, packed.data(), packed.size(), nullptr);
    std::vector<QByteArray> out;
    if (zbar_scan_image(scanner, image) > 0)
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
            out.emplace_back(zbar_symbol_get_data(s), static_cast<qsizetype>(zbar_symbol_get_data_length(s)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}

std::vector<QByteArray> ours(const QString& path) {
    const Recognition r = recognizeFile(path);
    std::vector<QByteArray> out;
    for (const DecodedSymbol& s : r.symbols) out.push_back(s.text.toUtf8());
    return out;
}

#ifdef QRTOOL_WECHAT
// One detector for the whole run (it loads its two networks once), on one
// thread like the other readers; none when the model folder is not named or
// lacks a file, since without them it would measure OpenCV's plain detector.
cv::wechat_qrcode::WeChatQRCode* wechatDetector() {
    static const std::unique_ptr<cv::wechat_qrcode::WeChatQRCode> detector =
        []() -> std::unique_ptr<cv::wechat_qrcode::WeChatQRCode> {
        const QString dir = QString::fromLocal8Bit(qgetenv("QRTOOL_WECHAT_MODELS"));
        if (dir.isEmpty()) return nullptr;
        std::vector<std::string> files;
        for (const char* name : {"detect.prototxt", "detect.caffemodel", "sr.prototxt", "sr.caffemodel"}) {
            const QString path = dir + '/' + name;
            if (!QFileInfo(path).isFile()) return nullptr;
            files.push_back(QFile::encodeName(path).toStdString());
        }
        cv::setNumThreads(1);
        return std::make_unique<cv::wechat_qrcode::WeChatQRCode>(files[0], files[1], files[2], files[3]);
    }();
    return detector.get();
}

// What the reader hands back is the symbol's bytes as they are: it leaves the
// character set to its caller. Kept per picture, so the two columns below
// cost one run of the reader.
const std::vector<std::string>& wechatBytes(const QString& path) {
    static std::map<QString, std::vector<std::string>> seen;
    const auto known = seen.find(path);
    if (known != seen.end()) return known->second;
    const QImage gray = grayPicture(path);
    const cv::Mat image(gray.height(), gray.width(), CV_8UC1, const_cast<uchar*>(gray.constBits()),
                        static_cast<size_t>(gray.bytesPerLine()));
    std::vector<std::string> texts;
    try {
        texts = wechatDetector()->detectAndDecode(image);
    } catch (const cv::Exception&) {
    }
    return seen.emplace(path, std::move(texts)).first->second;
}

bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

// Its bytes read as the ZXing column reads a byte segment without ECI: as they
// are when they are UTF-8, else in the character set ZXing-C++ guesses.
std::vector<QByteArray> wechatAlone(const QString& path) {
    std::vector<QByteArray> out;
    for (const std::string& bytes : wechatBytes(path)) {
        const QByteArray raw = QByteArray::fromStdString(bytes);
        out.push_back(isUtf8(raw) ? raw : QByteArray::fromStdString(ZXing::Content(ZXing::ByteArray(bytes), {}).utf8()));
    }
    return out;
}

// Its bytes in every character set the pictures' makers used that takes them:
// a picture counts as read when its text is among them, so this column says
// whether the reader found the right bytes, whatever their character set.
std::vector<QByteArray> wechatAnyCharset(const QString& path) {
    std::vector<QByteArray> out;
    for (const std::string& bytes : wechatBytes(path))
        for (const char* charset : {"UTF-8", "GB18030", "CP932", "ISO-8859-1"}) {
            iconv_t cd = iconv_open("UTF-8", charset);
            if (cd == reinterpret_cast<iconv_t>(-1)) continue;
            std::string in = bytes, converted(4 * bytes.size() + 4, '\0');
            char* from = in.data();
            char* to = converted.data();
            size_t fromLeft = in.size(), toLeft = converted.size();
            const bool whole = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1) && fromLeft == 0;
            iconv_close(cd);
            if (whole) out.emplace_back(converted.data(), static_cast<qsizetype>(converted.size() - toLeft));
        }
    return out;
}
#endif

using Reader = std::vector<QByteArray> (*)(const QString&);

// A picture counts as read when every text it holds came back (a photograph may
// show a second symbol nobody wrote down), and as wrong when it is not read but
// some text came back.
struct Tally {
    int read = 0, wrong = 0, total = 0;
};
bool readAll(const std::vector<QByteArray>& got, const Sample& s, bool* wrong) {
    const std::set<QByteArray> set(got.begin(), got.end());
    bool all = true;
    for (const QByteArray& t : s.expected) all = all && set.count(t);
    *wrong = !all && !set.empty();
    return all;
}

std::map<QString, std::map<std::string, Tally>> hardTable; // kind -> reader -> tally
std::map<std::string, std::set<QString>> photoReads;       // reader -> photos read

std::vector<QString> wrongPaths;

void runSet(benchmark::State& state, const std::vector<Sample>& set, Reader reader, const std::string& name, bool hard) {
    if (set.empty()) {
        state.SkipWithError("no pictures (QRTOOL_HARD_SET names the hard set's folder)");
        return;
    }
    Tally tally;
    std::map<QString, Tally> byKind;
    std::set<QString> readPaths;
    for (auto _ : state) {
        tally = {};
        byKind.clear();
        readPaths.clear();
        for (const Sample& s : set) {
            bool wrong = false;
            const bool ok = readAll(reader(s.path), s, &wrong);
            for (Tally* t : {&tally, &byKind[s.kind]}) {
                t->read += ok;
                t->wrong += wrong;
                ++t->total;
            }
            if (ok) readPaths.insert(s.path);
            if (wrong && state.iterations() == 0) wrongPaths.push_back(QString::fromStdString(name) + ": " + s.path);
        }
    }
    if (hard)
        for (const auto& [kind, t] : byKind) hardTable[kind][name] = t;
    else
        photoReads[name] = readPaths;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
    state.counters["read"] = tally.read;
    state.counters["wrong"] = tally.wrong;
}

void PhotoSet(benchmark::State& state, Reader reader, const char* name) { runSet(state, photos(), reader, name, false); }
void HardSet(benchmark::State& state, Reader reader, const char* name) { runSet(state, hardSet(), reader, name, true); }

#ifdef QRTOOL_WECHAT
void WechatSet(benchmark::State& state, bool hard, Reader reader, const char* name) {
    if (!wechatDetector()) {
        state.SkipWithError("no model files (QRTOOL_WECHAT_MODELS names the folder bench/wechat_models.sh fills)");
        return;
    }
    runSet(state, hard ? hardSet() : photos(), reader, name, hard);
}
#endif

// The photo set split over two threads, as a batch on both cores would run it:
// pictures per second in real time.
void PhotoSetTwoThreads(benchmark::State& state) {
    std::atomic<int> read{0};
    for (auto _ : state) {
        read = 0;
        auto half = [&](size_t first) {
            for (size_t i = first; i < photos().size(); i += 2)
                read += recognizeFile(photos()[i].path).text.toUtf8() == *photos()[i].expected.begin();
        };
        std::thread other(half, 1);
        half(0);
        other.join();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(photos().size()));
    state.counters["read"] = read.load();
}

// ---- speed on generated photographs ----------------------------------------------

// A photograph-like JPEG of `size` px on its long side (4:3), noise on a gray
// ramp, with a symbol of a quarter of the short side in it or none.
QString speedPicture(int size, bool withSymbol) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QString("/speed-%1-%2.jpg").arg(size).arg(withSymbol);
    if (QFile::exists(path)) return path;
    const int w = size, h = size * 3 / 4;
    QImage picture(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(size);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = std::clamp(90 + 100 * x / w + static_cast<int>(rng.bounded(40)) - 20, 0, 255);
            row[x] = qRgb(v, v, v);
        }
    }
    if (withSymbol) {
        QRcode* code = QRcode_encodeString("https://example.com/speed/test?id=1234567890", 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        const int n = code->width, side = h / 4, module = std::max(1, side / (n + 8));
        QPainter p(&picture);
        p.fillRect(w / 3, h / 3, (n + 8) * module, (n + 8) * module, Qt::white);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (code->data[y * n + x] & 1)
                    p.fillRect(w / 3 + (x + 4) * module, h / 3 + (y + 4) * module, module, module, QColor(30, 30, 30));
        QRcode_free(code);
    }
    picture.save(path, "jpg", 90);
    return path;
}

void Speed(benchmark::State& state, Reader reader) {
    const bool withSymbol = state.range(1) != 0;
    const QString path = speedPicture(static_cast<int>(state.range(0)), withSymbol);
    size_t found = 0;
    for (auto _ : state) found = reader(path).size();
    if ((found > 0) != withSymbol) state.SkipWithError(withSymbol ? "symbol not read" : "a symbol where there is none");
}

// The readers that ran, in the tables' order, with their columns' headings.
const std::vector<std::pair<std::string, const char*>> readerColumns{
    {"ours", "ours"}, {"zxing", "zxing alone"}, {"zbar", "zbar alone"}, {"wechat", "wechat alone"}, {"wechat-bytes", "wechat bytes"}};

void printHardTable() {
    if (hardTable.empty()) return;
    std::vector<std::string> readers;
    std::printf("\n%-20s %6s", "kind", "total");
    for (const auto& [reader, heading] : readerColumns)
        if (std::any_of(hardTable.begin(), hardTable.end(), [&](const auto& row) { return row.second.count(reader) > 0; })) {
            readers.push_back(reader);
            std::printf(" %12s", heading);
        }
    std::printf("\n");
    std::map<std::string, Tally> sum;
    for (const auto& [kind, byReader] : hardTable) {
        std::printf("%-20s %6d", qPrintable(kind), byReader.begin()->second.total);
        for (const std::string& r : readers) {
            const auto it = byReader.find(r);
            const Tally t = it == byReader.end() ? Tally{} : it->second;
            std::printf(" %7d%s", t.read, t.wrong ? qPrintable(QString(" w%1").arg(t.wrong, -3)) : "     ");
            sum[r].read += t.read;
            sum[r].wrong += t.wrong;
            sum[r].total += t.total;
        }
        std::printf("\n");
    }
    std::printf("%-20s %6d", "all", sum[readers.front()].total);
    for (const std::string& r : readers) std::printf(" %7d w%-3d", sum[r].read, sum[r].wrong);
    std::printf("\n(w: pictures with a wrong text)\n");
}

void printPhotoUnion() {
    if (photoReads.empty()) return;
    std::set<QString> both = photoReads["zxing"];
    both.insert(photoReads["zbar"].begin(), photoReads["zbar"].end());
    std::printf("\nphoto set: ours %zu, zxing alone %zu, zbar alone %zu, zxing or zbar %zu",
                photoReads["ours"].size(), photoReads["zxing"].size(), photoReads["zbar"].size(), both.size());
    if (photoReads.count("wechat")) {
        std::set<QString> any = both;
        any.insert(photoReads["wechat"].begin(), photoReads["wechat"].end());
        std::printf(", wechat alone %zu (right bytes %zu), any of the three %zu", photoReads["wechat"].size(),
                    photoReads["wechat-bytes"].size(), any.size());
    }
    std::printf(" of %zu\n", photos().size());
}

} // namespace

BENCHMARK_CAPTURE(PhotoSet, ours, ours, "ours")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(PhotoSet, zxing_alone, zxingAlone, "zxing")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(PhotoSet, zbar_alone, zbarAlone, "zbar")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
#ifdef QRTOOL_WECHAT
// The second of each pair reuses the first's reads: its time means nothing.
BENCHMARK_CAPTURE(WechatSet, photos, false, wechatAlone, "wechat")->Name("PhotoSet/wechat_alone")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(WechatSet, photos_bytes, false, wechatAnyCharset, "wechat-bytes")->Name("PhotoSet/wechat_bytes")->Iterations(1);
#endif
BENCHMARK(PhotoSetTwoThreads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(HardSet, ours, ours, "ours")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(HardSet, zxing_alone, zxingAlone, "zxing")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(HardSet, zbar_alone, zbarAlone, "zbar")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
#ifdef QRTOOL_WECHAT
BENCHMARK_CAPTURE(WechatSet, hard, true, wechatAlone, "wechat")->Name("HardSet/wechat_alone")->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(WechatSet, hard_bytes, true, wechatAnyCharset, "wechat-bytes")->Name("HardSet/wechat_bytes")->Iterations(1);
#endif
// {long side, symbol present}
#define SPEED_ARGS ->Args({500, 1})->Args({2000, 1})->Args({6000, 1})->Args({4000, 0})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
BENCHMARK_CAPTURE(Speed, ours, ours) SPEED_ARGS;
BENCHMARK_CAPTURE(Speed, zxing_alone, zxingAlone) SPEED_ARGS;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    startUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printPhotoUnion();
    printHardTable();
    for (const QString& w : wrongPaths) std::printf("wrong text: %s\n", qPrintable(w));
    return 0;
}
