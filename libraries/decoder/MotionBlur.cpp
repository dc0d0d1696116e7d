#include "MotionBlur.h"

#include "PictureFile.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cmath>
#include <vector>

namespace decoder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The gray at a point between pixels (bilinear), the nearest edge pixel's
// outside.
struct Gray {
    explicit Gray(const QImage& image)
        : bits(image.constBits()), stride(static_cast<size_t>(image.bytesPerLine())), w(image.width()), h(image.height()) {}
    const uchar* bits;
    size_t stride;
    int w, h;
    float at(double x, double y) const {
        x = std::clamp(x, 0.0, w - 1.001);
        y = std::clamp(y, 0.0, h - 1.001);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
        const uchar* r0 = bits + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0);
        const uchar* r1 = r0 + stride;
        return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
    }
};

// The correlation of the picture's slopes along a direction with the slopes
// `lag` pixels further along, for lags 0..most, over parallel lines `gap`
// pixels apart (unit steps along each); normalised by lag 0's.
std::vector<double> slopeCorrelation(const Gray& gray, double degrees, int most, double gap) {
    const double a = degrees * kPi / 180, ex = std::cos(a), ey = std::sin(a);
    const double cx = gray.w / 2.0, cy = gray.h / 2.0, reach = std::hypot(gray.w, gray.h) / 2;
    std::vector<double> r(static_cast<size_t>(most) + 1, 0.0);
    std::vector<float> samples, slopes;
    for (double c = -reach; c <= reach; c += gap) {
        // The part of the line inside the picture.
        samples.clear();
        for (double t = -reach; t <= reach; t += 1) {
            const double x = cx - c * ey + t * ex, y = cy + c * ex + t * ey;
            if (x < 0 || y < 0 || x > gray.w - 1 || y > gray.h - 1) {
                if (!samples.empty()) break;
                continue;
            }
            samples.push_back(gray.at(x, y));
        }
        if (samples.size() < static_cast<size_t>(2 * most)) continue;
        slopes.resize(samples.size() - 1);
        for (size_t j = 0; j + 1 < samples.size(); ++j) slopes[j] = samples[j + 1] - samples[j];
        for (int k = 0; k <= most; ++k) {
            double s = 0;
            for (size_t j = 0; j + static_cast<size_t>(k) < slopes.size(); ++j) s += double(slopes[j]) * slopes[j + static_cast<size_t>(k)];
            r[static_cast<size_t>(k)] += s;
        }
    }
    const double zero = r[0];
    if (zero <= 0) return {};
    for (double& v : r) v /= zero;
    return r;
}

// The deepest dip of a correlation at lags of `least` and more: its depth
// (negative) and its lag, between samples by a parabola through the three
// around it.
struct Dip {
    double depth = 0;
    double lag = 0;
};

Dip deepestDip(const std::vector<double>& r, int least) {
    Dip dip;
    size_t at = 0;
    for (size_t k = static_cast<size_t>(least); k + 1 < r.size(); ++k)
        if (r[k] < dip.depth && r[k] <= r[k - 1] && r[k] <= r[k + 1]) {
            dip.depth = r[k];
            at = k;
        }
    if (at == 0) return dip;
    const double l = r[at - 1], m = r[at], h = r[at + 1], den = l - 2 * m + h;
    dip.lag = double(at) + (den > 1e-12 ? std::clamp(0.5 * (l - h) / den, -0.5, 0.5) : 0.0);
    return dip;
}

// The box kernel of a fractional length applied along a row (edges repeated):
// whole taps within (length - 1) / 2 of the centre, the rest shared by the two
// taps beyond.
void boxAlong(const std::vector<float>& in, std::vector<float>& out, double length, std::vector<double>& prefix) {
    const int n = static_cast<int>(in.size());
    const int half = std::max(0, static_cast<int>(std::floor((length - 1) / 2)));
    const float edge = static_cast<float>(std::max(0.0, (length - (2 * half + 1)) / 2));
    const int pad = half + 2;
    prefix.assign(static_cast<size_t>(n + 2 * pad + 1), 0.0);
    auto value = [&](int i) { return in[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
    for (int i = -pad; i < n + pad; ++i) prefix[static_cast<size_t>(i + pad + 1)] = prefix[static_cast<size_t>(i + pad)] + value(i);
    const float norm = static_cast<float>(1.0 / (2 * half + 1 + 2 * edge));
    for (int i = 0; i < n; ++i) {
        const double whole = prefix[static_cast<size_t>(i + half + pad + 1)] - prefix[static_cast<size_t>(i - half + pad)];
        out[static_cast<size_t>(i)] = (static_cast<float>(whole) + edge * (value(i - half - 1) + value(i + half + 1))) * norm;
    }
}

// An in-place radix-2 FFT (inverse: conjugate exponent, unscaled).
void fft(std::vector<std::complex<float>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = 2 * kPi / double(len) * (inverse ? 1 : -1);
        const std::complex<float> wl(static_cast<float>(std::cos(ang)), static_cast<float>(std::sin(ang)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1);
            for (size_t j = 0; j < len / 2; ++j) {
                const std::complex<float> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

} // namespace

QImage wienerRows(const QImage& turned, double length, double noise) {
    const int w = turned.width(), h = turned.height();
    const int pad = static_cast<int>(std::ceil(2 * length)) + 2;
    size_t n = 1;
    while (n < static_cast<size_t>(w + 2 * pad)) n <<= 1;
    // The box's frequency response (real: the box is symmetric).
    const int half = std::max(0, static_cast<int>(std::floor((length - 1) / 2)));
    const double edge = std::max(0.0, (length - (2 * half + 1)) / 2), total = 2 * half + 1 + 2 * edge;
    std::vector<float> gain(n);
    for (size_t f = 0; f < n; ++f) {
        const double omega = 2 * kPi * double(f) / double(n);
        double r = 1;
        for (int j = 1; j <= half; ++j) r += 2 * std::cos(omega * j);
        r += 2 * edge * std::cos(omega * (half + 1));
        r /= total;
        gain[f] = static_cast<float>(r / (r * r + noise));
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<std::complex<float>> a(n);
    for (int y = 0; y < h; ++y) {
        const uchar* row = turned.constScanLine(y);
        // The row mirrored at both ends, so that its ends make no edges.
        for (size_t i = 0; i < n; ++i) {
            long x = static_cast<long>(i) - pad;
            const long period = 2L * w;
            x = ((x % period) + period) % period;
            if (x >= w) x = period - 1 - x;
            a[i] = static_cast<float>(row[x]);
        }
        fft(a, false);
        for (size_t f = 0; f < n; ++f) a[f] *= gain[f];
        fft(a, true);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            o[x] = static_cast<uchar>(std::clamp(a[static_cast<size_t>(x + pad)].real() / float(n), 0.0f, 255.0f));
    }
    return out;
}

std::vector<MotionBlur> motionBlurGuesses(const QImage& picture) {
    if (picture.format() != QImage::Format_Grayscale8 || std::min(picture.width(), picture.height()) < 60) return {};
    // Estimated on a copy of at most 800 pixels along its long side.
    const int k = std::max(1, (std::max(picture.width(), picture.height()) + 799) / 800);
    const QImage small = k > 1 ? averagedDown(picture, k) : picture;
    const Gray gray(small);
    const int most = std::clamp(std::min(gray.w, gray.h) / 8, 8, 40);
    // The slopes' second moments: a blur flattens the slopes along the motion.
    double xx = 0, yy = 0, xy = 0;
    for (int y = 1; y + 1 < gray.h; ++y) {
        const uchar* up = gray.bits + static_cast<size_t>(y - 1) * gray.stride;
        const uchar* row = up + gray.stride;
        const uchar* down = row + gray.stride;
        for (int x = 1; x + 1 < gray.w; ++x) {
            const double gx = row[x + 1] - row[x - 1], gy = down[x] - up[x];
            xx += gx * gx;
            yy += gy * gy;
            xy += gx * gy;
        }
    }
    const double trace = xx + yy;
    if (trace <= 0) return {};
    // Noise and sharp pictures have slopes of every direction alike.
    const double spread = std::sqrt((xx - yy) * (xx - yy) / 4 + xy * xy) / (trace / 2);
    if (spread < 0.15) return {};
    const double flattest = 0.5 * std::atan2(2 * xy, xx - yy) * 180 / kPi + 90;
    Dip best;
    double bestDegrees = flattest;
    for (double d = flattest - 12; d <= flattest + 12.01; d += 2) {
        const Dip dip = deepestDip(slopeCorrelation(gray, d, most, 3), 3);
        if (dip.depth < best.depth) {
            best = dip;
            bestDegrees = d;
        }
    }
    if (best.depth > -0.15) return {};
    // A symbol's rows and columns pull the flattest slopes' direction toward
    // them and the deepest dip's toward its diagonals: halfway between first.
    std::vector<MotionBlur> out;
    for (double d : {(flattest + bestDegrees) / 2, flattest, bestDegrees}) {
        if (std::any_of(out.begin(), out.end(), [&](const MotionBlur& m) { return std::abs(std::remainder(m.degrees - d, 180.0)) < 1; }))
            continue;
        const Dip dip = deepestDip(slopeCorrelation(gray, d, most, 2), 3);
        if (dip.depth > -0.15) continue;
        out.push_back({std::fmod(d + 360, 180), dip.lag * k});
    }
    return out;
}

TurnedPicture turnedAlong(const QImage& picture, double degrees) {
    // Turned by -degrees: the motion then runs along the rows.
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const int w = picture.width(), h = picture.height();
    const int tw = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s))) + 2;
    const int th = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c))) + 2;
    // A turned pixel (u, v) comes from centre + (u - tw/2) e + (v - th/2) n.
    QTransform toPicture(c, s, -s, c, w / 2.0 - (tw / 2.0) * c + (th / 2.0) * s, h / 2.0 - (tw / 2.0) * s - (th / 2.0) * c);
    const Gray gray(picture);
    QImage out(tw, th, QImage::Format_Grayscale8);
    for (int v = 0; v < th; ++v) {
        uchar* row = out.scanLine(v);
        for (int u = 0; u < tw; ++u) {
            const QPointF p = toPicture.map(QPointF(u + 0.5, v + 0.5));
            row[u] = static_cast<uchar>(std::lround(gray.at(p.x() - 0.5, p.y() - 0.5)));
        }
    }
    return {out, toPicture};
}

QImage sharpenedRows(const QImage& turned, double length, int iterations) {
    const int w = turned.width(), h = turned.height();
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<float> observed(static_cast<size_t>(w)), estimate(observed.size()), blurred(observed.size()),
        ratio(observed.size()), back(observed.size());
    std::vector<double> prefix;
    for (int y = 0; y < h; ++y) {
        const uchar* row = turned.constScanLine(y);
        for (int x = 0; x < w; ++x) observed[static_cast<size_t>(x)] = row[x] + 8.0f;
        estimate = observed;
        for (int i = 0; i < iterations; ++i) {
            boxAlong(estimate, blurred, length, prefix);
            for (size_t x = 0; x < ratio.size(); ++x) ratio[x] = observed[x] / std::max(1.0f, blurred[x]);
            boxAlong(ratio, back, length, prefix);
            for (size_t x = 0; x < estimate.size(); ++x) estimate[x] = std::min(4096.0f, estimate[x] * back[x]);
        }
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x) o[x] = static_cast<uchar>(std::clamp(estimate[static_cast<size_t>(x)] - 8.0f, 0.0f, 255.0f));
    }
    return out;
}

QImage turnedBack(const QImage& turned, const QTransform& toPicture, int width, int height) {
    const QTransform fromPicture = toPicture.inverted();
    const Gray gray(turned);
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QPointF p = fromPicture.map(QPointF(x + 0.5, y + 0.5));
            row[x] = static_cast<uchar>(std::lround(gray.at(p.x() - 0.5, p.y() - 0.5)));
        }
    }
    return out;
}

void forEachDeblurred(const QImage& gray, const std::function<bool(const QImage&)>& read) {
    std::vector<MotionBlur> guesses = motionBlurGuesses(gray);
    for (const MotionBlur& blur : guesses) {
        const TurnedPicture turned = turnedAlong(gray, blur.degrees);
        auto readBack = [&](const QImage& sharp) { return read(turnedBack(sharp, turned.toPicture, gray.width(), gray.height())); };
        for (double f : {1.0, 1.12, 0.9}) {
            const double length = blur.length * f;
            if (length < 2) continue;
            if (readBack(wienerRows(turned.image, length, 0.01))) return;
            // Richardson-Lucy's steps ring less where the Wiener filter's
            // ringing hides the modules; they cost several times more.
            if (f == 1.0 && readBack(sharpenedRows(turned.image, length, 60))) return;
        }
    }
}

} // namespace decoder
