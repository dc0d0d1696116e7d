#pragma once
// Reads QR symbols from camera frames without holding the picture up: frames
// are handed over from whatever thread delivers them (the camera's capture
// thread) and a reader thread reads only the newest, dropping the ones that
// came while it was busy. Each frame's luma goes to ZXing-C++ as it is (the
// fast read); when that has found nothing for a while, a copy of a frame goes
// to the recognition library's own stages on a third, low-priority thread, at
// most once in a while, so the fast read keeps the camera's pace.

#include "CameraFrame.h"
#include "CameraHandOver.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPolygonF>
#include <QSize>
#include <QVideoFrame>
#include <atomic>
#include <thread>

struct CameraSymbol {
    QString text;
    QPolygonF corners; // in the frame's pixels, from the corner at the top-left finder pattern on
};

struct CameraReading {
    quint64 frame = 0;    // the frame's number, counted from 1 as frames are offered
    qint64 timeUs = 0;    // the frame's time (its start time, or when it was offered), microseconds
    qint64 offeredUs = 0; // when it was offered, on a steady clock (steadyMicroseconds)
    QSize size;           // the frame's size
    QList<CameraSymbol> symbols;
    bool deep = false; // read by the recognition library's stages rather than the fast read
    QString error;     // why the frame could not be read ("" when it was)
};
Q_DECLARE_METATYPE(CameraReading)

// A steady clock, in microseconds.
qint64 steadyMicroseconds();

// Which way round the fast read looks at frames; kept from frame to frame.
struct FastReadState {
    bool mirrored = false;   // frames come mirrored (the last symbol was read so)
    bool probeOther = false; // try the other way too on the next frame without a symbol
};

// The fast read of one luma plane: every QR symbol ZXing-C++ finds in it.
QList<CameraSymbol> readLumaFast(const LumaView& luma, FastReadState& state);

class CameraReader : public QObject {
    Q_OBJECT
  public:
    struct Options {
        bool deepRead = true;           // use the library's stages at all
        qint64 deepAfterUs = 1'000'000; // the fast read found nothing for this long
        qint64 deepEveryUs = 2'000'000; // and the last deep read began this long ago
    };
    struct Counts {
        quint64 offered = 0; // frames handed over
        quint64 dropped = 0; // replaced by a newer one before the reader took them
        quint64 read = 0;    // frames the fast read went through
        quint64 deep = 0;    // deep reads begun
    };

    explicit CameraReader(QObject* parent = nullptr) : CameraReader(Options{}, parent) {}
    explicit CameraReader(Options options, QObject* parent = nullptr);
    ~CameraReader() override; // stops and joins both threads

    // Hands a frame over; any thread. Returns its number.
    quint64 offer(const QVideoFrame& frame);
    // Paused, offered frames are dropped unread.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    Counts counts() const;

  signals:
    // One for every frame read (also when nothing was found, so outlines go),
    // and one for every deep read; emitted on the reader's threads.
    void frameRead(const CameraReading& reading);

  private:
    struct Offered {
        QVideoFrame frame;
        quint64 number;
        qint64 timeUs;
        qint64 offeredUs;
    };
    struct DeepJob {
        std::vector<std::uint8_t> luma;
        int width, height;
        quint64 number;
        qint64 timeUs;
        qint64 offeredUs;
    };
    void readLoop();
    void deepLoop();

    const Options options_;
    NewestSlot<Offered> frames_;
    NewestSlot<DeepJob> deepJobs_;
    std::atomic<bool> paused_{false};
    std::atomic<bool> deepBusy_{false};
    std::atomic<bool> deepFound_{false}; // the deep read found what the fast one did not
    std::atomic<quint64> offered_{0};
    std::atomic<quint64> read_{0};
    std::atomic<quint64> deep_{0};
    std::thread reader_;
    std::thread deepReader_;
};
