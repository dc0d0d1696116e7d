#pragma once
// A library that lies beside the program file, opened with dlopen at its first
// use and kept open until the process ends.

#include <mutex>
#include <stdexcept>
#include <string>

// Thrown when the library or one of its functions cannot be loaded; what() is
// the text for the user: the file name and the reason.
class LibraryUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VendorLibrary {
public:
    explicit VendorLibrary(std::string fileName) : fileName_(std::move(fileName)) {}
    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;

    const std::string& fileName() const { return fileName_; }

    // The address of the named function; throws LibraryUnavailable.
    void* function(const char* name);

    template <typename F> F* get(const char* name) { return reinterpret_cast<F*>(function(name)); }

private:
    std::mutex mutex_;
    std::string fileName_;
    void* handle_ = nullptr;
};
