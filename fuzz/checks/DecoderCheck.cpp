#include "FuzzChecks.h"

#include "Decode.h"
#include "PictureFile.h"

#include <QImage>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzcheck {
namespace {

// One in-memory file for every input, named through /proc so the decoder
// opens it by path like any picture on disk.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("fuzz-picture", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool set(std::string_view bytes) {
        if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace

std::string decoder(std::string_view data) {
    static MemoryFile file;
    if (!file.set(data)) return {}; // no memfd here: nothing to check
    QImage picture;
    double scale = 1.0;
    const int code = decoder::loadPicture(file.path(), picture, scale);
    if (code != 0) {
        // The file exists and may be read: the answer is "not a picture
        // format" (-3), "cannot be read as a picture" (-4) or "too large" (-5).
        if (code < -5 || code > -3) return "loadPicture answered " + std::to_string(code) + " for a readable file";
        if (!picture.isNull()) return "loadPicture failed with " + std::to_string(code) + " but filled the picture";
        return {};
    }
    if (picture.isNull()) return "loadPicture answered 0 without a picture";
    if (picture.format() != QImage::Format_Grayscale8) return "loadPicture gave a picture that is not grey";
    (void)decoder::decodePicture(picture, scale);
    return {};
}

} // namespace fuzzcheck
