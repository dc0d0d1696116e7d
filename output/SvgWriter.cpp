/*
 * Builds an SVG as text. The viewBox counts modules, so each module is one unit and the shown
 * width and height scale it. The background, the dark-run path, an optional embedded logo and an
 * optional caption follow in that order, so later ones are drawn over earlier ones.
 */
#include "SvgWriter.h"

#include <algorithm>
#include <cstdio>

namespace {

// Escapes the XML special characters and drops control bytes other than tab, newlines included.
// Bytes of 0x80 and up pass through, so UTF-8 stays whole.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

// Four significant digits: 2.41666 gives "2.417".
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return buffer;
}

} // namespace

std::string svgOfMatrix(const qr::ByteMatrix& matrix, int quietZone, int size, const SvgStyle& style) {
    const int modules = matrix.width() + 2 * quietZone;
    const std::string side = std::to_string(modules);
    // The caption line, in modules: its font a twelfth of the side unless given.
    const double captionFont = style.caption.empty() ? 0
                               : style.captionSize > 0 ? style.captionSize * modules / size
                                                       : std::max(1.0, modules / 12.0);
    const double captionHeight = captionFont * 1.6;
    const std::string height = style.caption.empty() ? side : number(modules + captionHeight);
    std::string shownWidth = std::to_string(size), shownHeight = shownWidth;
    // A printed size keeps the viewBox's proportions: the height grows by the caption line's
    // share.
    if (style.millimetres > 0) {
        shownWidth = number(style.millimetres) + "mm";
        shownHeight = number(style.millimetres * (modules + captionHeight) / modules) + "mm";
    } else if (!style.caption.empty()) {
        shownHeight = number(size * (modules + captionHeight) / modules);
    }
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg.append("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"").append(shownWidth);
    svg.append("\" height=\"")
        .append(shownHeight)
        .append("\" viewBox=\"0 0 ")
        .append(side)
        .append(" ")
        .append(height);
    // The xlink namespace is declared only when the image element needs it.
    if (!style.logoPngBase64.empty()) svg.append("\" xmlns:xlink=\"http://www.w3.org/1999/xlink");
    svg.append("\" shape-rendering=\"crispEdges\">\n");
    if (!style.light.empty())
        svg.append("<rect width=\"")
            .append(side)
            .append("\" height=\"")
            .append(height)
            .append("\" fill=\"")
            .append(style.light)
            .append("\"/>\n");
    svg.append("<path fill=\"").append(style.dark).append("\" d=\"");
    qr::forEachDarkRun(matrix, [&](int x, int y, int length) {
        const std::string run = std::to_string(length);
        // An absolute move to the run's start, then a relative length x 1 rectangle: a run of 3 at
        // (5, 2) with quiet zone 4 gives M9,6h3v1h-3z.
        svg.append("M").append(std::to_string(x + quietZone)).append(",").append(std::to_string(y + quietZone));
        svg.append("h").append(run).append("v1h-").append(run).append("z");
    });
    svg.append("\"/>\n");
    if (!style.logoPngBase64.empty() && style.logoShare > 0) {
        // The logo is a centred square: a share of 0.2 of 29 modules gives 5.8 modules, placed at
        // 11.6.
        const double s = modules * style.logoShare, at = (modules - s) / 2;
        svg.append("<image x=\"").append(number(at)).append("\" y=\"").append(number(at));
        svg.append("\" width=\"").append(number(s)).append("\" height=\"").append(number(s));
        svg.append("\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,")
            .append(style.logoPngBase64)
            .append("\"/>\n");
    }
    if (!style.caption.empty()) {
        // A caption that would be wider than the symbol gets a smaller font
        // (a wide character counts as one font size, any other as 0.6): the
        // renderers do not all honour textLength.
        double ems = 0;
        for (size_t i = 0; i < style.caption.size();) {
            const auto c = static_cast<unsigned char>(style.caption[i]);
            // The lead byte gives the UTF-8 length; 3- and 4-byte characters count as a full em.
            const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ems += length >= 3 ? 1.0 : 0.6;
            i += length;
        }
        // 20 three-byte characters at 2.417 modules need 48.3 modules, more than 27.55 (95 % of
        // 29), so the font drops to 27.55 / 20 ≈ 1.38.
        const double font = ems * captionFont > modules * 0.95 ? modules * 0.95 / ems : captionFont;
        svg.append("<text x=\"").append(number(modules / 2.0)).append("\" y=\"");
        // The text's centre sits in the middle of the line under the square. shape-rendering auto
        // undoes crispEdges, so the glyphs are anti-aliased.
        svg.append(number(modules + captionHeight / 2)).append("\" font-size=\"").append(number(font));
        svg.append("\" font-family=\"")
            .append(escaped(style.captionFamily.empty() ? std::string("sans-serif") : style.captionFamily));
        svg.append("\" fill=\"").append(style.dark);
        svg.append("\" text-anchor=\"middle\" dominant-baseline=\"central\" shape-rendering=\"auto\">");
        svg.append(escaped(style.caption)).append("</text>\n");
    }
    svg.append("</svg>\n");
    return svg;
}
