#pragma once
// Fixtures that only the recognition library's own stages read.

#include "PlainReaders.h"
#include "RecognitionFixture.h"
#include "Recognizer.h"

#include <QImage>

#include <string>

// The picture, saved as name.png, is read as text by recognition, and it
// needs our own stages: ZXing-C++ alone does not read it (else the fixture
// shows nothing). With an empty text: recognition reads nothing from it.
inline void expectOnlyOurStagesRead(const QImage& picture, const std::string& name, const std::string& text) {
    const QString path = scratch(QString::fromStdString(name) + ".png");
    ASSERT_TRUE(picture.save(path));
    const Recognition r = recognizeFile(path);
    if (text.empty()) {
        EXPECT_NE(r.code, 1) << name << " read as " << r.text.toStdString();
        return;
    }
    EXPECT_FALSE(zxingReads(picture, text)) << name << ": ZXing alone reads it, the fixture shows nothing";
    ASSERT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.text.toStdString(), text) << name;
}
