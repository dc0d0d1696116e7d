#pragma once
// The luma (brightness) plane of one camera frame, as the camera gives it: a
// planar frame (NV12, NV21, I420, YV12, Y8) is read in place; packed YUV
// (YUYV, UYVY) gives every second byte; an MJPEG frame is decompressed straight
// to grey (TurboJPEG, TJPF_GRAY). Only RGB frames, which cameras rarely give,
// are weighed into luma.

#include <QString>
#include <QVideoFrame>
#include <cstdint>
#include <vector>

struct LumaView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
};

class FrameLuma {
  public:
    // Maps frame for reading (a shared frame is not copied) and finds its luma.
    explicit FrameLuma(QVideoFrame frame);
    ~FrameLuma();
    FrameLuma(const FrameLuma&) = delete;
    FrameLuma& operator=(const FrameLuma&) = delete;

    // Empty (data null) when the frame cannot be mapped or its format is not
    // one of those above; error() says why.
    LumaView view() const { return view_; }
    const QString& error() const { return error_; }

  private:
    QVideoFrame frame_;
    bool mapped_ = false;
    std::vector<std::uint8_t> gathered_; // luma picked out of a packed or compressed frame
    LumaView view_;
    QString error_;
};

// The frame's bytes in memory of our own. A frame the camera backend hands
// out may live in memory it takes back (PipeWire's buffers of the producer):
// what is kept beyond the moment of delivery is a copy. Invalid when the frame
// cannot be mapped.
QVideoFrame ownedCopy(const QVideoFrame& frame);

// The largest frame read, in pixels (a 8K frame); larger ones are refused.
inline constexpr long long kMaxFramePixels = 7680LL * 4320LL;
