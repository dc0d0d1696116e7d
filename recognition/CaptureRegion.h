#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The screen region between the press and the release points (any corner
// order), clipped to the screen: x from max(left, 0) up to, not including,
// min(right, width); likewise y. Empty when it has no width or height.
inline QRect captureRegion(QPoint press, QPoint release, QSize screen) {
    int left = press.x(), top = press.y(), right = release.x(), bottom = release.y();
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen.width());
    bottom = std::min(bottom, screen.height());
    if (right <= left || bottom <= top) return {};
    return QRect(left, top, right - left, bottom - top);
}
