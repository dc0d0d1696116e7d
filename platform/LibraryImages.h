#pragma once
// The bytes of the two engine libraries, embedded at build time: what
// VendorLibrary falls back to when no copy lies beside the program or in the
// installed library folder. Defined by the file libraries/embed.cmake
// generates (qrtool_library_images).

#include <string_view>
#include <vector>

struct LibraryImage {
    const char* fileName;    // the name it is written under, beside the program
    std::string_view bytes;
};

const std::vector<LibraryImage>& libraryImages();
