/*
 * Turns a failed file operation into wording for the user. One errno value maps to one phrase
 * through a single table, and nearby errno values share a phrase. notWritable() looks at the path
 * before blaming a write: it checks that the folder exists, then the file's type and write bits,
 * then file and folder permissions, then free space. writeFailure() prefers what that finds over
 * the errno of the failed call.
 */
#include "Reasons.h"

#include "Files.h"

#include <QCoreApplication>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace reasons {

namespace {

class Words {
    // Gives tr() the context "Reasons", so every phrase here is translated under that one context.
    Q_DECLARE_TR_FUNCTIONS(Reasons)
  public:
    // An errno value without a case of its own, such as 999, gets the numbered fallback phrase
    // with 999 in it.
    static QString of(int error) {
        switch (error) {
        // files::kNotRegularFile shares this switch with errno values, so it must differ from
        // every errno listed, or the case labels would clash.
        case files::kNotRegularFile:
            return tr("不是普通文件");
        case ENOSPC:
        case EDQUOT:
            return tr("磁盘已满");
        case EROFS:
            return tr("只读文件系统");
        case EACCES:
        case EPERM:
            return tr("没有权限");
        case ENAMETOOLONG:
            return tr("文件名过长");
        case ENOENT:
            return tr("文件或文件夹不存在");
        case ENOTDIR:
            return tr("路径中有一部分不是文件夹");
        case EISDIR:
            return tr("这是一个文件夹");
        case EEXIST:
            return tr("文件已存在");
        case EFBIG:
            return tr("文件过大");
        case EIO:
            return tr("读写设备出错");
        case EINVAL:
            return tr("文件名无效");
        case ELOOP:
            return tr("符号链接过多");
        case EMFILE:
        case ENFILE:
            return tr("打开的文件过多");
        case ENOMEM:
            return tr("内存不足");
        case EBUSY:
        case ETXTBSY:
            return tr("文件正被使用");
        default:
            return tr("错误代码 %1").arg(error);
        }
    }
    static QString folderMissing() { return tr("文件夹不存在"); }
    static QString readOnlyFile() { return tr("文件只读"); }
};

// Examples: "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".", the working folder.
std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A failed access() to write: a missing path is the folder's.
QString accessReason(int error) {
    return error == ENOENT || error == ENOTDIR ? Words::folderMissing() : Words::of(error);
}

} // namespace

QString fromErrno(int error) {
    return Words::of(error);
}

// Each check returns at the first cause it finds. When stat fails, as it does for a file not yet
// made, the file checks are skipped and only the folder is checked.
QString notWritable(const std::string& path) {
    const std::string dir = parentOf(path);
    if (!files::isDirectory(dir)) return Words::folderMissing();
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Words::of(EISDIR);
        if (!S_ISREG(st.st_mode)) return Words::of(files::kNotRegularFile);
        // Files without any write bit are kept even from root (see files::writeFileAtomic).
        if ((st.st_mode & 0222) == 0) return Words::readOnlyFile();
        if (::access(path.c_str(), W_OK) != 0) return accessReason(errno);
    }
    // Making or renaming an entry in the folder needs both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return accessReason(errno);
    struct statvfs fs;
    // f_bavail counts the blocks left to unprivileged users. A failed statvfs yields no reason at
    // all.
    if (::statvfs(dir.c_str(), &fs) == 0 && fs.f_bavail == 0) return Words::of(ENOSPC);
    return {};
}

QString writeFailure(const std::string& path, int error) {
    const QString found = notWritable(path);
    if (!found.isEmpty()) return found;
    // Example: writeFailure(path, 0) with nothing found by notWritable gives the input/output
    // error wording of EIO.
    return Words::of(error != 0 ? error : EIO);
}

} // namespace reasons
