#include "CaptureRegion.h"

#include <gtest/gtest.h>

TEST(CaptureRegion, SwappedAndClipped) {
    const QSize screen(1024, 768);
    struct { QPoint press, release; QRect region; } cases[] = {
        {{10, 20}, {110, 220}, {10, 20, 100, 200}},
        {{110, 220}, {10, 20}, {10, 20, 100, 200}},    // dragged from bottom right to top left
        {{110, 20}, {10, 220}, {10, 20, 100, 200}},    // from top right to bottom left
        {{-50, -40}, {30, 30}, {0, 0, 30, 30}},        // off the left and top
        {{1000, 700}, {1300, 900}, {1000, 700, 24, 68}}, // off the right and bottom
        {{50, 50}, {50, 50}, {}},                      // a click without a drag
        {{50, 50}, {90, 50}, {}},                      // no height
        {{2000, 2000}, {2100, 2100}, {}},              // wholly off the screen
    };
    for (const auto& c : cases) EXPECT_EQ(captureRegion(c.press, c.release, screen), c.region);
}
