/*
 * Shows every SymbolOptions field as a control and reads the controls back. The constructor builds
 * them, setOptions fills them, and options builds a fresh SymbolOptions from them. No widget holds
 * the two colours: darkColour_ and lightColour_ keep them, and the buttons only display them.
 * update is the one place that refreshes derived state: the button colours, which controls are
 * enabled, and the contrast line. It runs after setOptions, after a colour choice, and when the
 * size radio buttons, the transparency box or the caption choice change.
 */
#include "SymbolOptionsDialog.h"

#include "SymbolCheck.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Labels the button with the colour's hex name on that colour. The text is black when lightness is
// above 0.5 and white otherwise, so the label stays legible.
void showColour(QPushButton* button, const QColor& colour) {
    button->setText(colourName(colour));
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(colourName(colour), colour.lightnessF() > 0.5 ? "#000000" : "#ffffff"));
}

} // namespace

SymbolOptionsDialog::SymbolOptionsDialog(const SymbolOptions& options, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("更多生成选项"));
    auto* form = new QFormLayout;

    level_ = new QComboBox(this);
    // The item order must stay L, M, Q, H: setOptions and options map the index through "LMQH".
    level_->addItems({tr("L（约 7%）"), tr("M（约 15%）"), tr("Q（约 25%）"),
                      tr("H（约 30%）")});
    form->addRow(tr("纠错等级："), level_);

    margin_ = new QSpinBox(this);
    // The same upper bound that load applies, so a loaded margin is never clamped here.
    margin_->setRange(0, kMaxMargin);
    margin_->setSuffix(tr(" 个模块"));
    form->addRow(tr("空白边："), margin_);

    dark_ = new QPushButton(this);
    dark_->setAccessibleName(tr("模块颜色"));
    connect(dark_, &QPushButton::clicked, this, [this] { chooseColour(true); });
    form->addRow(tr("模块颜色："), dark_);
    light_ = new QPushButton(this);
    light_->setAccessibleName(tr("背景颜色"));
    connect(light_, &QPushButton::clicked, this, [this] { chooseColour(false); });
    transparent_ = new QCheckBox(tr("透明（PNG、SVG、PDF）"), this);
    auto* lightRow = new QHBoxLayout;
    lightRow->addWidget(light_);
    lightRow->addWidget(transparent_);
    form->addRow(tr("背景颜色："), lightRow);
    contrast_ = new QLabel(this);
    contrast_->setWordWrap(true);
    form->addRow(QString(), contrast_);

    byPixels_ = new QRadioButton(tr("像素"), this);
    pixels_ = new QSpinBox(this);
    // These ranges match the ones load accepts (50 to 10000 pixels, 5 to 1000 mm, 72 to 2400 DPI),
    // so any loaded value shows unchanged.
    pixels_->setRange(50, 10000);
    pixels_->setSuffix(tr(" 像素"));
    auto* pixelRow = new QHBoxLayout;
    pixelRow->addWidget(byPixels_);
    pixelRow->addWidget(pixels_);
    form->addRow(tr("保存尺寸："), pixelRow);
    byPrint_ = new QRadioButton(tr("打印尺寸"), this);
    millimetres_ = new QDoubleSpinBox(this);
    millimetres_->setRange(5, 1000);
    millimetres_->setDecimals(1);
    millimetres_->setSuffix(tr(" 毫米"));
    dpi_ = new QSpinBox(this);
    dpi_->setRange(72, 2400);
    dpi_->setSuffix(QStringLiteral(" DPI"));
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(byPrint_);
    printRow->addWidget(millimetres_);
    printRow->addWidget(dpi_);
    form->addRow(QString(), printRow);

    caption_ = new QComboBox(this);
    // The index is cast straight to and from SymbolOptions::Caption, so the items must follow
    // None, Content, Text.
    caption_->addItems({tr("无"), tr("二维码内容"), tr("自定义文字")});
    form->addRow(tr("下方标注："), caption_);
    captionText_ = new QLineEdit(this);
    captionText_->setAccessibleName(tr("标注文字"));
    form->addRow(tr("标注文字："), captionText_);
    captionFont_ = new QFontComboBox(this);
    captionSize_ = new QSpinBox(this);
    captionSize_->setRange(0, 500);
    // The value 0 shows as this text instead of "0 像素"; 0 is the value that leaves the caption
    // size to the drawing.
    captionSize_->setSpecialValueText(tr("自动"));
    captionSize_->setSuffix(tr(" 像素"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(captionFont_);
    fontRow->addWidget(captionSize_);
    form->addRow(tr("标注字体："), fontRow);

    page_ = new QComboBox(this);
    // The index is cast straight to and from PdfPage, so the item order must follow that enum's
    // order.
    page_->addItems({tr("与二维码同大"), tr("A4，二维码居中"), tr("Letter，二维码居中")});
    form->addRow(tr("PDF 页面："), page_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setOptions(SymbolOptions{}); });

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(tr("这些选项用于生成引擎1 的“生成”和“保存”；保存时按扩展名写出 PNG、JPEG、BMP、SVG 或 PDF。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);

    for (QRadioButton* r : {byPixels_, byPrint_}) connect(r, &QRadioButton::toggled, this, &SymbolOptionsDialog::update);
    connect(transparent_, &QCheckBox::toggled, this, &SymbolOptionsDialog::update);
    connect(caption_, &QComboBox::currentIndexChanged, this, &SymbolOptionsDialog::update);
    setOptions(options);
}

void SymbolOptionsDialog::setOptions(const SymbolOptions& o) {
    // indexOf gives -1 for a level outside "LMQH", which leaves the box with no selection.
    level_->setCurrentIndex(static_cast<int>(QStringLiteral("LMQH").indexOf(o.level)));
    margin_->setValue(o.margin);
    darkColour_ = o.dark;
    lightColour_ = o.light;
    transparent_->setChecked(o.transparent);
    (o.size == SymbolOptions::Size::Print ? byPrint_ : byPixels_)->setChecked(true);
    pixels_->setValue(o.pixels);
    millimetres_->setValue(o.millimetres);
    dpi_->setValue(o.dpi);
    caption_->setCurrentIndex(static_cast<int>(o.caption));
    captionText_->setText(o.captionText);
    // An empty family means the application's default font.
    if (!o.captionFamily.isEmpty()) captionFont_->setCurrentFont(QFont(o.captionFamily));
    else captionFont_->setCurrentFont(QFont());
    captionSize_->setValue(o.captionSize);
    page_->setCurrentIndex(static_cast<int>(o.page));
    update();
}

SymbolOptions SymbolOptionsDialog::options() const {
    SymbolOptions o;
    // The max maps an index of -1 to 0, so an unselected box reads as 'L'.
    o.level = QStringLiteral("LMQH").at(std::max<qsizetype>(0, level_->currentIndex()));
    o.margin = margin_->value();
    o.dark = darkColour_;
    o.light = lightColour_;
    o.transparent = transparent_->isChecked();
    o.size = byPrint_->isChecked() ? SymbolOptions::Size::Print : SymbolOptions::Size::Pixels;
    o.pixels = pixels_->value();
    o.millimetres = millimetres_->value();
    o.dpi = dpi_->value();
    o.caption = static_cast<SymbolOptions::Caption>(caption_->currentIndex());
    o.captionText = captionText_->text();
    // The system's default font is stored as none, so a default stays a default.
    o.captionFamily = captionFont_->currentFont().family() == QFont().family() ? QString() : captionFont_->currentFont().family();
    o.captionSize = captionSize_->value();
    o.page = static_cast<PdfPage>(page_->currentIndex());
    return o;
}

QString SymbolOptionsDialog::contrastText() const { return contrast_->text(); }

void SymbolOptionsDialog::chooseColour(bool dark) {
    // Binds a reference to the member, so the choice writes into whichever colour the button
    // stands for.
    QColor& colour = dark ? darkColour_ : lightColour_;
    const QColor chosen = QColorDialog::getColor(colour, this, dark ? tr("模块颜色") : tr("背景颜色"));
    // Cancelling the colour dialog returns an invalid colour, and the old colour is kept.
    if (!chosen.isValid()) return;
    colour = chosen;
    update();
}

void SymbolOptionsDialog::update() {
    showColour(dark_, darkColour_);
    showColour(light_, lightColour_);
    // While transparent is checked, the light button is disabled, but lightColour_ is kept for
    // when it is unchecked.
    light_->setEnabled(!transparent_->isChecked());
    pixels_->setEnabled(byPixels_->isChecked());
    millimetres_->setEnabled(byPrint_->isChecked());
    dpi_->setEnabled(byPrint_->isChecked());
    captionText_->setEnabled(caption_->currentIndex() == static_cast<int>(SymbolOptions::Caption::Text));
    // The style is built from the current controls, so the check sees the colours as style() would
    // pass them, including a zero alpha when transparent. The content is empty because only the
    // colours matter here.
    const SymbolStyle style = options().style(QString());
    SymbolCheck check;
    colourCheck(check, style.darkColour(), style.lightColour());
    const QString ratio = tr("对比度 %1:1").arg(
        QString::number(contrastRatio(style.darkColour(), style.lightColour()), 'f', 1));
    // With no hints, only the ratio is shown in the default colour. Otherwise the ratio is
    // followed by the hints, joined, and shown in red.
    contrast_->setText(check.hints.isEmpty() ? ratio : tr("%1：%2").arg(ratio, check.hints.join(tr("；"))));
    contrast_->setStyleSheet(check.hints.isEmpty() ? QString() : QStringLiteral("color: #b00000"));
}
