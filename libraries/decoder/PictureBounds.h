#pragma once
// The bounds within which a picture is read, stated once for every reader: the
// decoder library (PictureFile), the pictures the clipboard and the screenshot
// portal hand in (recognition/BoundedPicture), and the messages that name them.
// No picture costs more than about 300 MB of memory, however its header lies.

namespace decoder {

// A picture file larger than this is refused before it is read.
inline constexpr long long kMaxFileBytes = 256LL << 20;
// A header that claims more pixels than this is refused before anything is decoded.
inline constexpr long long kMaxClaimedPixels = 1'000'000'000;
// The gray picture handed to the recognition holds at most this many pixels:
// larger pictures are read smaller (PNG row by row, JPEG at 1/2, 1/4 or 1/8).
inline constexpr long long kWorkingPixels = 25'000'000;
// Pictures that can only be decoded whole (GIF, TIFF, BMP, WebP, interlaced
// PNG) and JPEGs whose decoder keeps every coefficient of the whole picture
// (progressive, or sequential in several scans: two bytes per pixel and colour
// plane, whatever the output scale) are refused above this many pixels.
inline constexpr long long kFullDecodePixels = 32'000'000;
// libjpeg's own memory bound (its max_memory_to_use): a 4:4:4 colour JPEG of
// kFullDecodePixels keeps 192 MB of coefficients.
inline constexpr long long kJpegMemoryBytes = 200LL << 20;
// A PNG chunk may claim at most this many bytes.
inline constexpr long long kPngChunkBytes = 1'000'000;
// Pictures handed in whole (clipboard, screenshot portal) are decoded as 32-bit
// colour up to this many pixels: four 4K screens fit, 64 million take 256 MB.
inline constexpr long long kMaxHandedPixels = 64'000'000;

} // namespace decoder
