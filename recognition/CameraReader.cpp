#include "CameraReader.h"

#include "Recognizer.h"
#include "VendorLibrary.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

qint64 steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

QPolygonF cornersOf(const ZXing::Position& p) {
    return QPolygonF({QPointF(p.topLeft().x, p.topLeft().y), QPointF(p.topRight().x, p.topRight().y),
                      QPointF(p.bottomRight().x, p.bottomRight().y),
                      QPointF(p.bottomLeft().x, p.bottomLeft().y)});
}

// A symbol's bytes as text: UTF-8 when they are, else ZXing's reading of them.
QString textOf(const ZXing::Result& r) {
    const ZXing::ByteArray& bytes = r.bytes();
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QString text = QString::fromUtf8(raw);
    if (text.toUtf8() == raw) return text;
    return QString::fromStdString(r.text());
}

} // namespace

namespace {

// Every symbol ZXing-C++ reads in luma, turned left to right first when
// mirrored (corners given back in luma's own pixels). undecoded: a symbol was
// found but not read.
QList<CameraSymbol> readOriented(const LumaView& luma, bool mirrored, bool& undecoded) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // A camera frame is read 30 times a second: the quick finder scan, no
    // rotations (a QR symbol is found at any angle anyway).
    hints.setTryHarder(false);
    hints.setTryRotate(false);
    hints.setTryDownscale(true);
    hints.setReturnErrors(true);
    std::vector<std::uint8_t> flipped;
    ZXing::ImageView view(luma.data, luma.width, luma.height, ZXing::ImageFormat::Lum, luma.stride);
    if (mirrored) {
        flipped.resize(static_cast<size_t>(luma.width) * luma.height);
        for (int y = 0; y < luma.height; ++y) {
            const std::uint8_t* src = luma.data + static_cast<ptrdiff_t>(y) * luma.stride;
            std::reverse_copy(src, src + luma.width, flipped.data() + static_cast<size_t>(y) * luma.width);
        }
        view = ZXing::ImageView(flipped.data(), luma.width, luma.height, ZXing::ImageFormat::Lum);
    }
    QList<CameraSymbol> found;
    undecoded = false;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) {
            undecoded = true;
            continue;
        }
        QPolygonF corners = cornersOf(r.position());
        if (mirrored)
            for (QPointF& p : corners)
                p.setX(luma.width - 1 - p.x());
        found.append(CameraSymbol{textOf(r), corners});
    }
    return found;
}

} // namespace

QList<CameraSymbol> readLumaFast(const LumaView& luma, FastReadState& state) {
    if (!luma.data || luma.width <= 0 || luma.height <= 0) return {};
    bool undecoded = false;
    QList<CameraSymbol> found = readOriented(luma, state.mirrored, undecoded);
    // The other way round only when something looked like a symbol or the
    // library's stages just read what this did not (a camera that mirrors
    // its picture, a symbol seen in a mirror): a frame without a symbol costs
    // one read. The way that read is kept for the frames after.
    if (found.isEmpty() && (undecoded || state.probeOther)) {
        bool ignored = false;
        found = readOriented(luma, !state.mirrored, ignored);
        if (!found.isEmpty()) state.mirrored = !state.mirrored;
    }
    state.probeOther = false;
    return found;
}

CameraReader::CameraReader(Options options, QObject* parent) : QObject(parent), options_(options) {
    qRegisterMetaType<CameraReading>();
    reader_ = std::thread([this] { readLoop(); });
    if (options_.deepRead) deepReader_ = std::thread([this] { deepLoop(); });
}

CameraReader::~CameraReader() {
    frames_.close();
    deepJobs_.close();
    reader_.join();
    if (deepReader_.joinable()) deepReader_.join();
}

quint64 CameraReader::offer(const QVideoFrame& frame) {
    const quint64 number = ++offered_;
    if (paused_) return number;
    const qint64 start = frame.startTime();
    const qint64 now = steadyMicroseconds();
    frames_.put(Offered{frame, number, start >= 0 ? start : now, now});
    return number;
}

CameraReader::Counts CameraReader::counts() const {
    return {offered_.load(), frames_.droppedCount(), read_.load(), deep_.load()};
}

void CameraReader::readLoop() {
    qint64 lastFoundUs = -1;
    qint64 lastDeepUs = -1;
    FastReadState fast;
    while (std::optional<Offered> offered = frames_.take()) {
        if (paused_) continue;
        CameraReading reading;
        reading.frame = offered->number;
        reading.timeUs = offered->timeUs;
        reading.offeredUs = offered->offeredUs;
        {
            const FrameLuma luma(std::move(offered->frame));
            const LumaView view = luma.view();
            reading.size = QSize(view.width, view.height);
            reading.error = luma.error();
            if (deepFound_.exchange(false)) fast.probeOther = true;
            if (view.data) reading.symbols = readLumaFast(view, fast);
            ++read_;
            const qint64 now = reading.timeUs;
            if (lastFoundUs < 0 || !reading.symbols.isEmpty()) lastFoundUs = now;
            // Nothing found for a while: the library's stages, on a copy, when
            // they are idle and have not just run.
            if (options_.deepRead && view.data && reading.symbols.isEmpty() &&
                now - lastFoundUs >= options_.deepAfterUs &&
                (lastDeepUs < 0 || now - lastDeepUs >= options_.deepEveryUs) && !deepBusy_) {
                DeepJob job{{}, view.width, view.height, reading.frame, now, reading.offeredUs};
                job.luma.resize(static_cast<size_t>(view.width) * view.height);
                for (int y = 0; y < view.height; ++y)
                    std::copy_n(view.data + static_cast<ptrdiff_t>(y) * view.stride, view.width,
                                job.luma.data() + static_cast<size_t>(y) * view.width);
                lastDeepUs = now;
                deepBusy_ = true;
                deepJobs_.put(std::move(job));
            }
        }
        emit frameRead(reading);
    }
}

void CameraReader::deepLoop() {
    // The fast read and the picture come first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    while (std::optional<DeepJob> job = deepJobs_.take()) {
        ++deep_;
        CameraReading reading;
        reading.frame = job->number;
        reading.timeUs = job->timeUs;
        reading.offeredUs = job->offeredUs;
        reading.size = QSize(job->width, job->height);
        reading.deep = true;
        try {
            const std::optional<Recognition> r =
                recognizeGrayPicture(job->luma.data(), job->width, job->height, job->width);
            if (r)
                for (const DecodedSymbol& s : r->symbols)
                    reading.symbols.append(CameraSymbol{s.text, QPolygonF(s.position)});
        } catch (const LibraryUnavailable&) {
            // The fast read goes on alone.
        }
        deepBusy_ = false;
        if (reading.symbols.isEmpty()) continue;
        deepFound_ = true;
        emit frameRead(reading);
    }
}
