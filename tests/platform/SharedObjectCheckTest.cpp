/*
 * Checks that sharedObjectProblem finds damaged or foreign shared objects before VendorLibrary
 * loads them. The build's decoder library serves as the whole sample, and cut or altered copies of
 * it as damaged ones. For each case the bytes go into a fresh run folder. VendorLibrary must then
 * either resolve a function or throw LibraryUnavailable with a message naming the file.
 */
#include "SharedObjectCheck.h"
#include "TestSupport.h"
#include "VendorLibrary.h"

#include <cstring>
#include <elf.h>

namespace {
// A real shared object of this build: the decoder library.
QByteArray realLibrary() { return readAll(QRTOOL_BINARY_DIR "/lib/PsyQrDcd.so"); }
} // namespace

// A library cut short used to kill the program with SIGBUS inside dlopen.
TEST(SharedObjectCheck, DamagedLibrariesAreFoundBeforeTheyAreLoaded) {
    const QByteArray whole = realLibrary();
    ASSERT_GT(whole.size(), 30000);
    QByteArray otherMachine = whole;
    const auto machine = static_cast<uint16_t>(EM_SPARCV9);
    // Only the header's machine field is overwritten, with another architecture, so every other
    // byte stays a valid library.
    std::memcpy(otherMachine.data() + offsetof(Elf64_Ehdr, e_machine), &machine, sizeof machine);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"whole", whole, true},
        {"cut to 1 KB", whole.left(1024), false},
        {"cut to 4 KB", whole.left(4096), false},
        {"cut to 10 KB", whole.left(10240), false},
        {"cut to 20 KB", whole.left(20480), false},
        {"one byte short", whole.left(whole.size() - 1), false},
        {"header only", whole.left(64), false},
        {"empty", QByteArray(), false},
        {"text", QByteArray("not a library at all"), false},
        {"another machine", otherMachine, false},
    };
    for (const Case& c : cases) {
        TempRunDir run; // a loaded library's file is never written over
        ASSERT_TRUE(writeAll(run.file("PsyQrDcd.dll"), c.bytes));
        // An empty result means no problem was found, which must match whether the case is whole.
        EXPECT_EQ(!sharedObjectProblem(run.file("PsyQrDcd.dll").toStdString()), c.whole) << c.name;
        VendorLibrary lib("PsyQrDcd.dll");
        if (c.whole) {
            EXPECT_NE(lib.function("DecodePictureFile"), nullptr);
            continue;
        }
        try {
            lib.function("DecodePictureFile");
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const LibraryUnavailable& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.startsWith("无法加载 PsyQrDcd.dll：")) << c.name << ": " << e.what();
        }
    }
}
