#pragma once
// Picture file to text through the decoder library beside the program.

#include <QString>

// The text of the last symbol in the picture, or the decoder's message for why
// there is none ("未找到 QR 代码符号。", "文件未找到！", ...). Throws
// LibraryUnavailable when the library cannot be loaded. Calls are serialised.
QString RecognizeFile(const QString& path);

struct Recognition {
    int code;     // symbols found (>= 1), or the decoder's code (<= 0)
    QString text; // the last symbol's text, or the message for the code
};
Recognition recognizeFileDetailed(const QString& path);

// The message for a decoder result code below 1 ("" for unknown codes).
QString decoderMessage(int code);
