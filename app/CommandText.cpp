#include "CommandText.h"

#include "Files.h"
#include "Text.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>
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

} // namespace

QString errorReason(int error) {
    switch (error) {
    case files::kNotRegularFile:
        return say("不是普通文件", "it is not a regular file");
    case EFBIG:
        return say("文件过大", "the file is too large");
    case ELOOP:
        return say("符号链接过多", "too many levels of symbolic links");
    case ENOMEM:
        return say("内存不足", "out of memory");
    case ENOSPC:
        return say("磁盘已满", "the disk is full");
    case EDQUOT:
        return say("超出磁盘配额", "the disk quota is exceeded");
    case EROFS:
        return say("只读文件系统", "read-only file system");
    case EACCES:
    case EPERM:
        return say("没有权限", "permission denied");
    case ENAMETOOLONG:
        return say("文件名过长", "the file name is too long");
    case ENOENT:
        return say("文件或文件夹不存在", "no such file or folder");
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

namespace {

// Why a write failed: a missing path is the folder's, permission is to write.
QString reasonForErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return say("没有写入权限", "permission denied");
    case ENOENT:
        return say("文件夹不存在", "the folder does not exist");
    default:
        return errorReason(error);
    }
}

} // namespace

QString inLanguage(const QString& message) {
    if (!english()) return message;
    // Longer phrases first, so that one holding another is replaced whole.
    static const std::pair<const char*, const char*> kPhrases[] = {
        {"程序运行异常提示", "Program error"},
        {"异常来源：", "Source: "},
        {"方法名称：", "Method: "},
        {"异常信息：", "Message: "},
        {"容错等级必须为L、M、Q、H四个之一。", "the level must be L, M, Q or H."},
        {"没有编码内容", "nothing to encode"},
        {"要添加信息过多", "too many characters for the count field"},
        {"生成引擎2未能生成二维码", "engine 2 made no symbol"},
        {"无法编码图片", "the picture could not be encoded"},
        {"无法编码", "cannot be encoded"},
        {"内容过长", "content too long"},
        {"内容为空", "empty content"},
        {"内容只有空格", "content of blanks only"},
        {" 字节，最多 ", " bytes, at most "},
        {" 字节", " bytes"},
        {"文件名无效", "the file name is not valid"},
        {"磁盘已满", "the disk is full"},
        {"只读文件系统", "read-only file system"},
        {"没有权限", "permission denied"},
        {"文件名过长", "the file name is too long"},
        {"文件或文件夹不存在", "no such file or folder"},
        {"路径中有一部分不是文件夹", "a part of the path is not a folder"},
        {"这是一个文件夹", "it is a folder"},
        {"文件已存在", "the file exists"},
        {"文件过大", "the file is too large"},
        {"读写设备出错", "input/output error"},
        {"符号链接过多", "too many levels of symbolic links"},
        {"打开的文件过多", "too many open files"},
        {"内存不足", "out of memory"},
        {"文件正被使用", "the file is busy"},
        {"不是普通文件", "not a regular file"},
        {"（", " ("},
        {"）", ")"},
        {"：", ": "},
    };
    QString out = message;
    static const QRegularExpression unwritten(QStringLiteral("其余 (\\d+) 个文件未写入："));
    out.replace(unwritten, QStringLiteral("the other \\1 files were not written: "));
    static const QRegularExpression row(QStringLiteral("第 (\\d+) 行（"));
    out.replace(row, QStringLiteral("line \\1 ("));
    // An encoder report's empty message: no version holds the data.
    if (out.endsWith(QStringLiteral("异常信息：")) && out.contains(QStringLiteral("初始化二维码")))
        out += QStringLiteral("no version holds the data");
    for (const auto& [chinese, englishText] : kPhrases) out.replace(QString::fromUtf8(chinese), QString::fromUtf8(englishText));
    return out;
}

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
    const QByteArray fsPath = QByteArray::fromStdString(text::argumentBytes(path));
    const QByteArray folder = QByteArray::fromStdString(text::argumentBytes(QFileInfo(path).absolutePath()));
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
