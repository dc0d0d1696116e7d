#pragma once
// Symbols smeared by the camera's motion: each point drawn as a short line
// along the direction of motion. The picture's slopes along the motion are
// flattened, so their second moments lean across it; and the slope at a point
// and the slope one blur length further along the motion cancel
// (b' = (f(x) - f(x - L)) / L), so their correlation along the motion dips at
// the blur length. The picture, turned so that the motion runs along its rows,
// is sharpened row by row against a box of that length by a Wiener filter, and
// turned back.

#include <QImage>
#include <QTransform>

#include <functional>
#include <vector>

namespace decoder {

// A motion: its direction (degrees, 0 along the rows, 0..180) and length in
// pixels.
struct MotionBlur {
    double degrees = 0;
    double length = 0;
};

// The likeliest motions the gray picture shows, best first; none when its
// slopes lean no way (noise, a sharp picture) or their correlation dips along
// no direction near the one they lean to.
std::vector<MotionBlur> motionBlurGuesses(const QImage& gray);

// The gray picture turned so that the motion runs along its rows (a margin
// repeating the edge pixels), with the map from its pixels to the picture's.
struct TurnedPicture {
    QImage image;
    QTransform toPicture;
};
TurnedPicture turnedAlong(const QImage& gray, double degrees);

// The rows of a turned picture sharpened against a box of `length` pixels by
// a Wiener filter whose noise-to-signal ratio is `noise`.
QImage wienerRows(const QImage& turned, double length, double noise);

// A sharpened turned picture turned back into the picture's own frame
// (width x height), where its symbols stand as they stood.
QImage turnedBack(const QImage& turned, const QTransform& toPicture, int width, int height);

// Hands sharpened copies of a gray picture, in its own frame but averaged down
// by `scale` (1 up to 800 pixels along the long side), to `read`, the likeliest
// first, until it returns true; none when the picture shows no motion blur.
void forEachDeblurred(const QImage& gray, const std::function<bool(const QImage& sharp, double scale)>& read);

} // namespace decoder
