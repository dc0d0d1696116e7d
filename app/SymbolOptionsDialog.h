#pragma once
// 高级 > 更多生成选项…: the options of the symbols 生成 draws and 保存 writes
// (SymbolOptions.h), with a line that says what the self-check will say of the
// colours.

#include "SymbolOptions.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class SymbolOptionsDialog : public QDialog {
    Q_OBJECT
public:
    SymbolOptionsDialog(const SymbolOptions& options, QWidget* parent = nullptr);

    // The options as the controls show them.
    SymbolOptions options() const;
    void setOptions(const SymbolOptions& options);
    // The line under the colours: the contrast and, when it is poor or the
    // symbol inverted, why it may not scan.
    QString contrastText() const;

private:
    void chooseColour(bool dark);
    void update();

    QComboBox* level_ = nullptr;
    QSpinBox* margin_ = nullptr;
    QPushButton* dark_ = nullptr;
    QPushButton* light_ = nullptr;
    QColor darkColour_, lightColour_;
    QCheckBox* transparent_ = nullptr;
    QLabel* contrast_ = nullptr;
    QRadioButton* byPixels_ = nullptr;
    QRadioButton* byPrint_ = nullptr;
    QSpinBox* pixels_ = nullptr;
    QDoubleSpinBox* millimetres_ = nullptr;
    QSpinBox* dpi_ = nullptr;
    QComboBox* caption_ = nullptr;
    QLineEdit* captionText_ = nullptr;
    QFontComboBox* captionFont_ = nullptr;
    QSpinBox* captionSize_ = nullptr;
    QComboBox* page_ = nullptr;
};
