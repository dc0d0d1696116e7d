/* Engine 2: a small QR encoder library over libqrencode with a C interface.
 *
 * Calls, in the order a caller makes them:
 *   QRSetMessage(text)            the content, zero-terminated GB18030 text; it is
 *                                 converted to UTF-8 and encoded in the most compact
 *                                 mix of numeric, alphanumeric and 8-bit segments.
 *   QRSetBackColor(r, g, b)       light colour (default white).
 *   QRSetBarColor(r, g, b)        dark colour (default black).
 *   QRConfigure(version, level, quietZone)
 *                                 version 0 chooses the smallest version that holds
 *                                 the text, 1..40 asks for at least that version;
 *                                 level 0 is the library default (M), 1 L, 2 M, 3 Q,
 *                                 4 H; quietZone is the light border in modules.
 *   QRAppearance(ratio, square, inverted)
 *                                 ratio (0.02..0.26) is the blank border outside the
 *                                 quiet zone as a share of the picture side; square
 *                                 non-zero draws square modules (the only shape this
 *                                 library draws); inverted non-zero swaps the colours.
 *   QRSetSize(width, height)      the picture size in pixels (default 400 x 400).
 *   QRSaveAsBMP(path)             encodes and writes a 24-bit BMP, path in GB18030.
 *
 * Every module is a whole number of pixels, the symbol upright and centred. Each
 * call returns 0 on success and a negative value on a bad argument or failure
 * (QRSaveAsBMP: -1 nothing to encode or it does not fit, -2 the file could not
 * be written). The state is one per process: callers serialise their calls.
 */
#ifndef QRCODEWIN32_H
#define QRCODEWIN32_H

#ifdef __cplusplus
extern "C" {
#endif

int QRSetMessage(const char* text);
int QRSetBackColor(int red, int green, int blue);
int QRSetBarColor(int red, int green, int blue);
int QRConfigure(int version, int level, int quietZone);
int QRAppearance(double ratio, int square, int inverted);
int QRSetSize(int width, int height);
int QRSaveAsBMP(const char* path);

#ifdef __cplusplus
}
#endif

#endif
