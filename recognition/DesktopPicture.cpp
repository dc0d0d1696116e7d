/*
 * Builds one frozen picture of every screen and maps logical points into it. grabDesktop grabs
 * each sibling screen and hands the shots to composeDesktop; desktopFromPicture instead takes one
 * finished picture and the screens from desktopScreens. Both pass their screens through layout,
 * which keeps the usable ones and unions their device rectangles; the picture then covers that
 * union, offset by its top-left. toPicture later finds the nearest kept screen and scales the
 * point by that screen's device-to-logical ratio, then by the picture's scale.
 */
#include "DesktopPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <climits>
#include <cmath>

namespace {

// Screens with an empty logical or device rectangle are dropped, so toPicture never divides by a
// zero logical size; the union starts as a null QRect, so the first kept screen becomes it. The
// picture is left null for the caller to fill.
DesktopPicture layout(const std::vector<DesktopPicture::Screen>& screens) {
    DesktopPicture desktop;
    for (const DesktopPicture::Screen& s : screens) {
        if (s.logical.isEmpty() || s.device.isEmpty()) continue;
        desktop.screens.push_back(s);
        desktop.device |= s.device;
    }
    return desktop;
}

// Squared distance from p to the rectangle, 0 when inside; right() and bottom() are inclusive.
// Example: r = (0,0,100x100), p = (110,50) gives dx = 110 - 99 = 11, dy = 0, result 121.
long distance(const QRect& r, QPoint p) {
    const long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

} // namespace

QPoint DesktopPicture::toPicture(QPoint p) const {
    const Screen* on = nullptr;
    // Strict < keeps the earlier screen on a tie.
    long best = LONG_MAX;
    for (const Screen& s : screens) {
        if (const long d = distance(s.logical, p); d < best) {
            best = d;
            on = &s;
        }
    }
    // No screens at all: the point comes back unchanged.
    if (!on) return p;
    const double rx = double(on->device.width()) / on->logical.width();
    const double ry = double(on->device.height()) / on->logical.height();
    // Example: logical (2560,0,1280x720), device (2560,0,2560x1440), union at 0: p = (2600,10)
    // gives rx = 2 and x = 2560 + 40*2 = 2640.
    const double x = on->device.x() + (p.x() - on->logical.x()) * rx - device.x();
    const double y = on->device.y() + (p.y() - on->logical.y()) * ry - device.y();
    return QPoint(static_cast<int>(std::lround(x * scale)), static_cast<int>(std::lround(y * scale)));
}

DesktopPicture composeDesktop(const std::vector<ScreenShot>& screens) {
    // A screen's device rectangle: the top-left corner as Qt keeps it, the
    // size of its picture.
    std::vector<DesktopPicture::Screen> places;
    for (const ScreenShot& s : screens) {
        // The device rectangle takes the top-left from geometry and the size from the grabbed
        // picture, so a high-DPI grab keeps its full pixels.
        if (!s.picture.isNull()) places.push_back({s.geometry, QRect(s.geometry.topLeft(), s.picture.size())});
    }
    DesktopPicture desktop = layout(places);
    if (desktop.device.isEmpty()) return {};
    desktop.picture = QImage(desktop.device.size(), QImage::Format_RGB32);
    // Gaps in the union that no screen covers stay black.
    desktop.picture.fill(Qt::black);
    QPainter painter(&desktop.picture);
    for (const ScreenShot& s : screens) {
        if (s.geometry.isEmpty() || s.picture.isNull()) continue;
        QImage part = s.picture;
        // With ratio 1, drawImage paints one picture pixel per device pixel instead of shrinking a
        // high-DPI grab.
        part.setDevicePixelRatio(1.0);
        // Subtracting the union's top-left puts a desktop that starts at negative coordinates at
        // picture pixel 0.
        painter.drawImage(s.geometry.topLeft() - desktop.device.topLeft(), part);
    }
    return desktop;
}

DesktopPicture desktopFromPicture(const QImage& picture, const std::vector<DesktopPicture::Screen>& screens) {
    if (picture.isNull()) return {};
    DesktopPicture desktop = layout(screens);
    if (desktop.device.isEmpty()) return {};
    // Only the width sets the scale: a 3840-pixel picture over a 1920-pixel union gives 2.
    desktop.scale = double(picture.width()) / desktop.device.width();
    desktop.picture = picture.convertToFormat(QImage::Format_RGB32);
    desktop.picture.setDevicePixelRatio(1.0);
    return desktop;
}

std::vector<DesktopPicture::Screen> desktopScreens() {
    std::vector<DesktopPicture::Screen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return screens;
    for (QScreen* screen : primary->virtualSiblings()) {
        const QRect g = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        // Size is logical size times ratio, rounded; the top-left stays as Qt reports it.
        const QSize size(static_cast<int>(std::lround(g.width() * ratio)), static_cast<int>(std::lround(g.height() * ratio)));
        screens.push_back({g, QRect(g.topLeft(), size)});
    }
    return screens;
}

DesktopPicture grabDesktop() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || QGuiApplication::platformName() == "wayland") return {};
    std::vector<ScreenShot> shots;
    for (QScreen* screen : primary->virtualSiblings()) {
        const QPixmap grab = screen->grabWindow(0);
        // One failed screen makes the whole grab null rather than a partial desktop.
        if (grab.isNull()) return {};
        shots.push_back({screen->geometry(), grab.toImage()});
    }
    return composeDesktop(shots);
}
