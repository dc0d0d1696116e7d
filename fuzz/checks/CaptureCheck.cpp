/*
 * Checks ::captureRegion against a reference computed in 64-bit arithmetic: the box spanned by the
 * press and release points, cut to the screen. The input supplies the four coordinates and the
 * screen size, which read as zero past its end. The region must be empty exactly when the cut is;
 * otherwise it must lie on the screen and inside the points' box, and equal the whole cut.
 */
#include "ByteReader.h"
#include "FuzzChecks.h"

#include "CaptureRegion.h"

#include <algorithm>
#include <cstdint>

namespace fuzzcheck {

std::string captureRegion(std::string_view data) {
    ByteReader in(data);
    const int px = in.i32(), py = in.i32(), rx = in.i32(), ry = in.i32();
    // A screen is never negative in size.
    const int sw = static_cast<int>(in.u32() & 0x7FFFFFFF), sh = static_cast<int>(in.u32() & 0x7FFFFFFF);
    const QRect got = ::captureRegion(QPoint(px, py), QPoint(rx, ry), QSize(sw, sh));

    // The same in 64-bit arithmetic: [left, right) x [top, bottom) of the
    // points' box, cut to [0, sw) x [0, sh).
    const int64_t left = std::max<int64_t>(std::min(px, rx), 0), right = std::min<int64_t>(std::max(px, rx), sw);
    // For press (10, 5) and release (-3, 40) on a 20 x 30 screen, the cut is x in [0, 10) and y in
    // [5, 30), so the region expected is 10 x 25 at (0, 5).
    const int64_t top = std::max<int64_t>(std::min(py, ry), 0), bottom = std::min<int64_t>(std::max(py, ry), sh);
    const std::string where = "press (" + std::to_string(px) + ", " + std::to_string(py) + "), release (" +
                              std::to_string(rx) + ", " + std::to_string(ry) + "), screen " + std::to_string(sw) +
                              " x " + std::to_string(sh);
    if (right <= left || bottom <= top) {
        if (!got.isEmpty()) return "a region for an empty cut: " + where;
        return {};
    }
    if (got.isEmpty()) return "an empty region for a non-empty cut: " + where;
    // The values are widened so that sums like gx + gw cannot overflow int.
    const int64_t gx = got.x(), gy = got.y(), gw = got.width(), gh = got.height();
    if (gx < 0 || gy < 0 || gx + gw > sw || gy + gh > sh) return "the region leaves the screen: " + where;
    if (gx < std::min(px, rx) || gx + gw > std::max(px, rx) || gy < std::min(py, ry) || gy + gh > std::max(py, ry))
        return "the region leaves the points' box: " + where;
    if (gx != left || gy != top || gw != right - left || gh != bottom - top)
        return "the region is not the whole cut: " + where;
    return {};
}

} // namespace fuzzcheck
