#pragma once
// The options of 高级 > 更多生成选项…: how 生成 draws a symbol and 保存 writes it
// while they are set, remembered in config.ini. The window reads them here and
// hands the drawing what it needs (SymbolStyle.h); the drawing reads nothing.

#include "SymbolStyle.h"

#include <QColor>
#include <QString>

struct SymbolOptions {
    enum class Size { Pixels, Print };
    enum class Caption { None, Content, Text };

    QChar level = 'Q';
    int margin = kDefaultMargin;
    QColor dark{0, 0, 0};
    QColor light{255, 255, 255};
    bool transparent = false; // PNG, SVG, PDF; JPEG and BMP show white
    Size size = Size::Pixels;
    int pixels = 450; // what 保存 writes today
    double millimetres = 30;
    int dpi = 300;
    Caption caption = Caption::None;
    QString captionText;
    QString captionFamily; // "" for the system's default
    int captionSize = 0;   // pixels; 0 for a twelfth of the side
    PdfPage page = PdfPage::Symbol;

    bool operator==(const SymbolOptions&) const = default;
    // True when 生成 and 保存 draw as without the options.
    bool isDefault() const { return *this == SymbolOptions{}; }

    // The style of the symbol of content (the caption may be the content); no logo.
    SymbolStyle style(const QString& content) const;
    PrintSize printSize() const;

    // From the settings; a value missing or out of range keeps its default.
    static SymbolOptions load();
    // Into the settings, every key.
    void store() const;
};

// A colour as stored and shown: "#rrggbb".
QString colourName(const QColor& colour);
