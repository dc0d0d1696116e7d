/*
 * Builds an SVG document as one string from a module matrix. It draws a white square over the
 * symbol and its quiet zone, then one black path holding one subpath for each horizontal run of
 * cells equal to 1. The viewBox is measured in modules, so scaling to size pixels is left to the
 * viewer.
 */
#include "SvgWriter.h"

std::string svgOfMatrix(const qr::ByteMatrix& matrix, int quietZone, int size) {
    // The side counts the quiet zone twice. For example, width 21 with quietZone 4 gives viewBox
    // "0 0 29 29", while width and height carry size.
    const std::string side = std::to_string(matrix.width() + 2 * quietZone), shown = std::to_string(size);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg.append("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").append(shown);
    svg.append("\" height=\"")
        .append(shown)
        .append("\" viewBox=\"0 0 ")
        .append(side)
        .append(" ")
        .append(side);
    svg.append("\" shape-rendering=\"crispEdges\">\n<rect width=\"")
        .append(side)
        .append("\" height=\"")
        .append(side);
    svg.append("\" fill=\"#ffffff\"/>\n<path fill=\"#000000\" d=\"");
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width();) {
            // Only the value 1 is dark; every other value is skipped as light.
            if (matrix.get(x, y) != 1) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.width() && matrix.get(x, y) == 1)
                ++x;
            const std::string run = std::to_string(x - start);
            // Each run becomes a one-module-tall rectangle shifted by the quiet zone. For example,
            // cells 3 to 6 of row 0 with quietZone 4 give start 3, x 7, run 4, and so
            // "M7,4h4v1h-4z".
            svg.append("M")
                .append(std::to_string(start + quietZone))
                .append(",")
                .append(std::to_string(y + quietZone));
            svg.append("h").append(run).append("v1h-").append(run).append("z");
        }
    }
    svg.append("\"/>\n</svg>\n");
    return svg;
}
