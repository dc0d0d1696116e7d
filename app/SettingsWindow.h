#pragma once
// The default save folder and the file-name prefix of the automatic save.

#include <QDialog>

class Dialogs;
class QLineEdit;

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // "选择": a folder from the dialog, stored with one "/" at its end.
    void chooseSaveDirectory();
    // "修改": stores the prefix as typed; an empty box is refused.
    void storePrefix();

private:
    Dialogs& dialogs_;
    QLineEdit* folderEdit_;
    QLineEdit* prefixEdit_;
};
