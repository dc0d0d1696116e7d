/* The decoder library: QR symbols from picture files, with a C interface.
 *
 *   int DecodePictureFile(const char* path)
 *       path: zero-terminated GB18030. Reads the picture (JPEG, PNG, GIF, TIFF, BMP
 *       or WebP, recognised by content, not by name) and decodes every QR symbol
 *       in it. Returns the number of symbols (>= 1), or
 *         0  no symbol found
 *        -1  the file does not exist
 *        -2  the file cannot be read (permission, or not a regular file: a pipe,
 *            a device or a socket is never opened for reading)
 *        -3  not one of those formats (also an empty file), or a picture that is
 *            damaged or cut short
 *        -4  a folder
 *        -5  beyond the size bounds (see PictureFile.h: a file over 256 MB, a
 *            picture claiming over 1,000 megapixels, or a GIF, TIFF, BMP, WebP or interlaced PNG over
 *            32 megapixels); larger JPEG and PNG pictures are read at a
 *            smaller size instead
 *   const char* GetDecodeDataString(int index)
 *       The UTF-8 text of symbol index (0-based) of the last decode; NULL when
 *       there is none. Owned by the library until the next decode or free.
 *   int GetDecodeSymbolInfo(int index, int* corners, int* version, int* level)
 *       Where symbol index of the last decode lies and what it is. Fills
 *       corners[8] with x0,y0 .. x3,y3 in the picture's pixels (as shown, after
 *       any turn the file asks for): the corner at the top-left finder pattern,
 *       then top right, bottom right (no finder pattern) and bottom left, as the
 *       symbol's own modules run (a mirrored symbol runs the other way round);
 *       *version with 1..40 (0 when unknown); *level with 0 L, 1 M, 2 Q, 3 H
 *       (-1 when unknown). Any pointer may be NULL. Returns 1, or 0 (nothing
 *       filled) when there is no such symbol. Added after the three others: a
 *       caller must cope with a library file that lacks it.
 *   int DecodeGrayPicture(const unsigned char* pixels, int width, int height, int stride)
 *       Decodes every QR symbol of a grey picture held in memory (one byte a
 *       pixel, rows stride bytes apart, stride >= width), such as a camera
 *       frame's luma. Returns the number of symbols (>= 1), 0 when none, -3 for
 *       a picture that is not one (null pixels, a side below 1, stride below
 *       width) and -5 beyond 32 megapixels. Results as for DecodePictureFile.
 *       Added after GetDecodeSymbolInfo: a caller must cope with a library
 *       file that lacks it.
 *   void FreeAllocateMemory(void)
 *       Releases what the last decode holds.
 *
 * A symbol's text is its bytes when they are valid UTF-8, otherwise the text in
 * the character set the symbol names (ECI) or, without one, the one guessed.
 * The last decode is kept per thread: calls from different threads may overlap,
 * and each thread reads back its own results.
 */
#ifndef PSYQRDCD_H
#define PSYQRDCD_H

#ifdef __cplusplus
extern "C" {
#endif

int DecodePictureFile(const char* path);
const char* GetDecodeDataString(int index);
int GetDecodeSymbolInfo(int index, int* corners, int* version, int* level);
int DecodeGrayPicture(const unsigned char* pixels, int width, int height, int stride);
void FreeAllocateMemory(void);

#ifdef __cplusplus
}
#endif

#endif
