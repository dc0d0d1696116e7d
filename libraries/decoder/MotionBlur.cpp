#include "MotionBlur.h"

#include "PictureFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace decoder {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The gray at a point between pixels (bilinear), the nearest edge pixel's
// outside.
struct Gray {
    explicit Gray(const QImage& image)
        : bits(image.constBits()), stride(static_cast<size_t>(image.bytesPerLine())), w(image.width()),
          h(image.height()) {}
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
        for (size_t j = 0; j + 1 < samples.size(); ++j)
            slopes[j] = samples[j + 1] - samples[j];
        for (int k = 0; k <= most; ++k) {
            double s = 0;
            for (size_t j = 0; j + static_cast<size_t>(k) < slopes.size(); ++j)
                s += double(slopes[j]) * slopes[j + static_cast<size_t>(k)];
            r[static_cast<size_t>(k)] += s;
        }
    }
    const double zero = r[0];
    if (zero <= 0) return {};
    for (double& v : r)
        v /= zero;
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

// An in-place radix-2 FFT of n = 2^m points (real and imaginary parts apart),
// with its twiddle factors; the inverse is unscaled.
class Fft {
  public:
    explicit Fft(size_t n) : n_(n), cos_(n / 2), sin_(n / 2) {
        for (size_t k = 0; k < n / 2; ++k) {
            cos_[k] = static_cast<float>(std::cos(2 * kPi * double(k) / double(n)));
            sin_[k] = static_cast<float>(std::sin(2 * kPi * double(k) / double(n)));
        }
    }
    void operator()(std::vector<float>& re, std::vector<float>& im, bool inverse) const {
        for (size_t i = 1, j = 0; i < n_; ++i) {
            size_t bit = n_ >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        const float sign = inverse ? 1.0f : -1.0f;
        for (size_t len = 2; len <= n_; len <<= 1) {
            const size_t step = n_ / len;
            for (size_t i = 0; i < n_; i += len)
                for (size_t j = 0; j < len / 2; ++j) {
                    const float wr = cos_[j * step], wi = sign * sin_[j * step];
                    const size_t p = i + j, q = p + len / 2;
                    const float vr = re[q] * wr - im[q] * wi, vi = re[q] * wi + im[q] * wr;
                    re[q] = re[p] - vr;
                    im[q] = im[p] - vi;
                    re[p] += vr;
                    im[p] += vi;
                }
        }
    }

  private:
    size_t n_;
    std::vector<float> cos_, sin_;
};

// The motion is estimated, and the picture sharpened, on a copy of at most
// 800 pixels along its long side, averaged down by this factor.
int workingFactor(const QImage& picture) {
    return std::max(1, (std::max(picture.width(), picture.height()) + 799) / 800);
}

} // namespace

QImage wienerRows(const QImage& turned, double length, double noise) {
    const int w = turned.width(), h = turned.height();
    const int pad = static_cast<int>(std::ceil(2 * length)) + 2;
    size_t n = 1;
    while (n < static_cast<size_t>(w + 2 * pad))
        n <<= 1;
    // The box's frequency response (real and even: the box is symmetric).
    const int half = std::max(0, static_cast<int>(std::floor((length - 1) / 2)));
    const double edge = std::max(0.0, (length - (2 * half + 1)) / 2), total = 2 * half + 1 + 2 * edge;
    std::vector<float> gain(n);
    for (size_t f = 0; f < n; ++f) {
        const double omega = 2 * kPi * double(f) / double(n);
        double r = 1;
        for (int j = 1; j <= half; ++j)
            r += 2 * std::cos(omega * j);
        r += 2 * edge * std::cos(omega * (half + 1));
        r /= total;
        gain[f] = static_cast<float>(r / (r * r + noise) / double(n));
    }
    const Fft fft(n);
    QImage out(w, h, QImage::Format_Grayscale8);
    std::vector<float> re(n), im(n);
    // The row mirrored at both ends, so that its ends make no edges.
    auto load = [&](std::vector<float>& to, int y) {
        const uchar* row = turned.constScanLine(y);
        const long period = 2L * w;
        for (size_t i = 0; i < n; ++i) {
            long x = ((static_cast<long>(i) - pad) % period + period) % period;
            if (x >= w) x = period - 1 - x;
            to[i] = row[x];
        }
    };
    auto store = [&](const std::vector<float>& from, int y) {
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            o[x] = static_cast<uchar>(std::clamp(from[static_cast<size_t>(x + pad)], 0.0f, 255.0f));
    };
    // Two rows at once, one as the real part and one as the imaginary: a real,
    // even response filters each on its own.
    for (int y = 0; y < h; y += 2) {
        load(re, y);
        if (y + 1 < h)
            load(im, y + 1);
        else
            std::fill(im.begin(), im.end(), 0.0f);
        fft(re, im, false);
        for (size_t f = 0; f < n; ++f) {
            re[f] *= gain[f];
            im[f] *= gain[f];
        }
        fft(re, im, true);
        store(re, y);
        if (y + 1 < h) store(im, y + 1);
    }
    return out;
}

std::vector<MotionBlur> motionBlurGuesses(const QImage& picture) {
    if (picture.format() != QImage::Format_Grayscale8 || std::min(picture.width(), picture.height()) < 60)
        return {};
    const int k = workingFactor(picture);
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
        if (std::any_of(out.begin(), out.end(), [&](const MotionBlur& m) {
                return std::abs(std::remainder(m.degrees - d, 180.0)) < 1;
            }))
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
    QTransform toPicture(c, s, -s, c, w / 2.0 - (tw / 2.0) * c + (th / 2.0) * s,
                         h / 2.0 - (tw / 2.0) * s - (th / 2.0) * c);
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

void forEachDeblurred(const QImage& gray, const std::function<bool(const QImage&, double)>& read) {
    if (gray.format() != QImage::Format_Grayscale8) return;
    const int k = workingFactor(gray);
    const QImage small = k > 1 ? averagedDown(gray, k) : gray;
    const std::vector<MotionBlur> guesses = motionBlurGuesses(small);
    auto sharpened = [](const QImage& picture, const MotionBlur& blur, double length) {
        const TurnedPicture turned = turnedAlong(picture, blur.degrees);
        return turnedBack(wienerRows(turned.image, length, 0.01), turned.toPicture, picture.width(),
                          picture.height());
    };
    // Each guess at its length, then the likeliest a little shorter and longer.
    for (const MotionBlur& blur : guesses)
        if (read(sharpened(small, blur, blur.length), k)) return;
    if (guesses.empty()) return;
    for (double f : {1.15, 0.87})
        if (read(sharpened(small, guesses[0], guesses[0].length * f), k)) return;
    // Modules of a picture averaged down may be too small to read: the
    // likeliest guess once more at full size.
    if (k > 1) read(sharpened(gray, guesses[0], guesses[0].length * k), 1.0);
}

} // namespace decoder
