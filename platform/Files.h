#pragma once
// File-system services. Paths here are file-system paths (UTF-8 on Linux).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The directory that holds the program file, without a trailing "/"; asked
// afresh on every call.
std::string runDirectory();

// Tests point the run directory at a folder of their own; "" restores the real one.
void setRunDirectoryForTests(const std::string& dir);

// dir + "/" + name.
std::string joinPath(std::string_view dir, std::string_view name);

bool exists(const std::string& path);
// True for a directory, following symbolic links.
bool isDirectory(const std::string& path);

// The whole file, or nothing when it cannot be opened or read, is not a regular
// file, or is larger than maxBytes.
std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes);

// Writes bytes to a temporary file in the same folder, then renames it over path,
// so a reader sees the old file or the whole new one. A target that is not
// writable (no write permission bit) is left alone and the call fails.
bool writeFileAtomic(const std::string& path, std::string_view bytes);

enum class WriteResult { Written, Exists, Failed };

// Like writeFileAtomic, but never replaces a file: Exists when the name is taken.
WriteResult writeFileNew(const std::string& path, std::string_view bytes);

bool removeFile(const std::string& path);

} // namespace files
