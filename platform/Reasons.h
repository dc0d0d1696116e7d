#pragma once
// Why a file operation failed, in the user's words: the one table of errno
// wording for the windows, the batch tools and the commands, in the interface
// language (see Language.h).

#include <QString>
#include <string>

namespace reasons {

// Why a read, write or rename failed, from its errno value (or
// files::kNotRegularFile): "没有权限", "磁盘已满", "文件或文件夹不存在", …;
// "错误代码 N" for a value without words of its own.
QString fromErrno(int error);

// Why a file cannot be written at path as things stand (its folder missing, a
// read-only file, no permission, a full disk, …); "" when nothing is found wrong.
QString notWritable(const std::string& path);

// Why a write at path failed: what notWritable() finds, else the failed call's
// errno value (0 when unknown: an input/output error).
QString writeFailure(const std::string& path, int error);

} // namespace reasons
