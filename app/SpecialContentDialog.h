#pragma once
// 高级 > 生成特殊内容…: forms for a Wi-Fi network, a contact, an e-mail and a
// link that write the text a phone reads as such into the content box.

#include <QDialog>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

class SpecialContentDialog : public QDialog {
    Q_OBJECT
  public:
    SpecialContentDialog(Dialogs& dialogs, QWidget* parent = nullptr);

    // The text of the form shown, or "" with a message when a field the form
    // needs is empty.
    QString text();
    // "写入": accepts when text() is not empty.
    void write();
    // Selects a form: 0 Wi-Fi, 1 contact, 2 e-mail, 3 link.
    void showForm(int index);

  private:
    Dialogs& dialogs_;
    QTabWidget* tabs_;
    QLineEdit* ssid_;
    QComboBox* security_;
    QLineEdit* password_;
    QCheckBox* hidden_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QLineEdit* email_;
    QLineEdit* organisation_;
    QLineEdit* mailTo_;
    QLineEdit* subject_;
    QPlainTextEdit* body_;
    QLineEdit* link_;
};
