#pragma once
// The bytes of the two engine libraries, embedded at build time.

#include <string_view>
#include <vector>

struct LibraryImage {
    const char* fileName;    // the name it is written under, beside the program
    std::string_view bytes;
};

const std::vector<LibraryImage>& libraryImages();
