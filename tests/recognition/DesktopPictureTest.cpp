// The frozen picture of every screen and the map from logical screen points
// into it, for screen layouts and scale factors as Qt reports them (a screen's
// top-left corner stays in device pixels, its size is divided).

#include "DesktopPicture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A shot of one flat colour, so the colour at a picture point tells whose screen landed there.
QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Each case names a screen's geometry as Qt reports it: top-left in device pixels, size divided by
// the scale. For "second screen at scale 2", logical (1124, 50) lies 100, 50 into that screen;
// doubled and added to its device corner 1024, 0, this gives (1224, 100).
TEST(DesktopPicture, LogicalPointsLandOnTheirScreensPixels) {
    const QColor a(200, 0, 0), b(0, 0, 200);
    struct Case {
        const char* layout;
        std::vector<ScreenShot> screens;
        QSize pictureSize;
        QPoint logical, picture;
        QColor colour; // of the picture there
    } cases[] = {
        {"one screen", {{{0, 0, 1024, 768}, filled({1024, 768}, a)}}, {1024, 768}, {10, 20}, {10, 20}, a},
        {"one screen at scale 2", {{{0, 0, 512, 384}, filled({1024, 768}, a)}}, {1024, 768}, {10, 20}, {20, 40}, a},
        {"second screen to the right",
         {{{0, 0, 1024, 768}, filled({1024, 768}, a)}, {{1024, 0, 1024, 768}, filled({1024, 768}, b)}},
         {2048, 768}, {1500, 300}, {1500, 300}, b},
        {"second screen at scale 2",
         {{{0, 0, 512, 384}, filled({1024, 768}, a)}, {{1024, 0, 512, 384}, filled({1024, 768}, b)}},
         {2048, 768}, {1024 + 100, 50}, {1024 + 200, 100}, b},
        {"first screen at scale 2, last point of it",
         {{{0, 0, 512, 384}, filled({1024, 768}, a)}, {{1024, 0, 512, 384}, filled({1024, 768}, b)}},
         {2048, 768}, {511, 383}, {1022, 766}, a},
        {"second screen left of the primary",
         {{{0, 0, 1024, 768}, filled({1024, 768}, a)}, {{-800, 100, 800, 600}, filled({800, 600}, b)}},
         {1824, 768}, {-700, 200}, {100, 200}, b},
        {"screens of different heights: the gap stays black",
         {{{0, 0, 1024, 768}, filled({1024, 768}, a)}, {{1024, 0, 800, 600}, filled({800, 600}, b)}},
         {1824, 768}, {1500, 599}, {1500, 599}, b},
    };
    // For the layout left of the primary, the picture starts at x -800: logical (-700, 200) lands
    // at (100, 200), and the width is 800 + 1024 = 1824.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const DesktopPicture desktop = composeDesktop(c.screens);
        ASSERT_FALSE(desktop.isNull());
        EXPECT_EQ(desktop.picture.size(), c.pictureSize);
        EXPECT_EQ(desktop.toPicture(c.logical), c.picture);
        EXPECT_EQ(desktop.picture.pixelColor(c.picture), c.colour);
    }
    const DesktopPicture uneven = composeDesktop(cases[6].screens);
    // Point (1500, 700) lies below the 600 pixel high second screen, in the area that no screen
    // covers.
    EXPECT_EQ(uneven.picture.pixelColor(1500, 700), QColor(Qt::black));
}

TEST(DesktopPicture, APortalPictureIsStretchedOverTheScreens) {
    const std::vector<DesktopPicture::Screen> screens{{{0, 0, 512, 384}, {0, 0, 1024, 768}},
                                                      {{1024, 0, 512, 384}, {1024, 0, 1024, 768}}};
    // A compositor that hands its picture at twice the device pixels.
    const DesktopPicture desktop = desktopFromPicture(filled({4096, 1536}, Qt::white), screens);
    ASSERT_FALSE(desktop.isNull());
    EXPECT_EQ(desktop.scale, 2.0);
    EXPECT_EQ(desktop.toPicture({1024 + 100, 50}), QPoint(2 * (1024 + 200), 200));
    // An empty picture, an empty list of screens and an empty list of shots each give a null
    // desktop.
    EXPECT_TRUE(desktopFromPicture(QImage(), screens).isNull());
    EXPECT_TRUE(desktopFromPicture(filled({10, 10}, Qt::white), {}).isNull());
    EXPECT_TRUE(composeDesktop({}).isNull());
}
