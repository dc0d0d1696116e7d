#pragma once
// The line under the main window's controls that says what the content is when
// it is more than text (a link, a Wi-Fi network, a contact, an e-mail, a phone
// number, a text message, a place) and offers what can be done with it. For
// plain text it is empty.

#include "ContentKind.h"

#include <QWidget>

class Dialogs;
class QLabel;
class QPushButton;

class ContentBar : public QWidget {
    Q_OBJECT
  public:
    ContentBar(Dialogs& dialogs, QWidget* parent);

    // Classifies text and shows its line (hides the line for plain text).
    void setText(const QString& text);
    const ContentKind& kind() const { return kind_; }
    QString summary() const;
    // The captions of the buttons shown, left to right.
    QStringList actions() const;

    // The actions, as the buttons run them.
    void openLink(); // asks first, with the whole address and any warning
    void copyPassword();
    void joinWifi(); // NetworkManager; only offered where it runs
    void saveContact();
    void openWithDesktop(); // e-mail, phone, SMS, place

  private:
    void addAction(const QString& caption, void (ContentBar::*action)());
    void say(const QString& text);

    Dialogs& dialogs_;
    QString text_;
    ContentKind kind_;
    QLabel* label_;
    QList<QPushButton*> buttons_;
};
