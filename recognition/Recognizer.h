#pragma once
// Picture file to text through the decoder library beside the program.

#include <QPolygon>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// One symbol of a picture, as far as the decoder tells.
struct DecodedSymbol {
    QString text;
    QPolygon position; // corners in picture pixels, from the one at the top-left
                       // finder pattern on round the symbol; empty when unknown
    int version = 0;   // 1..40; 0 when unknown
    QString level;     // "L", "M", "Q" or "H"; "" when unknown
};

struct Recognition {
    int code;     // symbols found (>= 1), or the decoder's code (<= 0)
    QString text; // the last symbol's text, or the message for the code
    std::vector<DecodedSymbol> symbols; // every symbol, in the decoder's order
};

// The one way to read a picture file: the symbols found, or the decoder's code
// and its message ("未找到 QR 代码符号。", "文件未找到！", ...) as `text`. The
// path is the file system's bytes, which need not be valid UTF-8 (a name from
// an old archive, say): the file is opened here, read-only and without
// blocking, and the library reads it through the descriptor, so any byte
// sequence works. A missing file is -1, no permission -2, a folder -4 and
// anything that is not a regular file (pipe, device, socket) -2. Throws
// LibraryUnavailable when the library cannot be loaded. Calls from several
// threads may overlap.
Recognition recognizeFile(const std::string& fsPath);
// The same for a path as the program holds it: a QString from a dialog or a
// drop, or fromArgument's form of any bytes (text::argumentBytes gives them
// back).
Recognition recognizeFile(const QString& path);

// The same for a grey picture in memory (one byte a pixel, rows stride bytes
// apart), such as a camera frame's luma: the library's recognition stages on
// it. Nothing when the library beside the program is an older copy that reads
// only files. Throws LibraryUnavailable as recognizeFile does.
std::optional<Recognition> recognizeGrayPicture(const unsigned char* pixels, int width, int height, int stride);

// The message for a decoder result code below 1 ("" for unknown codes). The
// library's -4 is a folder and -5 a picture beyond its bounds: their messages
// say so (the second with the bounds) rather than "共享冲突" and "内存不足".
QString decoderMessage(int code);
// The message for -5 in Chinese and in English, with the bounds in numbers.
QString tooLargeMessage();
QString tooLargeMessageEnglish();
