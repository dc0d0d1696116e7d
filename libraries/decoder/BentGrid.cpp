#include "BentGrid.h"

#include "Version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace decoder {

namespace {

// A plane projective transform, p' = H p in homogeneous coordinates.
class Projective {
public:
    Projective() = default;
    // Maps the unit square (0,0) (1,0) (1,1) (0,1) onto the quadrilateral q.
    static Projective fromSquare(const std::array<QPointF, 4>& q) {
        const double x0 = q[0].x(), y0 = q[0].y(), x1 = q[1].x(), y1 = q[1].y();
        const double x2 = q[2].x(), y2 = q[2].y(), x3 = q[3].x(), y3 = q[3].y();
        const double dx3 = x0 - x1 + x2 - x3, dy3 = y0 - y1 + y2 - y3;
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        double g = 0, h = 0;
        if (std::abs(den) > 1e-12) {
            g = (dx3 * dy2 - dx2 * dy3) / den;
            h = (dx1 * dy3 - dx3 * dy1) / den;
        }
        Projective p;
        p.m_ = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
        return p;
    }
    // Maps the quadrilateral `from` onto `to`, corner by corner.
    static Projective between(const std::array<QPointF, 4>& from, const std::array<QPointF, 4>& to) {
        return fromSquare(to).after(fromSquare(from).inverted());
    }
    QPointF operator()(double x, double y) const {
        const double w = m_[6] * x + m_[7] * y + m_[8];
        if (std::abs(w) < 1e-12) return {1e9, 1e9};
        return {(m_[0] * x + m_[1] * y + m_[2]) / w, (m_[3] * x + m_[4] * y + m_[5]) / w};
    }

private:
    Projective after(const Projective& o) const {
        Projective r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += m_[static_cast<size_t>(3 * i + k)] * o.m_[static_cast<size_t>(3 * k + j)];
                r.m_[static_cast<size_t>(3 * i + j)] = s;
            }
        return r;
    }
    // The adjugate: the inverse up to a factor, which a projective map ignores.
    Projective inverted() const {
        const auto& a = m_;
        Projective r;
        r.m_ = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
                a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
                a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
        return r;
    }
    std::array<double, 9> m_{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A gray picture's pixels, read without a call per pixel.
struct Pixels {
    explicit Pixels(const QImage& gray)
        : bits(gray.constBits()), stride(static_cast<size_t>(gray.bytesPerLine())), w(gray.width()), h(gray.height()) {}
    const uchar* bits;
    size_t stride;
    int w, h;
    int at(int x, int y) const { return bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; }
};

// The picture's gray at a point between pixels; -1 outside.
double grayAt(const Pixels& gray, QPointF p) {
    const double x = p.x() - 0.5, y = p.y() - 0.5;
    if (!(x >= 0 && y >= 0 && x < gray.w - 1 && y < gray.h - 1)) {
        const double fx = std::floor(p.x()), fy = std::floor(p.y());
        if (!(fx >= 0 && fy >= 0 && fx < gray.w && fy < gray.h)) return -1;
        return gray.at(static_cast<int>(fx), static_cast<int>(fy));
    }
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const double fx = x - x0, fy = y - y0;
    const uchar* r0 = gray.bits + static_cast<size_t>(y0) * gray.stride + static_cast<size_t>(x0);
    const uchar* r1 = r0 + gray.stride;
    return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
}

// The modules that every symbol of the version has: 1 dark, 0 light, -1 data.
std::vector<int8_t> functionModules(int version) {
    const int d = 17 + 4 * version;
    std::vector<int8_t> m(static_cast<size_t>(d * d), -1);
    auto set = [&](int c, int r, int v) {
        if (c >= 0 && r >= 0 && c < d && r < d) m[static_cast<size_t>(r * d + c)] = static_cast<int8_t>(v);
    };
    for (int i = 8; i < d - 8; ++i) {
        set(i, 6, i % 2 == 0);
        set(6, i, i % 2 == 0);
    }
    for (const auto& [cx, cy] : {std::pair{3, 3}, std::pair{d - 4, 3}, std::pair{3, d - 4}})
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int ring = std::max(std::abs(dx), std::abs(dy));
                set(cx + dx, cy + dy, ring != 2 && ring != 4);
            }
    const std::vector<int> pos = qr::alignmentCentres(version);
    for (int y : pos)
        for (int x : pos) {
            if ((x == 6 && y == 6) || (x == 6 && y == d - 7) || (x == d - 7 && y == 6)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) set(x + dx, y + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    return m;
}

// Finds a square pattern of rings (ring r of `rings` dark or light) near
// `guess`, where one module step is `ex` along the rows and `ey` down the
// columns: the offset within `radius` pixels that correlates best with it.
// Nothing when nothing there correlates with the pattern at least `least`.
std::optional<QPointF> findPattern(const Pixels& gray, QPointF guess, QPointF ex, QPointF ey, const std::vector<int>& rings,
                                   double radius, double least = 0.3) {
    const int half = static_cast<int>(rings.size()) - 1;
    std::vector<QPointF> offsets;
    std::vector<double> want;
    for (int j = -half; j <= half; ++j)
        for (int i = -half; i <= half; ++i)
            for (const auto& [si, sj] : {std::pair{-0.25, -0.25}, std::pair{0.25, -0.25}, std::pair{-0.25, 0.25},
                                         std::pair{0.25, 0.25}, std::pair{0.0, 0.0}}) {
                offsets.push_back(ex * (i + si) + ey * (j + sj));
                want.push_back(rings[static_cast<size_t>(std::max(std::abs(i), std::abs(j)))] ? 0.0 : 1.0);
            }
    double wantMean = 0;
    for (double w : want) wantMean += w;
    wantMean /= double(want.size());
    const double module = std::min(std::hypot(ex.x(), ex.y()), std::hypot(ey.x(), ey.y()));
    const double step = std::max(0.34, module / 5);
    double best = least;
    std::optional<QPointF> found;
    std::vector<double> got(offsets.size());
    for (double dy = -radius; dy <= radius; dy += step)
        for (double dx = -radius; dx <= radius; dx += step) {
            const QPointF c = guess + QPointF(dx, dy);
            double mean = 0;
            bool inside = true;
            for (size_t k = 0; k < offsets.size() && inside; ++k) {
                got[k] = grayAt(gray, c + offsets[k]);
                inside = got[k] >= 0;
                mean += got[k];
            }
            if (!inside) continue;
            mean /= double(got.size());
            double sxy = 0, sxx = 0, syy = 0;
            for (size_t k = 0; k < got.size(); ++k) {
                const double a = got[k] - mean, b = want[k] - wantMean;
                sxy += a * b;
                sxx += a * a;
                syy += b * b;
            }
            const double r = sxx > 0 ? sxy / std::sqrt(sxx * syy) : 0;
            if (r > best) {
                best = r;
                found = c;
            }
        }
    return found;
}

// A mesh of points over the symbol at module coordinates us x us (evenly
// spaced from 0), each with its place in the picture; between them the map is
// bilinear.
struct Mesh {
    std::vector<double> us;
    std::vector<QPointF> at; // row by row
    size_t n() const { return us.size(); }
    QPointF& node(size_t i, size_t j) { return at[j * n() + i]; }
    const QPointF& node(size_t i, size_t j) const { return at[j * n() + i]; }
    // The cell holding coordinate u (the outer cells stretch beyond the mesh).
    size_t cell(double u) const {
        const double k = std::floor(u / (us[1] - us[0]));
        return static_cast<size_t>(std::clamp(k, 0.0, double(n() - 2)));
    }
    QPointF operator()(double u, double v) const {
        const size_t i = cell(u), j = cell(v);
        const double fu = (u - us[i]) / (us[i + 1] - us[i]), fv = (v - us[j]) / (us[j + 1] - us[j]);
        return (node(i, j) * (1 - fu) + node(i + 1, j) * fu) * (1 - fv) + (node(i, j + 1) * (1 - fu) + node(i + 1, j + 1) * fu) * fv;
    }
};

// Otsu's threshold over the values.
double otsu(const std::vector<double>& values) {
    std::array<double, 256> hist{};
    for (double v : values) hist[static_cast<size_t>(std::clamp(v, 0.0, 255.0))] += 1;
    double total = double(values.size()), sum = 0;
    for (size_t i = 0; i < 256; ++i) sum += double(i) * hist[i];
    double sumB = 0, wB = 0, best = -1, threshold = 128;
    for (size_t t = 0; t < 256; ++t) {
        wB += hist[t];
        if (wB == 0) continue;
        const double wF = total - wB;
        if (wF == 0) break;
        sumB += double(t) * hist[t];
        const double mB = sumB / wB, mF = (sum - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        if (between > best) {
            best = between;
            threshold = double(t) + 0.5;
        }
    }
    return threshold;
}

// One module step along each axis near a point, as the map puts it.
std::pair<QPointF, QPointF> moduleSteps(const Projective& map, double u, double v) {
    const QPointF p = map(u, v);
    return std::pair{map(u + 1, v) - p, map(u, v + 1) - p};
}

// The finder patterns' centres in module coordinates of a d x d symbol.
std::array<QPointF, 3> finderCentres(int d) {
    return {QPointF(3.5, 3.5), QPointF(d - 3.5, 3.5), QPointF(3.5, d - 3.5)};
}

// The finder patterns, found again near where the corners' map puts them.
std::array<QPointF, 3> foundFinders(const Pixels& gray, const Projective& straight,
                                    const std::array<QPointF, 3>& finderModules, double module) {
    const std::vector<int> finderRings{1, 1, 0, 1, 0};
    std::array<QPointF, 3> finders;
    for (size_t k = 0; k < 3; ++k) {
        const auto [ex, ey] = moduleSteps(straight, finderModules[k].x(), finderModules[k].y());
        const QPointF guess = straight(finderModules[k].x(), finderModules[k].y());
        finders[k] = findPattern(gray, guess, ex, ey, finderRings, 2 * module).value_or(guess);
    }
    return finders;
}

// Anchors at module coordinates us x us with their places in the picture;
// between them, one projective map per region.
struct Anchors {
    std::vector<double> us;
    std::vector<QPointF> at; // row by row
    size_t n() const { return us.size(); }
    QPointF operator()(double u, double v) const {
        const size_t na = n();
        size_t i = 0, j = 0;
        while (i + 2 < na && u >= us[i + 1]) ++i;
        while (j + 2 < na && v >= us[j + 1]) ++j;
        const std::array<QPointF, 4> from{QPointF(us[i], us[j]), QPointF(us[i + 1], us[j]),
                                          QPointF(us[i + 1], us[j + 1]), QPointF(us[i], us[j + 1])};
        const std::array<QPointF, 4> to{at[j * na + i], at[j * na + i + 1], at[(j + 1) * na + i + 1],
                                        at[(j + 1) * na + i]};
        return Projective::between(from, to)(u, v);
    }
};

// The anchors: the finder centres, and the alignment pattern centres each
// found near where its found neighbours put it.
Anchors placedAnchors(const Pixels& gray, const Projective& fitted, const std::array<QPointF, 3>& finders,
                      const std::array<QPointF, 3>& finderModules, int version, double module) {
    const int d = 17 + 4 * version;
    Anchors anchors;
    std::vector<double>& anchorUs = anchors.us;
    const std::vector<int> pos = qr::alignmentCentres(version);
    if (pos.empty())
        anchorUs = {3.5, d - 3.5};
    else
        for (int p : pos) anchorUs.push_back(p + 0.5);
    const size_t na = anchorUs.size();
    anchors.at.assign(na * na, QPointF());
    std::vector<bool> placed(na * na, false);
    auto displacement = [&](size_t i, size_t j) { return anchors.at[j * na + i] - fitted(anchorUs[i], anchorUs[j]); };
    const std::vector<int> alignmentRings{1, 0, 1};
    for (size_t s = 0; s <= 2 * (na - 1); ++s)
        for (size_t j = 0; j < na; ++j) {
            if (s < j || s - j >= na) continue;
            const size_t i = s - j;
            const double u = anchorUs[i], v = anchorUs[j];
            QPointF& a = anchors.at[j * na + i];
            const bool finderCorner = (i == 0 && j == 0) || (i == na - 1 && j == 0) || (i == 0 && j == na - 1);
            if (finderCorner) {
                // The finder's own displacement carried to the nearby anchor.
                const size_t k = i == 0 && j == 0 ? 0 : j == 0 ? 1 : 2;
                a = fitted(u, v) + (finders[k] - fitted(finderModules[k].x(), finderModules[k].y()));
                placed[j * na + i] = true;
                continue;
            }
            QPointF shift(0, 0);
            int count = 0;
            for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                if (i >= size_t(di) && j >= size_t(dj) && placed[(j - dj) * na + i - di]) {
                    shift += displacement(i - di, j - dj);
                    ++count;
                }
            const QPointF guess = fitted(u, v) + (count ? shift / count : QPointF(0, 0));
            a = guess;
            placed[j * na + i] = true;
            if (version < 2) continue; // the corner without a finder pattern: as predicted
            const auto [ex, ey] = moduleSteps(fitted, u, v);
            if (const std::optional<QPointF> f = findPattern(gray, guess, ex, ey, alignmentRings, 1.5 * module)) a = *f;
        }
    return anchors;
}

// The timing patterns, sampled on the anchors' map, alternate as they should
// when the version is right; with a wrong one they soon fall out of step, and
// the costly refinement is left out.
bool timingAlternates(const Pixels& gray, const Anchors& anchors, int d) {
    std::vector<double> timing;
    for (int i = 8; i < d - 8; ++i) {
        timing.push_back(grayAt(gray, anchors(i + 0.5, 6.5)));
        timing.push_back(grayAt(gray, anchors(6.5, i + 0.5)));
    }
    const double t = otsu(timing);
    int right = 0;
    for (size_t k = 0; k < timing.size(); ++k) right += (timing[k] < t) == ((8 + static_cast<int>(k / 2)) % 2 == 0);
    return right >= 0.6 * double(timing.size());
}

// The modules of a d x d symbol sampled at their centres through a mesh: the
// gray values, dark (1) or light (0) by Otsu's threshold over them, and that
// threshold.
struct SampledModules {
    explicit SampledModules(int d) : values(static_cast<size_t>(d * d)), modules(values.size()) {}
    std::vector<double> values;
    std::vector<uint8_t> modules;
    double threshold = 128;

    void sample(const Pixels& gray, const Mesh& mesh, int d) {
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c)
                values[static_cast<size_t>(r * d + c)] = std::max(0.0, grayAt(gray, mesh(c + 0.5, r + 0.5)));
        threshold = otsu(values);
        for (size_t k = 0; k < values.size(); ++k) modules[k] = values[k] < threshold ? 1 : 0;
    }
};

// Where mesh point (i, j) agrees best with the picture, within `reach` of
// where it is, tried every `step`: the modules around it, as sampled and as
// every symbol has them (`known`), the quiet zone around the symbol counting
// as light, and the modules every symbol has counting more than the sampled
// ones.
QPointF bestMeshPoint(const Pixels& gray, const Mesh& mesh, size_t i, size_t j, const std::vector<int8_t>& known,
                      const SampledModules& sampled, int d, double reach, double step) {
    const double u0 = i ? mesh.us[i - 1] : -1.0, u1 = i + 1 < mesh.n() ? mesh.us[i + 1] : d + 1.0;
    const double v0 = j ? mesh.us[j - 1] : -1.0, v1 = j + 1 < mesh.n() ? mesh.us[j + 1] : d + 1.0;
    // Each module near the point as the rest of the mesh puts it plus the
    // point's share, and its weight: + light, - dark.
    struct Near {
        QPointF fixed;
        double share, weight;
    };
    std::vector<Near> near;
    const QPointF origin = mesh.node(i, j);
    // Every few modules only where the cells are large: a few hundred modules
    // place a point well enough.
    const int stride = std::max(1, static_cast<int>(std::ceil((u1 - u0) / 24)));
    for (int r = static_cast<int>(std::floor(v0)); r < v1; r += stride)
        for (int c = static_cast<int>(std::floor(u0)); c < u1; c += stride) {
            if (c < -1 || r < -1 || c > d || r > d) continue;
            double weight = 2; // the quiet zone
            if (c >= 0 && r >= 0 && c < d && r < d) {
                const size_t k = static_cast<size_t>(r * d + c);
                weight = known[k] >= 0 ? (known[k] ? -2.0 : 2.0) : (sampled.modules[k] ? -1.0 : 1.0);
            }
            const double u = c + 0.5, v = r + 0.5;
            const size_t ci = mesh.cell(u), cj = mesh.cell(v);
            if ((ci != i && ci + 1 != i) || (cj != j && cj + 1 != j)) continue;
            const double fu = (u - mesh.us[ci]) / (mesh.us[ci + 1] - mesh.us[ci]);
            const double fv = (v - mesh.us[cj]) / (mesh.us[cj + 1] - mesh.us[cj]);
            const double share = (ci == i ? 1 - fu : fu) * (cj == j ? 1 - fv : fv);
            near.push_back({mesh(u, v) - origin * share, share, weight});
        }
    double bestScore = -1e18;
    QPointF best = origin;
    for (double dy = -reach; dy <= reach + 1e-9; dy += step)
        for (double dx = -reach; dx <= reach + 1e-9; dx += step) {
            const QPointF at = origin + QPointF(dx, dy);
            double score = 0;
            for (const Near& n : near) {
                const double g = grayAt(gray, n.fixed + at * n.share);
                if (g >= 0) score += n.weight * (g - sampled.threshold);
            }
            score -= 1e-3 * (dx * dx + dy * dy); // ties: stay put
            if (score > bestScore) {
                bestScore = score;
                best = at;
            }
        }
    return best;
}

// The modules sampled through meshes ever finer, each started on the one
// before (the first on the anchors' map), each mesh point in turn moved to
// its best place (bestMeshPoint). The finest cells are about four modules
// wide, and no more than 16 a side (larger symbols have alignment patterns to
// hold them in between).
std::vector<uint8_t> meshModules(const Pixels& gray, const Anchors& anchors, int version, double module) {
    const int d = 17 + 4 * version;
    const std::vector<int8_t> known = functionModules(version);
    SampledModules sampled(d);
    Mesh mesh;
    const int finest = std::clamp(static_cast<int>(std::lround(d / 4.0)), 2, 16);
    std::vector<int> levels;
    for (int cells = finest; cells >= 2; cells /= 2) levels.insert(levels.begin(), cells);
    for (size_t level = 0; level < levels.size(); ++level) {
        const int cells = levels[level];
        Mesh next;
        for (int k = 0; k <= cells; ++k) next.us.push_back(double(d) * k / cells);
        for (size_t j = 0; j < next.n(); ++j)
            for (size_t i = 0; i < next.n(); ++i)
                next.at.push_back(level == 0 ? anchors(next.us[i], next.us[j]) : mesh(next.us[i], next.us[j]));
        mesh = std::move(next);
        sampled.sample(gray, mesh, d);
        const double reach = std::max(1.0, module * (level == 0 ? 1.0 : 0.5)), step = std::max(0.5, module / 4);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t j = 0; j < mesh.n(); ++j)
                for (size_t i = 0; i < mesh.n(); ++i)
                    mesh.node(i, j) = bestMeshPoint(gray, mesh, i, j, known, sampled, d, reach, step);
            sampled.sample(gray, mesh, d);
        }
    }
    return std::move(sampled.modules);
}

} // namespace

std::vector<uint8_t> bentModules(const QImage& picture, const Corners& corners, int version) {
    if (version < 1 || version > 40 || picture.format() != QImage::Format_Grayscale8) return {};
    const Pixels gray(picture);
    const int d = 17 + 4 * version;
    const double side = std::min(std::hypot(corners[1].x() - corners[0].x(), corners[1].y() - corners[0].y()),
                                 std::hypot(corners[3].x() - corners[0].x(), corners[3].y() - corners[0].y()));
    const double module = side / d;
    if (module < 1.5) return {};
    const std::array<QPointF, 4> square{QPointF(0, 0), QPointF(d, 0), QPointF(d, d), QPointF(0, d)};
    const Projective straight = Projective::between(square, {corners[0], corners[1], corners[2], corners[3]});
    const std::array<QPointF, 3> finderModules = finderCentres(d);
    const std::array<QPointF, 3> finders = foundFinders(gray, straight, finderModules, module);
    // The map through the three finder centres and the corner without one.
    const Projective fitted = Projective::between({finderModules[0], finderModules[1], QPointF(d, d), finderModules[2]},
                                                  {finders[0], finders[1], corners[2], finders[2]});
    const Anchors anchors = placedAnchors(gray, fitted, finders, finderModules, version, module);
    if (!timingAlternates(gray, anchors, d)) return {};
    return meshModules(gray, anchors, version, module);
}

} // namespace decoder

namespace decoder {

namespace {

// Dark (1) where a pixel is darker than the mean of the window around it by
// more than `margin`.
std::vector<uint8_t> locallyThresholded(const QImage& gray, int radius, int margin = 0) {
    const int w = gray.width(), h = gray.height();
    const size_t width = static_cast<size_t>(w);
    // Window sums along each row, then running sums of those down the columns.
    std::vector<uint32_t> across(width * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        uint32_t* out = across.data() + width * static_cast<size_t>(y);
        uint32_t sum = 0;
        for (int x = 0; x <= std::min(radius, w - 1); ++x) sum += row[x];
        for (int x = 0; x < w; ++x) {
            out[x] = sum;
            if (x + radius + 1 < w) sum += row[x + radius + 1];
            if (x - radius >= 0) sum -= row[x - radius];
        }
    }
    std::vector<uint32_t> columns(width, 0);
    for (int y = 0; y <= std::min(radius, h - 1); ++y)
        for (size_t x = 0; x < width; ++x) columns[x] += across[width * static_cast<size_t>(y) + x];
    // Window widths; the products below fit 32 bits for windows of up to
    // 2,001 pixels a side (the stages' pictures are at most 1,600 pixels).
    const bool narrow = radius <= 1000 && margin < 256;
    std::vector<uint32_t> wide(width);
    for (int x = 0; x < w; ++x) wide[static_cast<size_t>(x)] = static_cast<uint32_t>(std::min(w, x + radius + 1) - std::max(0, x - radius));
    std::vector<uint8_t> dark(width * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t tall = static_cast<uint32_t>(std::min(h, y + radius + 1) - std::max(0, y - radius));
        const uchar* row = gray.constScanLine(y);
        uint8_t* out = dark.data() + width * static_cast<size_t>(y);
        if (narrow)
            for (size_t x = 0; x < width; ++x) out[x] = (uint32_t(row[x]) + uint32_t(margin)) * (wide[x] * tall) < columns[x] ? 1 : 0;
        else
            for (size_t x = 0; x < width; ++x)
                out[x] = (uint64_t(row[x]) + uint64_t(margin)) * wide[x] * tall < columns[x] ? 1 : 0;
        if (y + radius + 1 < h) {
            const uint32_t* add = across.data() + width * static_cast<size_t>(y + radius + 1);
            for (size_t x = 0; x < width; ++x) columns[x] += add[x];
        }
        if (y - radius >= 0) {
            const uint32_t* drop = across.data() + width * static_cast<size_t>(y - radius);
            for (size_t x = 0; x < width; ++x) columns[x] -= drop[x];
        }
    }
    return dark;
}

// Whether five runs (dark, light, dark, light, dark) are in the ratio 1:1:3:1:1.
bool finderRuns(const std::array<int, 5>& r, double* module) {
    const int total = r[0] + r[1] + r[2] + r[3] + r[4];
    if (total < 7) return false;
    const double m = total / 7.0, slack = m * 0.6;
    for (size_t k : {0, 1, 3, 4})
        if (std::abs(r[k] - m) > slack) return false;
    if (std::abs(r[2] - 3 * m) > 3 * slack) return false;
    *module = m;
    return true;
}

// Runs along a line of `dark` through (x, y) in direction (dx, dy): the centre
// of a 1:1:3:1:1 crossing there, as an offset along the line.
std::optional<double> crossing(const std::vector<uint8_t>& dark, int w, int h, int x, int y, int dx, int dy, double* module) {
    auto at = [&](int k) {
        const int px = x + k * dx, py = y + k * dy;
        if (px < 0 || py < 0 || px >= w || py >= h) return -1;
        return int(dark[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]);
    };
    if (at(0) != 1) return std::nullopt;
    // The centre run, then two runs out each way.
    int lo = 0, hi = 0;
    while (at(lo - 1) == 1) --lo;
    while (at(hi + 1) == 1) ++hi;
    std::array<int, 5> runs{0, 0, hi - lo + 1, 0, 0};
    int k = lo - 1;
    for (int want : {0, 1}) {
        int n = 0;
        while (at(k) == want) ++n, --k;
        runs[static_cast<size_t>(1 - want)] = n;
    }
    k = hi + 1;
    for (int want : {0, 1}) {
        int n = 0;
        while (at(k) == want) ++n, ++k;
        runs[static_cast<size_t>(3 + want)] = n;
    }
    if (!finderRuns(runs, module)) return std::nullopt;
    return (lo + hi) / 2.0;
}

struct Finder {
    QPointF centre;
    double module;
    int hits;
};

// The finder patterns (dark 1:1:3:1:1 across and down) on rows of the
// picture, and at a steep angle on its columns too: those seen both ways, most
// crossed first (`full` of them), then those seen one way only.
std::vector<Finder> scannedFinders(const QImage& gray, bool steep, size_t& full) {
    const int w = gray.width(), h = gray.height();
    // Under a steep angle the far finder patterns' rings are a pixel or two
    // wide: a window a few modules across keeps them apart, and a margin keeps
    // the noise of flat surfaces out.
    const std::vector<uint8_t> dark =
        steep ? locallyThresholded(gray, std::max(4, std::min(w, h) / 40), 10)
              : locallyThresholded(gray, std::max(8, std::min(w, h) / 12));
    std::vector<Finder> finders, oneWay;
    const int rowStep = std::max(1, std::min(w, h) / 400);
    auto add = [](std::vector<Finder>& list, QPointF c, double m) {
        auto near = std::find_if(list.begin(), list.end(), [&](const Finder& f) {
            return std::hypot(f.centre.x() - c.x(), f.centre.y() - c.y()) < 2 * std::max(m, f.module);
        });
        if (near == list.end()) {
            if (list.size() < 200) list.push_back({c, m, 1});
        } else {
            near->centre = (near->centre * near->hits + c) / (near->hits + 1);
            near->module = (near->module * near->hits + m) / (near->hits + 1);
            ++near->hits;
        }
    };
    // Rows, and at a steep angle columns too: a far finder pattern squeezed
    // to modules of a pixel or two one way shows its runs only the other way,
    // and is kept as seen one way only when the crossing fails.
    for (int pass = 0; pass < (steep ? 2 : 1); ++pass) {
        const bool columns = pass == 1;
        const int lines = columns ? w : h, length = columns ? h : w;
        const size_t along = columns ? static_cast<size_t>(w) : 1, across = columns ? 1 : static_cast<size_t>(w);
        std::vector<uint8_t> line(static_cast<size_t>(length));
        for (int y = 0; y < lines; y += rowStep) {
            for (int x = 0; x < length; ++x)
                line[static_cast<size_t>(x)] = dark[static_cast<size_t>(y) * across + static_cast<size_t>(x) * along];
            // Run lengths along the line, each run's colour alternating.
            std::vector<int> runs, starts;
            for (int x = 0; x < length;) {
                int e = x;
                while (e < length && line[static_cast<size_t>(e)] == line[static_cast<size_t>(x)]) ++e;
                runs.push_back(e - x);
                starts.push_back(x);
                x = e;
            }
            for (size_t k = 0; k + 4 < runs.size(); ++k) {
                if (!line[static_cast<size_t>(starts[k])]) continue;
                double module = 0;
                if (!finderRuns({runs[k], runs[k + 1], runs[k + 2], runs[k + 3], runs[k + 4]}, &module)) continue;
                const int cx = starts[k + 2] + runs[k + 2] / 2;
                // The point in the picture; the first crossing runs across the line.
                const int px = columns ? y : cx, py = columns ? cx : y;
                double mv = 0;
                const std::optional<double> oy = crossing(dark, w, h, px, py, columns ? 1 : 0, columns ? 0 : 1, &mv);
                // Under a steep angle a module is up to about twice as wide as tall.
                const double aspect = steep ? 2.5 : 1.6;
                if (!oy || mv > aspect * module || mv < module / aspect) {
                    if (steep) add(oneWay, QPointF(px + 0.5, py + 0.5), module);
                    continue;
                }
                const int qx = columns ? static_cast<int>(std::lround(px + *oy)) : px;
                const int qy = columns ? py : static_cast<int>(std::lround(py + *oy));
                double mh = 0;
                const std::optional<double> ox = crossing(dark, w, h, qx, qy, columns ? 0 : 1, columns ? 1 : 0, &mh);
                if (!ox) continue;
                const QPointF c = columns ? QPointF(qx + 0.5, qy + *ox + 0.5) : QPointF(qx + *ox + 0.5, qy + 0.5);
                add(finders, c, (mh + mv) / 2);
            }
        }
    }
    // A finder's centre, three modules tall, is crossed by several of the rows
    // scanned; noise passes as one on a row or two at most. Modules of less
    // than 1.5 pixels are not sampled anyway.
    std::erase_if(finders, [&](const Finder& f) {
        return f.module < 1.5 || f.hits < std::max(2.0, 1.5 * f.module / rowStep);
    });
    // Seen one way only: on a few lines, away from every finder seen both ways.
    std::erase_if(oneWay, [&](const Finder& f) {
        return f.hits < 2 || std::any_of(finders.begin(), finders.end(), [&](const Finder& g) {
                   return std::hypot(f.centre.x() - g.centre.x(), f.centre.y() - g.centre.y()) < 4 * g.module;
               });
    });
    std::sort(finders.begin(), finders.end(), [](const Finder& a, const Finder& b) { return a.hits > b.hits; });
    if (finders.size() > 20) finders.resize(20);
    // At a steep angle one of the three may be one seen one way only.
    full = finders.size();
    std::sort(oneWay.begin(), oneWay.end(), [](const Finder& a, const Finder& b) { return a.hits > b.hits; });
    if (oneWay.size() > 20) oneWay.resize(20);
    finders.insert(finders.end(), oneWay.begin(), oneWay.end());
    return finders;
}

} // namespace

Corners FinderTriple::corners(int v) const {
    const int d = 17 + 4 * v;
    const QPointF ex = (centres[1] - centres[0]) / (d - 7), ey = (centres[2] - centres[0]) / (d - 7);
    const QPointF origin = centres[0] - (ex + ey) * 3.5;
    return {origin, origin + ex * d, origin + (ex + ey) * d, origin + ey * d};
}

std::vector<FinderTriple> finderTriples(const QImage& gray, size_t most, bool steep) {
    const int w = gray.width(), h = gray.height();
    if (w < 21 || h < 21 || gray.format() != QImage::Format_Grayscale8) return {};
    const Pixels pixels(gray);
    size_t full = 0;
    const std::vector<Finder> finders = scannedFinders(gray, steep, full);

    struct Scored {
        FinderTriple triple;
        double error;
    };
    std::vector<Scored> found;
    int checked = 0;
    auto len = [](QPointF a) { return std::hypot(a.x(), a.y()); };
    for (size_t a = 0; a < finders.size(); ++a)
        for (size_t b = 0; b < finders.size(); ++b)
            for (size_t c = b + 1; c < finders.size(); ++c) {
                if (a == b || a == c) continue;
                const int partial = (a >= full) + (b >= full) + (c >= full);
                if (partial > 1) continue;
                const Finder &tl = finders[a], &p = finders[b], &q = finders[c];
                const double mMax = std::max({tl.module, p.module, q.module}), mMin = std::min({tl.module, p.module, q.module});
                // Seen at a steep angle, the far finder patterns are smaller,
                // the far side shorter and the corner's angle opened or closed.
                if (mMax > (steep ? 2.5 : 1.5) * mMin) continue;
                const QPointF u = p.centre - tl.centre, v = q.centre - tl.centre;
                const double lu = len(u), lv = len(v);
                if (std::max(lu, lv) > (steep ? 2.2 : 1.4) * std::min(lu, lv)) continue;
                const double cosine = (u.x() * v.x() + u.y() * v.y()) / (lu * lv);
                if (std::abs(cosine) > (steep ? 0.6 : 0.35)) continue;
                const double cross = u.x() * v.y() - u.y() * v.x();
                const Finder& tr = cross > 0 ? p : q;
                const Finder& bl = cross > 0 ? q : p;
                const double module = (tl.module + tr.module + bl.module) / 3;
                // Modules along each side at the mean module size of its two
                // ends (d - 7 between the centres), which holds under
                // perspective too.
                const double span = steep ? (len(tr.centre - tl.centre) / ((tl.module + tr.module) / 2) +
                                             len(bl.centre - tl.centre) / ((tl.module + bl.module) / 2)) / 2
                                          : (lu + lv) / 2 / module;
                const int version = static_cast<int>(std::lround((span + 7 - 17) / 4));
                if (version < 1 || version > 40) continue;
                // Each of the three looks like a finder pattern in two dimensions
                // at the module size and slant of the grid they span. At a
                // steep angle each has a slant and size of its own, which the
                // grid search (perspectiveGrids) checks instead.
                const QPointF ex = (tr.centre - tl.centre) / span, ey = (bl.centre - tl.centre) / span;
                if (++checked > 300) break; // a page of many symbols: enough tried
                const std::array<const Finder*, 3> three{&tl, &tr, &bl};
                if (!steep && !std::all_of(three.begin(), three.end(), [&](const Finder* f) {
                        return findPattern(pixels, f->centre, ex, ey, {1, 1, 0, 1, 0}, module / 2, 0.6).has_value();
                    }))
                    continue;
                FinderTriple t;
                t.centres = {tl.centre, tr.centre, bl.centre};
                t.version = version;
                const double error = std::abs(cosine) + std::abs(lu - lv) / (lu + lv) + (mMax - mMin) / mMax + 0.3 * partial;
                found.push_back({t, error});
            }
    std::sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) { return a.error < b.error; });
    std::vector<FinderTriple> out;
    for (size_t k = 0; k < found.size() && out.size() < most; ++k) out.push_back(found[k].triple);
    return out;
}

std::vector<PerspectiveGrid> perspectiveGrids(const QImage& picture, const FinderTriple& t, size_t most) {
    if (picture.format() != QImage::Format_Grayscale8) return {};
    const Pixels gray(picture);
    auto len = [](QPointF a) { return std::hypot(a.x(), a.y()); };
    struct Candidate {
        int version;
        Projective map;
        double score;
    };
    std::vector<Candidate> candidates;
    const double side = (len(t.centres[1] - t.centres[0]) + len(t.centres[2] - t.centres[0])) / 2;
    for (int v = std::max(1, t.version - 2); v <= std::min(40, t.version + 2); ++v) {
        const int d = 17 + 4 * v;
        const double module = side / (d - 7);
        if (module < 1.2) continue;
        // The modules whose colour every symbol of the version has, and the
        // quiet zone along the two far edges: module centres and colours. The
        // finder patterns hardly move with the fourth point, but tell a wrong
        // version or a set that is no symbol's from the right one.
        // A second search leaves the alignment patterns out, for a symbol
        // whose alignment pattern is lost (glare, a sticker, a logo): the
        // timing patterns and the far edges alone then place the point.
        const std::vector<int8_t> known = functionModules(v);
        for (int pass = 0; pass < (v >= 2 ? 2 : 1); ++pass) {
            std::vector<QPointF> at;
            std::vector<double> want;
            for (int r = 0; r < d; ++r)
                for (int c = 0; c < d; ++c) {
                    const int8_t k = known[static_cast<size_t>(r * d + c)];
                    if (k < 0) continue;
                    const bool finder = (c < 8 && r < 8) || (c >= d - 8 && r < 8) || (c < 8 && r >= d - 8);
                    if (pass == 1 && !finder && r != 6 && c != 6) continue; // an alignment pattern's
                    at.emplace_back(c + 0.5, r + 0.5);
                    want.push_back(k ? 0.0 : 1.0);
                }
            for (int i = 0; i <= d; ++i) {
                at.emplace_back(d + 0.5, i + 0.5);
                want.push_back(1.0);
                if (i < d) {
                    at.emplace_back(i + 0.5, d + 0.5);
                    want.push_back(1.0);
                }
            }
            // A few hundred modules place the point well enough.
            if (at.size() > 400) {
                const size_t stride = (at.size() + 399) / 400;
                size_t kept = 0;
                for (size_t k = 0; k < at.size(); k += stride, ++kept) {
                    at[kept] = at[k];
                    want[kept] = want[k];
                }
                at.resize(kept);
                want.resize(kept);
            }
            double wantMean = 0;
            for (double w : want) wantMean += w;
            wantMean /= double(want.size());
            const std::array<QPointF, 4> from{QPointF(3.5, 3.5), QPointF(d - 3.5, 3.5), QPointF(d - 3.5, d - 3.5), QPointF(3.5, d - 3.5)};
            auto mapFor = [&](QPointF fourth) { return Projective::between(from, {t.centres[0], t.centres[1], fourth, t.centres[2]}); };
            // Correlation of the picture with the colours those modules must have.
            std::vector<double> got(at.size());
            auto score = [&](QPointF fourth) {
                const Projective map = mapFor(fourth);
                // Points outside the picture (a quiet zone cut off) do not count.
                double mean = 0;
                size_t n = 0;
                for (size_t k = 0; k < at.size(); ++k) {
                    got[k] = grayAt(gray, map(at[k].x(), at[k].y()));
                    if (got[k] < 0) continue;
                    mean += got[k];
                    ++n;
                }
                if (5 * n < 4 * at.size()) return -1.0;
                mean /= double(n);
                double sxy = 0, sxx = 0, syy = 0;
                for (size_t k = 0; k < at.size(); ++k) {
                    if (got[k] < 0) continue;
                    const double a = got[k] - mean, b = want[k] - wantMean;
                    sxy += a * b;
                    sxx += a * a;
                    syy += b * b;
                }
                return sxx > 0 ? sxy / std::sqrt(sxx * syy) : -1.0;
            };
            // Coarse to fine around the corner a parallelogram would put there;
            // a steep angle moves it by up to about a third of a side.
            QPointF best = t.centres[1] + t.centres[2] - t.centres[0];
            double bestScore = -1;
            double radius = 0.35 * side, step = std::max({1.0, 0.75 * module, radius / 20});
            for (int pass = 0; pass < 4 || step > module / 4; ++pass) {
                const QPointF centre = best;
                for (double dy = -radius; dy <= radius + 1e-9; dy += step)
                    for (double dx = -radius; dx <= radius + 1e-9; dx += step) {
                        const QPointF p = centre + QPointF(dx, dy);
                        const double s = score(p);
                        if (s > bestScore) {
                            bestScore = s;
                            best = p;
                        }
                    }
                radius = 1.5 * step;
                step /= 3;
            }
            if (bestScore > 0.3) candidates.push_back({v, mapFor(best), bestScore});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<PerspectiveGrid> out;
    for (const Candidate& c : candidates) {
        if (out.size() >= most) break;
        const int d = 17 + 4 * c.version;
        PerspectiveGrid g;
        g.version = c.version;
        g.score = c.score;
        g.corners = {c.map(0, 0), c.map(d, 0), c.map(d, d), c.map(0, d)};
        std::vector<double> values(static_cast<size_t>(d * d));
        bool inside = true;
        for (int r = 0; r < d && inside; ++r)
            for (int col = 0; col < d && inside; ++col) {
                const double v = grayAt(gray, c.map(col + 0.5, r + 0.5));
                inside = v >= 0;
                values[static_cast<size_t>(r * d + col)] = v;
            }
        if (!inside) continue;
        const double threshold = otsu(values);
        g.modules.resize(values.size());
        for (size_t k = 0; k < values.size(); ++k) g.modules[k] = values[k] < threshold ? 1 : 0;
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<PerspectiveGrid> lostFinderGrids(const QImage& evened, size_t most) {
    const int w = evened.width(), h = evened.height();
    if (w < 21 || h < 21 || evened.format() != QImage::Format_Grayscale8) return {};
    size_t full = 0;
    std::vector<Finder> finders = scannedFinders(evened, false, full);
    finders.resize(std::min<size_t>(full, 8));
    const Pixels pixels(evened);
    auto len = [](QPointF a) { return std::hypot(a.x(), a.y()); };
    auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
    // A straight grid through the triple: how well the modules every symbol
    // has show there, the lost finder pattern's corner left out.
    auto agreement = [&](const FinderTriple& t, int version, size_t lost) {
        const int d = 17 + 4 * version;
        const std::vector<int8_t> known = functionModules(version);
        const QPointF ex = (t.centres[1] - t.centres[0]) / (d - 7), ey = (t.centres[2] - t.centres[0]) / (d - 7);
        const QPointF origin = t.centres[0] - (ex + ey) * 3.5;
        const std::array<QPoint, 3> corner{QPoint(0, 0), QPoint(d - 8, 0), QPoint(0, d - 8)};
        std::vector<double> got, want;
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c) {
                const int8_t k = known[static_cast<size_t>(r * d + c)];
                if (k < 0) continue;
                const QPoint lostAt = corner[lost];
                if (c >= lostAt.x() && c < lostAt.x() + 8 && r >= lostAt.y() && r < lostAt.y() + 8) continue;
                const double v = grayAt(pixels, origin + ex * (c + 0.5) + ey * (r + 0.5));
                if (v < 0) return -1.0;
                got.push_back(v);
                want.push_back(k ? 0.0 : 1.0);
            }
        double mg = 0, mw = 0;
        for (size_t k = 0; k < got.size(); ++k) mg += got[k], mw += want[k];
        mg /= double(got.size());
        mw /= double(got.size());
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t k = 0; k < got.size(); ++k) {
            sxy += (got[k] - mg) * (want[k] - mw);
            sxx += (got[k] - mg) * (got[k] - mg);
            syy += (want[k] - mw) * (want[k] - mw);
        }
        return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : -1.0;
    };
    struct Scored {
        FinderTriple triple;
        double score;
    };
    std::vector<Scored> found;
    for (size_t i = 0; i < finders.size(); ++i)
        for (size_t j = i + 1; j < finders.size(); ++j) {
            const Finder &a = finders[i], &b = finders[j];
            if (std::max(a.module, b.module) > 1.5 * std::min(a.module, b.module)) continue;
            const double module = (a.module + b.module) / 2;
            const QPointF ab = b.centre - a.centre;
            const QPointF turn(-ab.y(), ab.x());
            // Where the third one stands (the corner of the right angle is
            // the top left), for each way the two may stand.
            struct Placing {
                QPointF third;
                bool thirdIsCorner;
                const Finder* corner; // when the third is not
                double span;          // modules between the centres of a side
            };
            const double side = len(ab) / module, diagonal = side / std::sqrt(2.0);
            const QPointF mid = (a.centre + b.centre) / 2;
            const std::array<Placing, 6> placings{
                Placing{mid + turn / 2, true, nullptr, diagonal}, Placing{mid - turn / 2, true, nullptr, diagonal},
                Placing{a.centre + turn, false, &a, side},        Placing{a.centre - turn, false, &a, side},
                Placing{b.centre + turn, false, &b, side},        Placing{b.centre - turn, false, &b, side}};
            for (const Placing& p : placings) {
                const int version = static_cast<int>(std::lround((p.span + 7 - 17) / 4));
                if (version < 1 || version > 40) continue;
                // Not where a finder pattern was found: the three would have
                // been tried as a set of their own.
                if (std::any_of(finders.begin(), finders.end(), [&](const Finder& f) {
                        return len(f.centre - p.third) < 3 * module;
                    }))
                    continue;
                if (p.third.x() < 3 * module || p.third.y() < 3 * module || p.third.x() > w - 3 * module ||
                    p.third.y() > h - 3 * module)
                    continue;
                FinderTriple t;
                size_t lost = 0;
                if (p.thirdIsCorner) {
                    const bool aFirst = cross(a.centre - p.third, b.centre - p.third) > 0;
                    t.centres = {p.third, aFirst ? a.centre : b.centre, aFirst ? b.centre : a.centre};
                } else {
                    const Finder& other = p.corner == &a ? b : a;
                    const bool otherFirst = cross(other.centre - p.corner->centre, p.third - p.corner->centre) > 0;
                    t.centres = {p.corner->centre, otherFirst ? other.centre : p.third, otherFirst ? p.third : other.centre};
                    lost = otherFirst ? 2 : 1;
                }
                double best = 0.5;
                for (int v = std::max(1, version - 1); v <= std::min(40, version + 1); ++v) {
                    const double s = agreement(t, v, lost);
                    if (s > best) {
                        best = s;
                        t.version = v;
                    }
                }
                if (t.version > 0) found.push_back({t, best});
            }
        }
    std::sort(found.begin(), found.end(), [](const Scored& x, const Scored& y) { return x.score > y.score; });
    std::vector<PerspectiveGrid> out;
    for (size_t k = 0; k < found.size() && out.size() < most; ++k)
        for (PerspectiveGrid& g : perspectiveGrids(evened, found[k].triple, 1)) {
            if (g.version != found[k].triple.version) continue;
            const std::vector<int8_t> known = functionModules(g.version);
            for (size_t m = 0; m < known.size(); ++m)
                if (known[m] >= 0) g.modules[m] = static_cast<uint8_t>(known[m]);
            out.push_back(std::move(g));
        }
    return out;
}

} // namespace decoder
