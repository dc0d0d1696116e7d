// Reading a picture from clipboard content: picture data of the common types,
// a picture of this program, file lists as file managers copy them; and the
// bounds: huge pictures, lists of non-pictures, pipes, text only.

#include "PictureSupport.h"
#include "ClipboardPicture.h"
#include "HugePicture.h"
#include "Paths.h"
#include "RecognitionFixture.h"
#include "Recognizer.h"
#include "Text.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

namespace {

// The same global environment is registered here, for the decoder that recognizeFile uses.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

} // namespace

// Five ways of putting one picture on the clipboard. In each, the picture is written to a
// temporary file that must decode to the same text.
TEST(ClipboardPicture, PictureDataIsRecognisedFromATemporaryCopy) {
    const QImage picture = engine1Picture("CLIPBOARD 剪贴板", 300);
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
    } cases[] = {
        {"image/png", [&](QMimeData& m) { m.setData("image/png", pictureBytes(picture, "PNG")); }},
        {"image/jpeg", [&](QMimeData& m) { m.setData("image/jpeg", pictureBytes(picture, "JPG")); }},
        {"image/bmp", [&](QMimeData& m) { m.setData("image/bmp", pictureBytes(picture, "BMP")); }},
        {"picture with text beside it", [&](QMimeData& m) { m.setText("some text"); m.setData("image/png", pictureBytes(picture, "PNG")); }},
        {"an image of this program", [&](QMimeData& m) { m.setImageData(picture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        c.fill(mime);
        QString path;
        {
            const ClipboardPicture found = pictureFromMime(&mime);
            ASSERT_TRUE(found.ok()) << found.message().toStdString();
            path = found.path();
            // A copy of clipboard data is written under the private temporary folder.
            EXPECT_TRUE(path.startsWith(QString::fromStdString(paths::privateTemporaryFolder()) + "/"));
            EXPECT_EQ(recognizeFile(path).text, "CLIPBOARD 剪贴板");
        }
        EXPECT_FALSE(QFile::exists(path)); // the copy goes with the object
    }
}

TEST(ClipboardPicture, AFileListGivesItsFirstPicture) {
    QTemporaryDir folder;
    auto file = [&](const char* name) { return folder.filePath(name); };
    const QString picture = file("photo 1.png");
    ASSERT_TRUE(engine1Picture("FROM A FILE", 300).save(picture));
    const QString notes = file("notes.txt");
    ASSERT_TRUE(writeAll(notes, "hello"));

    QMimeData mime;
    // The text file comes first in the list, so a result here shows that non-pictures are skipped
    // until a picture is found.
    mime.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(picture)});
    const ClipboardPicture found = pictureFromMime(&mime);
    ASSERT_TRUE(found.ok()) << found.message().toStdString();
    EXPECT_EQ(found.path(), picture); // the file itself, not a copy
    EXPECT_EQ(recognizeFile(found.path()).text, "FROM A FILE");
}

TEST(ClipboardPicture, NoPictureSaysWhy) {
    QTemporaryDir folder;
    auto file = [&](const char* name) { return folder.filePath(name); };
    const QString notes = file("notes.txt");
    ASSERT_TRUE(writeAll(notes, "hello"));
    const QString fifo = file("pipe.png");
    // A named pipe with a picture's file name. Together with the directory below, this shows that
    // a name ending in .png is not enough.
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString directory = file("folder.png");
    ASSERT_TRUE(QDir().mkdir(directory));
    // 20000 x 20000 makes 400,000,000 pixels, which the expected message reports as too large.
    const QByteArray huge = hugePng(20000, 20000);

    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        QString message; // exact, or the start of it when it ends in "："
    } cases[] = {
        {"text only", [](QMimeData& m) { m.setText("just text"); }, "剪贴板中没有图片"},
        {"nothing", [](QMimeData&) {}, "剪贴板中没有图片"},
        {"files that are no pictures",
         [&](QMimeData& m) {
             // A text file, a pipe, a directory, a file that does not exist and a remote URL. The
             // expected message names only the first three and ends with an ellipsis.
             m.setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(directory),
                        QUrl::fromLocalFile(file("gone.png")), QUrl("https://example.invalid/a.png")});
         },
         "剪贴板中没有图片：复制的文件都不是可以读取的图片（notes.txt、pipe.png、folder.png…）"},
        {"a 20000 x 20000 picture", [&](QMimeData& m) { m.setData("image/png", huge); },
         "剪贴板中的图片无法使用：图片太大（20000 × 20000 像素，最多 6400 万像素）"},
        {"broken picture data", [](QMimeData& m) { m.setData("image/png", "not a png at all"); },
         "剪贴板中的图片无法使用：不是可以读取的图片"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        c.fill(mime);
        const ClipboardPicture found = pictureFromMime(&mime);
        EXPECT_FALSE(found.ok());
        // The whole message must match exactly.
        EXPECT_EQ(found.message(), c.message);
    }
    // A null mime pointer gives the same message as empty clipboard content.
    EXPECT_EQ(pictureFromMime(nullptr).message(), "剪贴板中没有图片");
}
