/*
 * Makes one private temporary folder on first use, once across threads through call_once, and
 * keeps it for the process; a failed creation is remembered, so every later call returns an empty
 * string.
 */
#include "PrivateTemp.h"

#include <QTemporaryDir>

#include <memory>
#include <mutex>

QString privateTempFolder() {
    static std::once_flag once;
    static std::unique_ptr<QTemporaryDir> dir;
    std::call_once(once, [] {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qrtool-XXXXXX");
        if (!dir->isValid()) dir.reset();
    });
    return dir ? dir->path() : QString();
}

QString privateTempFile(const QString& name) {
    const QString folder = privateTempFolder();
    return folder.isEmpty() ? QString() : folder + "/" + name;
}
