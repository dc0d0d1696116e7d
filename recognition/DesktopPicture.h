#pragma once
// The whole virtual desktop (every screen) as one frozen picture, and the map
// from logical screen coordinates into its pixels.
//
// With a scale factor, Qt keeps each screen's top-left corner in device pixels
// and divides only its size, so logical coordinates jump between screens; the
// picture is therefore laid out in device pixels, and each logical point is
// mapped through the screen it lies on.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

// One screen: its logical geometry, and what it shows in device pixels.
struct ScreenShot {
    QRect geometry;
    QImage picture;
};

struct DesktopPicture {
    struct Screen {
        QRect logical;
        QRect device; // in device pixels of the virtual desktop
    };
    std::vector<Screen> screens;
    QRect device;       // the union of the screens' device rectangles
    QImage picture;     // RGB32; covers `device`
    double scale = 1.0; // picture pixels per device pixel (1 for a grab)

    bool isNull() const { return picture.isNull(); }
    // A logical screen point in picture pixels, through the screen it lies on
    // (the nearest screen for a point off every screen); may lie outside the
    // picture.
    QPoint toPicture(QPoint logicalPoint) const;
};

// Lays the screens' pictures at their device places; parts of the union that
// no screen covers stay black. Null when no screen has a picture.
DesktopPicture composeDesktop(const std::vector<ScreenShot>& screens);

// A picture of the whole desktop from elsewhere (the desktop portal), stretched
// over the screens' union whatever its pixel size; the screens give the map.
DesktopPicture desktopFromPicture(const QImage& picture, const std::vector<DesktopPicture::Screen>& screens);

// The screens of the primary screen's virtual desktop: logical geometry, and
// the device rectangle Qt keeps for it.
std::vector<DesktopPicture::Screen> desktopScreens();

// Grabs every screen of the primary screen's virtual desktop now; null when
// the platform refuses (pure Wayland).
DesktopPicture grabDesktop();
