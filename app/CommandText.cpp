#include "CommandText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

bool readEnglish() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "en", 2) == 0;
    }
    return false;
}

QString reasonForErrno(int error) {
    switch (error) {
    case ENOSPC:
        return say("磁盘已满", "the disk is full");
    case EDQUOT:
        return say("超出磁盘配额", "the disk quota is exceeded");
    case EROFS:
        return say("只读文件系统", "read-only file system");
    case EACCES:
    case EPERM:
        return say("没有写入权限", "permission denied");
    case ENAMETOOLONG:
        return say("文件名过长", "the file name is too long");
    case ENOENT:
        return say("文件夹不存在", "the folder does not exist");
    case ENOTDIR:
        return say("路径中有一段不是文件夹", "a part of the path is not a folder");
    case EISDIR:
        return say("这是一个文件夹", "it is a folder");
    case EIO:
        return say("输入输出错误", "input/output error");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

bool english() {
    static const bool value = readEnglish();
    return value;
}

QString say(const char* chinese, const char* englishText) {
    return QString::fromUtf8(english() ? englishText : chinese);
}

bool writeAll(std::FILE* stream, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

void printLine(std::FILE* stream, const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes.replace(QByteArray(1, '\0'), QByteArrayLiteral("\\0"));
    bytes += '\n';
    writeAll(stream, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    std::fflush(stream);
}

QString escapeField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString writeFailureReason(const QString& path, int error) {
    const QByteArray fsPath = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat st;
    if (::stat(fsPath.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return reasonForErrno(EISDIR);
        if (!S_ISREG(st.st_mode)) return say("不是普通文件", "it is not a regular file");
        if ((st.st_mode & 0222) == 0) return say("文件是只读的", "the file is read-only");
    }
    if (::stat(folder.constData(), &st) != 0) return reasonForErrno(errno);
    if (!S_ISDIR(st.st_mode)) return reasonForErrno(ENOTDIR);
    if (::access(folder.constData(), W_OK) != 0) return reasonForErrno(errno);
    return reasonForErrno(error != 0 ? error : EIO);
}

} // namespace cli
