#pragma once
// Picture file to text through the decoder library beside the program.

#include <QPolygon>
#include <QString>
#include <vector>

// The text of the last symbol in the picture, or the decoder's message for why
// there is none ("未找到 QR 代码符号。", "文件未找到！", ...). Throws
// LibraryUnavailable when the library cannot be loaded. Calls are serialised.
QString RecognizeFile(const QString& path);

// One symbol of a picture, as far as the decoder tells.
struct DecodedSymbol {
    QString text;
    QPolygon position; // corners in picture pixels; empty when unknown
    int version = 0;   // 1..40; 0 when unknown
    QString level;     // "L", "M", "Q" or "H"; "" when unknown
};

struct Recognition {
    int code;     // symbols found (>= 1), or the decoder's code (<= 0)
    QString text; // the last symbol's text, or the message for the code
    std::vector<DecodedSymbol> symbols; // every symbol, in the decoder's order
};
Recognition recognizeFileDetailed(const QString& path);

// The message for a decoder result code below 1 ("" for unknown codes).
QString decoderMessage(int code);
