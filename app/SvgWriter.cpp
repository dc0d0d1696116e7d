#include "SvgWriter.h"

std::string svgOfMatrix(const qr::ByteMatrix& matrix, int quietZone, int size) {
    const int side = matrix.width() + 2 * quietZone;
    const std::string sideText = std::to_string(side), sizeText = std::to_string(size);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      sizeText + "\" height=\"" + sizeText + "\" viewBox=\"0 0 " + sideText + " " + sideText +
                      "\" shape-rendering=\"crispEdges\">\n"
                      "<rect width=\"" +
                      sideText + "\" height=\"" + sideText + "\" fill=\"#ffffff\"/>\n<path fill=\"#000000\" d=\"";
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width();) {
            if (matrix.get(x, y) != 1) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.width() && matrix.get(x, y) == 1) ++x;
            const std::string run = std::to_string(x - start);
            svg += "M" + std::to_string(start + quietZone) + "," + std::to_string(y + quietZone) + "h" + run +
                   "v1h-" + run + "z";
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}
