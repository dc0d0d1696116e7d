/*
 * Writes a one-page PDF by hand. First a content stream draws the background square and the dark
 * runs. Then five objects (catalog, page tree, page, contents, info) are appended, and each one's
 * byte offset is recorded for the cross-reference table that ends the file.
 */
#include "PdfWriter.h"

#include <cstdio>
#include <vector>

namespace {

// Four decimals, with trailing zeros and a bare point dropped: 2.5 gives "2.5" and 72 gives "72".
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s.empty() || s == "-" ? "0" : s;
}

// Each channel is divided by 255 and set as the fill colour: 0x336699 gives "0.2 0.4 0.6 rg".
std::string colour(uint32_t rgb) {
    return number(((rgb >> 16) & 0xFF) / 255.0) + " " + number(((rgb >> 8) & 0xFF) / 255.0) + " " +
           number((rgb & 0xFF) / 255.0) + " rg\n";
}

} // namespace

std::string pdfOfMatrix(const qr::ByteMatrix& matrix, int quietZone, const PdfStyle& style) {
    const int modules = matrix.width() + 2 * quietZone;
    // A 21-module matrix with a quiet zone of 4 has 29 modules, so at 144 pt each module is about
    // 4.966 pt.
    const double side = style.sidePoints, module = side / modules;
    const double width = style.pageWidth > 0 ? style.pageWidth : side;
    const double height = style.pageHeight > 0 ? style.pageHeight : side;
    const double left = (width - side) / 2, top = (height - side) / 2; // top: from the page's top edge

    std::string content = "q\n";
    // PDF's y axis runs upwards, so the square's lower edge is at height - top - side.
    if (!style.transparent)
        content += colour(style.light) + number(left) + " " + number(height - top - side) + " " + number(side) + " " +
                   number(side) + " re f\n";
    // Module units from the symbol's top-left corner, y downwards.
    content += colour(style.dark) + number(module) + " 0 0 " + number(-module) + " " + number(left) + " " +
               number(height - top) + " cm\n";
    qr::forEachDarkRun(matrix, [&](int x, int y, int length) {
        content += std::to_string(x + quietZone) + " " + std::to_string(y + quietZone) + " " +
                   std::to_string(length) + " 1 re\n";
    });
    content += "f\nQ\n";

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    // Objects are numbered in the order of these calls, so the references 1 to 5 below hold only
    // while that order stays.
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
           "] /Contents 4 0 R /Resources << >> >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    object("<< /Producer (qrtool) /Title (QR) >>");
    const size_t xref = pdf.size();
    // Entry 0 is the head of the free list. Each entry line is exactly 20 bytes, with the offset
    // in ten digits.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    // startxref gives the byte offset of the xref keyword.
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
