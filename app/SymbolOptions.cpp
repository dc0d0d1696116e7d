/*
 * Moves SymbolOptions to and from SettingsStore as text under fixed keys, and turns the options
 * into the SymbolStyle and PrintSize the drawing takes. load starts from a default-constructed
 * SymbolOptions and replaces a field only when its stored text parses and lies in range, so a
 * missing or bad entry keeps the default. store writes every key in the same words that load
 * recognises, so a stored set reads back as it was.
 */
#include "SymbolOptions.h"

#include "SettingsStore.h"

#include <QRegularExpression>

namespace {

// The keys of the options in config.ini.
const QString kLevelKey = QStringLiteral("纠错等级");
const QString kMarginKey = QStringLiteral("空白边");
const QString kDarkKey = QStringLiteral("模块颜色");
const QString kLightKey = QStringLiteral("背景颜色");
const QString kSizeKey = QStringLiteral("尺寸单位");
const QString kPixelsKey = QStringLiteral("图片尺寸");
const QString kMillimetresKey = QStringLiteral("打印尺寸");
const QString kDpiKey = QStringLiteral("打印分辨率");
const QString kCaptionKey = QStringLiteral("标注");
const QString kCaptionTextKey = QStringLiteral("标注文字");
const QString kCaptionFontKey = QStringLiteral("标注字体");
const QString kCaptionSizeKey = QStringLiteral("标注字号");
const QString kPageKey = QStringLiteral("PDF页面");
// Stored words.
const QString kTransparent = QStringLiteral("透明");
const QString kMillimetres = QStringLiteral("毫米");
const QString kPixels = QStringLiteral("像素");

// Gives fallback when the text is not an integer or lies outside min to max, both ends included.
// For example, "0" for the margin gives 0, while "abc" or "-1" gives the default.
int intIn(const QString& text, int fallback, int min, int max) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= min && v <= max ? v : fallback;
}

} // namespace

QString colourName(const QColor& colour) { return colour.name(QColor::HexRgb); }

SymbolStyle SymbolOptions::style(const QString& content) const {
    SymbolStyle s;
    s.margin = margin;
    s.dark = dark;
    s.light = light;
    // Transparency keeps the light colour's RGB and only zeroes its alpha.
    if (transparent) s.light.setAlpha(0);
    // Caption::None gives an empty caption.
    s.caption = caption == Caption::Content ? content : caption == Caption::Text ? captionText : QString();
    // One line: a content's line breaks become spaces.
    s.caption.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    s.captionFamily = captionFamily;
    s.captionSize = captionSize;
    return s;
}

PrintSize SymbolOptions::printSize() const {
    PrintSize p;
    p.pixels = pixels;
    p.dpi = dpi;
    // Millimetres are passed only in print mode; in pixel mode PrintSize keeps its own value for
    // them.
    if (size == Size::Print) p.millimetres = millimetres;
    return p;
}

SymbolOptions SymbolOptions::load() {
    SymbolOptions o;
    const QString level = SettingsStore::read(kLevelKey).trimmed().toUpper();
    // The level is trimmed and upper-cased first, so " h " gives 'H'. An empty value, a longer one
    // such as "LM", or any other letter keeps 'Q'.
    if (level.size() == 1 && QStringLiteral("LMQH").contains(level)) o.level = level.at(0);
    o.margin = intIn(SettingsStore::read(kMarginKey), o.margin, 0, kMaxMargin);
    if (const QColor c = QColor::fromString(SettingsStore::read(kDarkKey)); c.isValid()) o.dark = c;
    const QString light = SettingsStore::read(kLightKey);
    // The transparent word wins over a colour; the light colour then keeps its default.
    if (light == kTransparent) o.transparent = true;
    else if (const QColor c = QColor::fromString(light); c.isValid()) o.light = c;
    // Any value other than the millimetres word, including a missing one, means pixels.
    o.size = SettingsStore::read(kSizeKey) == kMillimetres ? Size::Print : Size::Pixels;
    o.pixels = intIn(SettingsStore::read(kPixelsKey), o.pixels, 50, 10000);
    bool ok = false;
    const double mm = SettingsStore::read(kMillimetresKey).toDouble(&ok);
    if (ok && mm >= 5 && mm <= 1000) o.millimetres = mm;
    o.dpi = intIn(SettingsStore::read(kDpiKey), o.dpi, 72, 2400);
    const QString caption = SettingsStore::read(kCaptionKey);
    o.caption = caption == QStringLiteral("内容") ? Caption::Content
                : caption == QStringLiteral("文字") ? Caption::Text
                                                    : Caption::None;
    o.captionText = SettingsStore::read(kCaptionTextKey);
    o.captionFamily = SettingsStore::read(kCaptionFontKey);
    o.captionSize = intIn(SettingsStore::read(kCaptionSizeKey), 0, 0, 500);
    const QString page = SettingsStore::read(kPageKey);
    o.page = page == QStringLiteral("A4") ? PdfPage::A4 : page == QStringLiteral("Letter") ? PdfPage::Letter : PdfPage::Symbol;
    // A print size that the writers cannot make keeps the pixels.
    if (o.printSize().sidePixels() > 10000) o.size = Size::Pixels;
    return o;
}

void SymbolOptions::store() const {
    SettingsStore::write(kLevelKey, QString(level));
    SettingsStore::write(kMarginKey, QString::number(margin));
    SettingsStore::write(kDarkKey, colourName(dark));
    SettingsStore::write(kLightKey, transparent ? kTransparent : colourName(light));
    SettingsStore::write(kSizeKey, size == Size::Print ? kMillimetres : kPixels);
    SettingsStore::write(kPixelsKey, QString::number(pixels));
    SettingsStore::write(kMillimetresKey, QString::number(millimetres));
    SettingsStore::write(kDpiKey, QString::number(dpi));
    SettingsStore::write(kCaptionKey, caption == Caption::Content ? QStringLiteral("内容")
                                      : caption == Caption::Text  ? QStringLiteral("文字")
                                                                  : QStringLiteral("无"));
    SettingsStore::write(kCaptionTextKey, captionText);
    SettingsStore::write(kCaptionFontKey, captionFamily);
    SettingsStore::write(kCaptionSizeKey, QString::number(captionSize));
    SettingsStore::write(kPageKey, page == PdfPage::A4       ? QStringLiteral("A4")
                                   : page == PdfPage::Letter ? QStringLiteral("Letter")
                                                             : QStringLiteral("二维码大小"));
}
