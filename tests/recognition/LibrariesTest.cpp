/*
 * Tests that dropVendorLibraries writes the two embedded library images into the run directory
 * only where a file of that name is missing, and that VendorLibrary loads whatever file is
 * actually there. Load and lookup failures surface as LibraryUnavailable when a function is
 * requested, naming the file or the function.
 */
#include "LibraryImages.h"
#include "Startup.h"
#include "TestSupport.h"
#include "VendorLibrary.h"

#include <sys/stat.h>

TEST(DropVendorLibraries, WritesMissingFilesOnly) {
    TempRunDir run;
    writeAll(run.file("PsyQrDcd.dll"), "not a library, but ours to keep");
    dropVendorLibraries();
    EXPECT_EQ(readAll(run.file("PsyQrDcd.dll")), "not a library, but ours to keep");
    const QByteArray encoder = readAll(run.file("QRCodeWin32.dll"));
    // Two images are embedded, and the first one's bytes are what QRCodeWin32.dll receives.
    ASSERT_EQ(libraryImages().size(), 2u);
    EXPECT_EQ(encoder.toStdString(), std::string(libraryImages()[0].bytes));

    // A deleted library comes back, exactly that one.
    QFile::remove(run.file("QRCodeWin32.dll"));
    dropVendorLibraries();
    EXPECT_EQ(readAll(run.file("QRCodeWin32.dll")), encoder);
    EXPECT_EQ(readAll(run.file("PsyQrDcd.dll")), "not a library, but ours to keep");
}

TEST(DropVendorLibraries, ThePresentFileIsTheOneLoaded) {
    TempRunDir run;
    writeAll(run.file("PsyQrDcd.dll"), "garbage");
    dropVendorLibraries();
    VendorLibrary lib("PsyQrDcd.dll");
    try {
        // Construction alone must not throw: the garbage file is reported when a function is first
        // asked for.
        lib.function("DecodePictureFile");
        FAIL() << "a garbage file loaded";
    } catch (const LibraryUnavailable& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("无法加载 PsyQrDcd.dll：")) << e.what();
    }
    // The encoder, dropped by the same call, loads and resolves a real symbol, while an unknown
    // symbol's name appears in the error.
    VendorLibrary encoder("QRCodeWin32.dll");
    EXPECT_NE(encoder.function("QRSaveAsBMP"), nullptr);
    try {
        encoder.function("NoSuchFunction");
        FAIL();
    } catch (const LibraryUnavailable& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("NoSuchFunction"));
    }
}

TEST(DropVendorLibraries, MissingFileIsNamedInTheMessage) {
    TempRunDir run;
    // dropVendorLibraries is not called here, so the library file is not written.
    VendorLibrary lib("PsyQrDcd.dll");
    try {
        lib.function("DecodePictureFile");
        FAIL();
    } catch (const LibraryUnavailable& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("PsyQrDcd.dll"));
    }
}

TEST(DropVendorLibraries, ReadOnlyFolderIsNoError) {
    TempRunDir run;
    ::chmod(run.path().toUtf8().constData(), 0555);
    dropVendorLibraries(); // nothing written as a user, no crash either way
    ::chmod(run.path().toUtf8().constData(), 0755);
    SUCCEED();
}
