/*
 * Builds the row under the content box: a summary label followed by buttons for what can be done
 * with the recognised content. setText classifies the text, keeps it with its kind, and replaces
 * every button with ones that fit the kind. Each button runs one action method, and those methods
 * read the kind_ and text_ left by the last setText. The row is hidden while the text is plain.
 */
#include "ContentBar.h"

#include "ContentActions.h"
#include "Dialogs.h"
#include "Files.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ContentBarText {
    Q_DECLARE_TR_FUNCTIONS(ContentBarText)
};

} // namespace

// The label gets the layout's stretch and has its horizontal size hint ignored, so a long summary
// takes the spare width without widening the window. Buttons added later sit to its right.
ContentBar::ContentBar(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    setObjectName("内容类型行");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label_ = new QLabel(this);
    label_->setObjectName("内容类型");
    label_->setTextFormat(Qt::PlainText);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    hide();
}

QString ContentBar::summary() const {
    return label_->text();
}

QStringList ContentBar::actions() const {
    QStringList captions;
    for (const QPushButton* b : buttons_)
        captions << b->text();
    return captions;
}

// The object name is the caption, and buttons are appended in order, so buttons_ and actions()
// list them left to right as shown. Auto-default is off so the button does not become the one
// Enter presses.
void ContentBar::addAction(const QString& caption, void (ContentBar::*action)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    b->setFixedHeight(22);
    connect(b, &QPushButton::clicked, this, action);
    static_cast<QHBoxLayout*>(layout())->addWidget(b);
    buttons_ << b;
}

void ContentBar::setText(const QString& text) {
    // The same non-empty text is not classified again, so its buttons and any say() note stay. An
    // empty text always runs through and leaves the row plain and hidden.
    if (text == text_ && !text.isEmpty()) return;
    text_ = text;
    kind_ = classify(text);
    qDeleteAll(buttons_);
    buttons_.clear();
    using Type = ContentKind::Type;
    label_->setText(kind_.summary());
    label_->setToolTip(kind_.summary());
    switch (kind_.type) {
    case Type::Plain:
        break;
    case Type::Url:
        addAction(ContentBarText::tr("打开链接"), &ContentBar::openLink);
        break;
    case Type::Wifi:
        // An open network, stored as "nopass", has no password to copy.
        if (kind_.wifi.security != "nopass")
            addAction(ContentBarText::tr("复制密码"), &ContentBar::copyPassword);
        // Whether NetworkManager runs is checked when the text arrives, not when the button is
        // pressed.
        if (networkManagerCanJoin(kind_.wifi) && networkManagerRunning())
            addAction(ContentBarText::tr("连接"), &ContentBar::joinWifi);
        break;
    case Type::Contact:
        addAction(ContentBarText::tr("保存为联系人文件"), &ContentBar::saveContact);
        break;
    case Type::Email:
        addAction(ContentBarText::tr("写邮件"), &ContentBar::openWithDesktop);
        break;
    case Type::Phone:
        addAction(ContentBarText::tr("拨打电话"), &ContentBar::openWithDesktop);
        break;
    case Type::Sms:
        addAction(ContentBarText::tr("发送短信"), &ContentBar::openWithDesktop);
        break;
    case Type::Geo:
        addAction(ContentBarText::tr("打开地图"), &ContentBar::openWithDesktop);
        break;
    }
    setVisible(kind_.type != Type::Plain);
}

void ContentBar::say(const QString& text) {
    label_->setText(ContentBarText::tr("%1　%2").arg(kind_.summary(), text));
}

void ContentBar::openLink() {
    if (kind_.type != ContentKind::Type::Url) return;
    // The question shows the encoded ASCII address with any IP or look-alike warning. The URL
    // opened is rebuilt from that same address, so the user confirms exactly what is opened.
    const LinkCheck check = checkLink(kind_.url);
    QString question = ContentBarText::tr("在浏览器中打开这个链接吗？\n\n%1").arg(check.address);
    if (!check.warning().isEmpty()) question += "\n\n" + check.warning();
    if (!dialogs_.confirm(question)) return;
    if (!QDesktopServices::openUrl(QUrl::fromEncoded(check.address.toLatin1())))
        dialogs_.information(ContentBarText::tr("无法打开链接：没有可以打开它的程序"));
}

void ContentBar::copyPassword() {
    QGuiApplication::clipboard()->setText(kind_.wifi.password);
    say(ContentBarText::tr("已复制密码"));
}

void ContentBar::joinWifi() {
    // The pending note shows at once. The answer later replaces it with NetworkManager's message,
    // or a failure goes to a dialog.
    say(ContentBarText::tr("正在请求连接…"));
    joinNetwork(kind_.wifi, this, [this](bool ok, const QString& message) {
        if (ok)
            say(message);
        else
            dialogs_.information(message);
    });
}

void ContentBar::saveContact() {
    // A slash in the name would make a folder in the suggested path, so "A/B" is offered as
    // "A_B.vcf".
    QString name = kind_.contact.name.isEmpty() ? ContentBarText::tr("联系人") : kind_.contact.name;
    name.replace('/', '_');
    QString path = dialogs_.saveFile(desktopFolder() + "/" + name + ".vcf");
    if (path.isEmpty()) return;
    const QByteArray bytes = contactFile(text_, kind_.contact);
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    files::WriteStatus status;
    if (path.endsWith(".vcf", Qt::CaseInsensitive)) {
        status = files::writeFileAtomic(path.toStdString(), view); // the dialog asked before replacing
    } else {
        path += ".vcf"; // a name the dialog did not ask about: never replaced
        status = files::writeFileNew(path.toStdString(), view);
    }
    if (status == files::WriteResult::Written) {
        say(ContentBarText::tr("已保存：%1").arg(QFileInfo(path).fileName()));
    } else if (status == files::WriteResult::Exists) {
        dialogs_.information(ContentBarText::tr("保存失败：%1（文件已存在）").arg(path));
    } else {
        dialogs_.information(saveFailure(path, status.error));
    }
}

// kind_.url was built by the parser: a mailto with an encoded subject and body, a tel without
// spaces, an sms with the body as a query, or the geo text as scanned.
void ContentBar::openWithDesktop() {
    if (!QDesktopServices::openUrl(kind_.url))
        dialogs_.information(ContentBarText::tr("没有可以打开 %1 的程序").arg(kind_.url.scheme()));
}
