#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace decoder {

// Loads a picture file (file-system path); 0 on success or a negative code of
// DecodePictureFile.
int loadPicture(const std::string& path, QImage& out);

// Texts (UTF-8) of the QR symbols found, trying ever harder until one is read.
std::vector<std::string> decodePicture(const QImage& picture);

} // namespace decoder
