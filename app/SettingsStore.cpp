/*
 * Reads and writes single keys of one section of the settings file through the ini helpers. Keys,
 * values and the section name are converted between Qt strings and GB18030 on every call.
 */
#include "SettingsStore.h"

#include "Files.h"
#include "Ini.h"
#include "Paths.h"
#include "Text.h"

namespace {
const char* const kSection = "文件设置"; // stored in GB18030, converted below

// Beside the program, or in the user's configuration folder when installed.
std::string fsPath() { return paths::settingsFile(); }
std::string gbSection() { return text::utf8ToGb(kSection); }
} // namespace

QString SettingsStore::path() { return QString::fromStdString(fsPath()); }

QString SettingsStore::read(const QString& key) {
    std::string value = ini::read(fsPath(), gbSection(), text::toGb(key));
    // The cut counts bytes of the file's encoding and is made before decoding.
    if (value.size() > static_cast<size_t>(kMaxValueBytes)) value.resize(kMaxValueBytes);
    return text::fromGb(value);
}

void SettingsStore::write(const QString& key, const QString& value) {
    ini::write(fsPath(), gbSection(), text::toGb(key), text::toGb(value));
}

void SettingsStore::ensureDefaults() {
    // An existing file is left as it is, even when it lacks some of these keys. The folder is made
    // first so the writes below have a place to go.
    if (files::exists(fsPath())) return;
    paths::makeSettingsFolder();
    write(QStringLiteral("保存地址"), QString::fromStdString(paths::defaultPictureFolder()) + "/");
    write(QStringLiteral("logo地址"), QStringLiteral("空"));
    write(QStringLiteral("logo大小"), QStringLiteral("50"));
    write(QStringLiteral("生成logo"), QStringLiteral("假"));
    write(QStringLiteral("生成引擎"), QStringLiteral("1"));
}
