#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace decoder {

// Texts (UTF-8) of the QR symbols found in a gray picture (Format_Grayscale8),
// trying ever harder until one is read.
std::vector<std::string> decodePicture(const QImage& gray);

} // namespace decoder
