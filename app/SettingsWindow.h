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
    // A folder typed into the box, when editing ends (Enter, or the focus
    // leaves it): a full path (or one starting with "~/") of an existing folder
    // is stored as "选择" stores it; anything else is said and not stored. An
    // emptied box clears the setting.
    void storeTypedDirectory();
    // "修改": stores the prefix as typed; an empty box is refused.
    void storePrefix();

private:
    void storeDirectory(QString path);

    Dialogs& dialogs_;
    QLineEdit* folderEdit_;
    QLineEdit* prefixEdit_;
};
