// The JPEG made from transformed blocks against libjpeg-turbo's own from the
// same planes, byte for byte: pictures that repeat no block (noise, where every
// transform and rounding shows), extremes of the sample range, sizes that are
// not whole blocks, and a picture with more distinct blocks than a thread
// keeps. Each case is encoded twice, the second time from what the first
// left behind in the thread.

#include "BlockJpeg.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// A test picture: its size, whether it is 4:2:0 colour or grey, and a function giving each sample
// from its position and plane (0 for luma, 1 and 2 for the two chroma planes).
struct Picture {
    int width, height;
    bool colour;                           // 4:2:0, else grey
    std::function<uint8_t(int x, int y, int plane)> sample;
};

// The buffers in data own the samples, and the views in planes point into them. planesOf sizes
// data before it takes any pointer, so a later resize of data would leave the views dangling.
struct Planes {
    std::vector<std::vector<uint8_t>> data;
    std::vector<blockjpeg::Plane> planes;
};

Planes planesOf(const Picture& p) {
    Planes out;
    const int count = p.colour ? 3 : 1;
    out.data.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Luma keeps the picture size, and each chroma plane is half of it rounded up: 33 x 17
        // gives chroma planes of 17 x 9.
        const int w = i == 0 ? p.width : (p.width + 1) / 2, h = i == 0 ? p.height : (p.height + 1) / 2;
        // TurboJPEG reads 4:2:0 luma to an even width and height: the last
        // column and row repeated, as the encoder takes them.
        const int evenW = p.colour ? (w + 1) / 2 * 2 : w, evenH = p.colour ? (h + 1) / 2 * 2 : h;
        // Three spare bytes per row make the stride differ from the width, so both encoders must
        // step rows by the stride. The spare bytes keep the 0xAB fill.
        const int stride = evenW + 3; // rows not packed
        auto& d = out.data[static_cast<size_t>(i)];
        d.assign(static_cast<size_t>(stride) * static_cast<size_t>(evenH), 0xAB);
        for (int y = 0; y < evenH; ++y)
            for (int x = 0; x < evenW; ++x)
                d[static_cast<size_t>(y * stride + x)] = p.sample(std::min(x, w - 1), std::min(y, h - 1), i);
        // The plane declares the true width and height, not the even ones, so blockjpeg sees the
        // picture's size. TurboJPEG reads the repeated edge from the same buffer.
        out.planes.push_back({d.data(), stride, w, h});
    }
    return out;
}

// Builds the reference with quality 75 and the accurate DCT, grey for one plane and 4:2:0
// otherwise. It returns an empty array when TurboJPEG fails, and the TurboJPEG buffer is copied
// before it is freed.
QByteArray turboJpeg(const Planes& in, int width, int height) {
    tjhandle handle = tjInitCompress();
    std::vector<const unsigned char*> data;
    std::vector<int> strides;
    for (const auto& p : in.planes) {
        data.push_back(p.data);
        strides.push_back(p.stride);
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompressFromYUVPlanes(handle, data.data(), width, strides.data(), height,
                                               in.planes.size() == 1 ? TJSAMP_GRAY : TJSAMP_420, &jpeg, &size, 75,
                                               TJFLAG_ACCURATEDCT);
    QByteArray bytes = failed ? QByteArray() : QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size));
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

// A fresh minstd_rand is seeded from the position and the plane, so each sample depends only on
// (x, y, plane) and comes out the same in both rounds. Neighbouring samples get unrelated values,
// so blocks almost never repeat.
uint8_t noise(int x, int y, int plane) {
    return static_cast<uint8_t>(std::minstd_rand(static_cast<unsigned>(x * 7919 + y * 104729 + plane * 15485863 + 1))());
}

TEST(BlockJpeg, SameBytesAsLibjpegTurboFromTheSamePlanes) {
    const struct {
        const char* what;
        Picture picture;
    } cases[] = {
        {"grey noise, 64 x 64", {64, 64, false, noise}},
        {"grey noise, 37 x 23: part blocks", {37, 23, false, noise}},
        {"grey, one pixel", {1, 1, false, [](int, int, int) { return uint8_t{77}; }}},
        {"grey, black and white pixels by turns", {40, 40, false, [](int x, int y, int) { return uint8_t((x + y) % 2 ? 255 : 0); }}},
        {"grey, all black", {24, 16, false, [](int, int, int) { return uint8_t{0}; }}},
        {"grey, all white", {24, 16, false, [](int, int, int) { return uint8_t{255}; }}},
        {"grey, ramps", {256, 9, false, [](int x, int y, int) { return uint8_t(x ^ (y * 29)); }}},
        {"grey noise, 1,600 x 1,600: more distinct blocks than are kept", {1600, 1600, false, noise}},
        {"colour noise, 33 x 17", {33, 17, true, noise}},
        {"colour noise, 500 x 500", {500, 500, true, noise}},
        {"colour, extremes by turns", {32, 48, true, [](int x, int y, int p) { return uint8_t((x / (p + 1) + y) % 2 ? 255 : 0); }}},
        {"colour, grey with flat colour planes", {50, 50, true, [](int x, int y, int p) { return p ? uint8_t{128} : uint8_t(x * y); }}},
    };
    // Both rounds run every case in order on the same thread, and the second round must reproduce
    // the first round's bytes exactly.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            const Planes planes = planesOf(c.picture);
            QString error;
            // An empty result means encode refused or failed, and error then holds the reason it
            // gives.
            const QByteArray made = blockjpeg::encode(planes.planes, &error);
            ASSERT_FALSE(made.isEmpty()) << c.what << ": " << error.toStdString();
            const QByteArray reference = turboJpeg(planes, c.picture.width, c.picture.height);
            ASSERT_FALSE(reference.isEmpty()) << c.what;
            // EXPECT rather than ASSERT lets every case and round report its own mismatch. The two
            // sizes show whether the files differ in length or only in content.
            EXPECT_EQ(made, reference) << c.what << ", round " << round + 1 << ": " << made.size() << " and "
                                       << reference.size() << " bytes";
        }
}

TEST(BlockJpeg, PlanesThatDoNotFitAreRefused) {
    std::vector<uint8_t> samples(64 * 64, 128);
    // A Plane is {data, stride, width, height}, as planesOf builds it. half has the correct chroma
    // size for a 64 x 64 luma plane, so the two-plane case fails only on the plane count, while
    // third (21 x 21) fails on size.
    const blockjpeg::Plane luma{samples.data(), 64, 64, 64}, half{samples.data(), 32, 32, 32},
        third{samples.data(), 21, 21, 21};
    const struct {
        const char* what;
        std::vector<blockjpeg::Plane> planes;
    } cases[] = {
        {"no plane", {}},
        {"two planes", {luma, half}},
        {"colour planes of the wrong size", {luma, third, third}},
        {"no width", {{samples.data(), 64, 0, 64}}},
        {"no samples", {{nullptr, 64, 64, 64}}},
        {"rows shorter than the picture", {{samples.data(), 10, 64, 64}}},
        {"wider than JPEG allows", {{samples.data(), 70000, 70000, 1}}},
    };
    for (const auto& c : cases) {
        QString error;
        // Every refusal must give an empty result and also a non-empty reason.
        EXPECT_TRUE(blockjpeg::encode(c.planes, &error).isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

} // namespace
