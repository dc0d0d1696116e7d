#include "SymbolCheck.h"

#include <QCoreApplication>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct SymbolCheckText {
    Q_DECLARE_TR_FUNCTIONS(SymbolCheckText)
};

// Modules of a symbol that carry codewords, function patterns and version
// information excluded (ISO/IEC 18004, 6.4.10, counted as qrcodegen does).
int rawDataModules(int version) {
    int result = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        result -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7) result -= 36;
    }
    return result;
}

// Whether the logo square lies over one of the symbol's alignment patterns
// (5 x 5 modules around the centres ISO/IEC 18004, annex E, lists; computed
// as qrcodegen does). zbar places its sampling grid by them, and a picture
// whose pattern is hidden may read in pure mode and with ZXing-C++ but not
// with zbar.
bool logoOverAlignment(const SymbolPlace& place, const std::optional<QRect>& logo) {
    const int version = (place.modules - 17) / 4;
    const double px = place.modulePixels();
    if (!logo || logo->isEmpty() || version < 2 || px <= 0) return false;
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres{6};
    for (int i = 1, at = place.modules - 7; i < count; ++i, at -= step)
        centres.insert(centres.begin() + 1, at);
    const QRectF square(*logo);
    for (int row : centres)
        for (int column : centres) {
            const bool finder = (row == 6 && column == 6) || (row == 6 && column == place.modules - 7) ||
                                (row == place.modules - 7 && column == 6);
            if (finder) continue;
            const QRectF pattern(place.left + (column - 2) * px, place.top + (row - 2) * px, 5 * px, 5 * px);
            if (square.intersects(pattern)) return true;
        }
    return false;
}

QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

} // namespace

double repairShare(char level) {
    switch (level) {
    case 'L': return 0.07;
    case 'M': return 0.15;
    case 'H': return 0.30;
    default: return 0.25;
    }
}

QStringList symbolHints(const SymbolPlace& place, const std::optional<QRect>& logo, double share) {
    QStringList hints;
    const double px = place.modulePixels();
    if (smallModules(px))
        hints << SymbolCheckText::tr("每个模块只有 %1 像素，少于 3 像素").arg(oneDecimal(px));
    if (logo && !logo->isEmpty() && px > 0) {
        // Every module the square touches counts as lost, function patterns
        // included: an overestimate, as a warning should be.
        auto span = [&](double from, double to) {
            const int first = std::max(0, static_cast<int>(std::floor(from / px)));
            const int last = std::min(place.modules - 1, static_cast<int>(std::ceil(to / px)) - 1);
            return std::max(0, last - first + 1);
        };
        const int covered = span(logo->left() - place.left, logo->left() + logo->width() - place.left) *
                            span(logo->top() - place.top, logo->top() + logo->height() - place.top);
        const int version = (place.modules - 17) / 4;
        const double repairable = share * rawDataModules(version);
        // A codeword lost in part is lost whole, and print and camera lose
        // more: more than 60 % of what the level repairs is too much for a logo.
        if (covered > 0.6 * repairable)
            hints << SymbolCheckText::tr("logo遮住 %1 个模块，约为纠错能力的 %2%")
                         .arg(covered)
                         .arg(static_cast<int>(std::lround(100.0 * covered / repairable)));
    }
    return hints;
}

void colourCheck(SymbolCheck& check, SymbolColour dark, SymbolColour light) {
    const double ratio = contrastRatio(dark, light);
    if (ratio < kMinContrast) {
        check.poorContrast = true;
        check.hints << SymbolCheckText::tr("颜色对比度只有 %1:1，低于 %2:1").arg(oneDecimal(ratio)).arg(kMinContrast);
    }
    if (luminance(dark) > luminance(light)) check.hints << SymbolCheckText::tr("部分扫描器无法识别反色二维码");
}

QString SymbolCheck::reason() const {
    return hints.isEmpty() ? SymbolCheckText::tr("logo过大或内容过长")
                           : hints.join(SymbolCheckText::tr("；"));
}

QString SymbolCheck::warning() const {
    if (!passes()) return SymbolCheckText::tr("注意：此二维码可能无法扫描（%1）").arg(reason());
    if (!hints.isEmpty()) return SymbolCheckText::tr("提示：此二维码打印后可能难以扫描（%1）").arg(reason());
    return {};
}

SymbolCheck checkPixels(const GreyPixels& grey, std::string_view gb, const std::optional<QRect>& logo, double share) {
    SymbolCheck check;
    const std::optional<SymbolPlace> place = findSymbol(grey);
    if (place) check.hints = symbolHints(*place, logo, share);
    // Pure mode settles a symbol with no hint and no alignment pattern under
    // the logo; anything marginal gets the verdict of plain readers.
    switch (readBack(grey, place, check.hints.isEmpty() && !(place && logoOverAlignment(*place, logo)), gb)) {
    case ReadBack::Reads: break;
    case ReadBack::NotRead: check.reads = false; break;
    case ReadBack::ZbarMissing:
        check.hints << SymbolCheckText::tr("无法载入 zbar，未能确认");
        check.reads = false;
        break;
    }
    return check;
}

QRect logoSquare(double centre, int s) {
    const int at = static_cast<int>(centre - s / 2.0);
    return QRect(at, at, s, s).normalized();
}
