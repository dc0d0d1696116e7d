/*
 * A fixed-size dialog that edits two settings, the default save folder and the file-name prefix,
 * and stores each in the settings file as soon as it is accepted. The folder comes either from the
 * folder chooser or from the box when editing ends. Both routes end in storeDirectory, which adds
 * the final slash and shows the stored value back. The prefix is stored only by its button.
 */
#include "SettingsWindow.h"

#include "Dialogs.h"
#include "Files.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct SettingsWindowText {
    Q_DECLARE_TR_FUNCTIONS(SettingsWindowText)
};

} // namespace

SettingsWindow::SettingsWindow(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(SettingsWindowText::tr("默认保存设置"));
    // The widgets below use fixed geometries inside these 380 by 126 pixels.
    setFixedSize(380, 126);
    move(50, 50);
    auto* folderLabel = new QLabel(SettingsWindowText::tr("默认保存地址"), this);
    folderLabel->setObjectName("标签1");
    folderLabel->setGeometry(8, 21, 72, 24);
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName("编辑框1");
    folderEdit_->setGeometry(89, 22, 208, 20);
    folderEdit_->setAccessibleName(SettingsWindowText::tr("默认保存地址"));
    folderEdit_->setAccessibleDescription(
        SettingsWindowText::tr("自动保存的文件夹；输入后按 Enter 保存，或按“选择”"));
    folderLabel->setBuddy(folderEdit_);
    auto* choose = new QPushButton(SettingsWindowText::tr("选择"), this);
    choose->setObjectName("按钮1");
    choose->setGeometry(311, 19, 48, 24);
    // Without this, Enter in a line edit would also press an auto-default button of the dialog,
    // instead of only ending the edit that storeTypedDirectory handles.
    choose->setAutoDefault(false);
    choose->setAccessibleName(SettingsWindowText::tr("选择"));
    choose->setAccessibleDescription(SettingsWindowText::tr("选择默认保存地址"));
    auto* prefixLabel = new QLabel(SettingsWindowText::tr("保存名字前缀"), this);
    prefixLabel->setObjectName("标签2");
    prefixLabel->setGeometry(8, 52, 72, 24);
    prefixEdit_ = new QLineEdit(this);
    prefixEdit_->setObjectName("编辑框2");
    prefixEdit_->setGeometry(89, 54, 208, 20);
    prefixEdit_->setAccessibleName(SettingsWindowText::tr("保存名字前缀"));
    prefixEdit_->setAccessibleDescription(SettingsWindowText::tr("自动保存的文件名前缀；按“修改”保存"));
    prefixLabel->setBuddy(prefixEdit_);
    auto* store = new QPushButton(SettingsWindowText::tr("修改"), this);
    store->setObjectName("按钮2");
    store->setGeometry(311, 50, 48, 24);
    store->setAutoDefault(false);
    store->setAccessibleName(SettingsWindowText::tr("修改"));
    store->setAccessibleDescription(SettingsWindowText::tr("保存名字前缀"));
    setTabOrder(folderEdit_, choose);
    setTabOrder(choose, prefixEdit_);
    setTabOrder(prefixEdit_, store);

    // Both boxes start from the stored values, which are empty when the key or the file is
    // missing.
    folderEdit_->setText(SettingsStore::read(QStringLiteral("默认保存路径")));
    prefixEdit_->setText(SettingsStore::read(QStringLiteral("默认保存文件名")));
    connect(choose, &QPushButton::clicked, this, &SettingsWindow::chooseSaveDirectory);
    connect(folderEdit_, &QLineEdit::editingFinished, this, &SettingsWindow::storeTypedDirectory);
    connect(store, &QPushButton::clicked, this, &SettingsWindow::storePrefix);
}

void SettingsWindow::chooseSaveDirectory() {
    const QString path = dialogs_.chooseFolder(SettingsWindowText::tr("选择保存位置"), false);
    // An empty path means the chooser was cancelled, so nothing is stored.
    if (path.isEmpty()) return;
    storeDirectory(path);
}

void SettingsWindow::storeTypedDirectory() {
    QString typed = folderEdit_->text();
    const QString stored = SettingsStore::read(QStringLiteral("默认保存路径"));
    // A value equal to the stored one, as after a successful store, returns here without another
    // message or write.
    if (typed == stored) return;
    if (typed.isEmpty()) {
        SettingsStore::write(QStringLiteral("默认保存路径"), QString());
        return;
    }
    // Only a leading "~" or "~/" is expanded: "~/Pictures" becomes the home path plus "/Pictures",
    // while "~user" stays as typed and is refused below as not absolute.
    if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
        typed = QDir::homePath() + typed.mid(1);
    if (!QDir::isAbsolutePath(typed)) {
        dialogs_.information(SettingsWindowText::tr("请输入完整的文件夹路径（以 / 开头）：%1").arg(typed));
        return;
    }
    // The refusal names the folder still in use, or says that none is set.
    if (!files::isDirectory(typed.toStdString())) {
        dialogs_.information(
            SettingsWindowText::tr("文件夹不存在：%1\n默认保存地址仍是：%2")
                .arg(typed, stored.isEmpty() ? SettingsWindowText::tr("（未设置）") : stored));
        return;
    }
    storeDirectory(typed);
}

void SettingsWindow::storeDirectory(QString path) {
    // One slash is appended only when it is missing: "/home/a" is stored as "/home/a/", and
    // "/home/a/" stays unchanged.
    if (!path.endsWith('/')) path += '/';
    SettingsStore::write(QStringLiteral("默认保存路径"), path);
    // The box is refilled from the file, so it shows what was actually stored, and the next
    // storeTypedDirectory then sees no change.
    folderEdit_->setText(SettingsStore::read(QStringLiteral("默认保存路径")));
}

void SettingsWindow::storePrefix() {
    // An empty prefix is refused with a message, and the box is filled with a prompt text instead
    // of being left empty.
    if (prefixEdit_->text().isEmpty()) {
        dialogs_.information(SettingsWindowText::tr("不能为空"));
        if (prefixEdit_->text().isEmpty()) prefixEdit_->setText(SettingsWindowText::tr("请输入文件名"));
        return;
    }
    SettingsStore::write(QStringLiteral("默认保存文件名"), prefixEdit_->text());
    dialogs_.information(SettingsWindowText::tr("成功"));
}
