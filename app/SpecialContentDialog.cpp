/*
 * A tabbed dialog with four forms, Wi-Fi, contact, e-mail and link, added in the order that
 * showForm's indices follow. text() reads the fields of the current tab and builds the content
 * with the matching ContentKind function. When a needed field is missing, it reports the first
 * such field through dialogs_ and returns an empty string. The write button runs text() only as a
 * check and accepts the dialog when the result is not empty, while cancel rejects it.
 */
#include "SpecialContentDialog.h"

#include "ContentKind.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct SpecialContentDialogText {
    Q_DECLARE_TR_FUNCTIONS(SpecialContentDialogText)
};

// Makes a named line edit, adds it as a labelled row of form, and returns it for the caller to
// keep.
QLineEdit* field(QFormLayout* form, const QString& label, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

} // namespace

SpecialContentDialog::SpecialContentDialog(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(SpecialContentDialogText::tr("生成特殊内容"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    auto* wifi = new QWidget;
    auto* wifiForm = new QFormLayout(wifi);
    ssid_ = field(wifiForm, SpecialContentDialogText::tr("网络名称"), "网络名称", wifi);
    security_ = new QComboBox(wifi);
    security_->setObjectName("加密方式");
    // The item data, not the text shown, is the security value given to wifiText: "WPA" for
    // WPA/WPA2, "SAE" for WPA3, "WEP", and "nopass".
    security_->addItem(QStringLiteral("WPA/WPA2"), "WPA");
    security_->addItem(QStringLiteral("WPA3"), "SAE");
    security_->addItem(QStringLiteral("WEP"), "WEP");
    security_->addItem(SpecialContentDialogText::tr("无密码"), "nopass");
    wifiForm->addRow(SpecialContentDialogText::tr("加密方式"), security_);
    password_ = field(wifiForm, SpecialContentDialogText::tr("密码"), "密码", wifi);
    hidden_ = new QCheckBox(SpecialContentDialogText::tr("隐藏网络"), wifi);
    hidden_->setObjectName("隐藏网络");
    wifiForm->addRow(QString(), hidden_);
    // Only a change of selection toggles the password box; the first item is selected at start, so
    // the box starts enabled.
    connect(security_, &QComboBox::currentIndexChanged, this,
            [this] { password_->setEnabled(security_->currentData().toString() != "nopass"); });
    tabs_->addTab(wifi, QStringLiteral("Wi-Fi"));

    auto* contact = new QWidget;
    auto* contactForm = new QFormLayout(contact);
    name_ = field(contactForm, SpecialContentDialogText::tr("姓名"), "姓名", contact);
    phone_ = field(contactForm, SpecialContentDialogText::tr("电话"), "电话", contact);
    email_ = field(contactForm, SpecialContentDialogText::tr("电子邮件"), "联系人邮件", contact);
    organisation_ = field(contactForm, SpecialContentDialogText::tr("单位"), "单位", contact);
    tabs_->addTab(contact, SpecialContentDialogText::tr("联系人"));

    auto* mail = new QWidget;
    auto* mailForm = new QFormLayout(mail);
    mailTo_ = field(mailForm, SpecialContentDialogText::tr("收件人"), "收件人", mail);
    subject_ = field(mailForm, SpecialContentDialogText::tr("主题"), "主题", mail);
    body_ = new QPlainTextEdit(mail);
    body_->setObjectName("正文");
    mailForm->addRow(SpecialContentDialogText::tr("正文"), body_);
    tabs_->addTab(mail, SpecialContentDialogText::tr("电子邮件"));

    auto* link = new QWidget;
    auto* linkForm = new QFormLayout(link);
    link_ = field(linkForm, SpecialContentDialogText::tr("网址"), "网址", link);
    tabs_->addTab(link, SpecialContentDialogText::tr("链接"));

    // The write button is connected to write() and not to the accepted signal, so the dialog
    // closes only when the current form passes its checks.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* write =
        buttons->addButton(SpecialContentDialogText::tr("写入"), QDialogButtonBox::AcceptRole);
    write->setObjectName("写入");
    buttons->addButton(SpecialContentDialogText::tr("取消"), QDialogButtonBox::RejectRole);
    connect(write, &QPushButton::clicked, this, &SpecialContentDialog::write);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SpecialContentDialog::showForm(int index) {
    tabs_->setCurrentIndex(index);
}

QString SpecialContentDialog::text() {
    // Shows the message asking for one field and returns the empty string that marks a failed
    // form.
    auto missing = [this](const QString& what) {
        dialogs_.information(SpecialContentDialogText::tr("请输入%1").arg(what));
        return QString();
    };
    switch (tabs_->currentIndex()) {
    case 0: {
        WifiNetwork w{ssid_->text(), security_->currentData().toString(), password_->text(),
                      hidden_->isChecked()};
        if (w.ssid.isEmpty()) return missing(SpecialContentDialogText::tr("网络名称"));
        // A password is required for every security except "nopass"; a disabled box may still hold
        // text, which w carries on unchanged.
        if (w.security != "nopass" && w.password.isEmpty())
            return missing(SpecialContentDialogText::tr("密码"));
        return wifiText(w);
    }
    case 1: {
        Contact c;
        // Contact fields are trimmed. An empty phone or e-mail adds no entry, so each list holds
        // at most one, and only the name is required.
        c.name = name_->text().trimmed();
        if (!phone_->text().trimmed().isEmpty()) c.phones << phone_->text().trimmed();
        if (!email_->text().trimmed().isEmpty()) c.emails << email_->text().trimmed();
        c.organisation = organisation_->text().trimmed();
        if (c.name.isEmpty()) return missing(SpecialContentDialogText::tr("姓名"));
        return vcardText(c);
    }
    case 2:
        // The only check on the recipient is that it contains an '@'; the subject and body may be
        // empty.
        if (!mailTo_->text().contains('@'))
            return missing(SpecialContentDialogText::tr("收件人的电子邮件地址"));
        return mailtoText(mailTo_->text(), subject_->text(), body_->toPlainText());
    case 3:
        // Only a blank address is refused: the check trims, while linkText gets the text as typed.
        if (link_->text().trimmed().isEmpty()) return missing(SpecialContentDialogText::tr("网址"));
        return linkText(link_->text());
    }
    // Reached only for an index outside 0 to 3, such as -1 when no tab is current.
    return {};
}

void SpecialContentDialog::write() {
    // text() shows its own message on failure, so nothing more is said here; the text built by
    // this call is discarded.
    if (!text().isEmpty()) accept();
}
