#pragma once
// Reader and writer of the private-profile format: "[section]" and "key=value"
// lines; LF or CRLF on reading, CRLF for the lines it writes; the first matching
// section and key win; names are compared exactly (after trimming blanks).
// Sections, keys and values are byte strings (GB18030 in this program).

#include <string>
#include <string_view>

namespace ini {

// Files larger than this are not read, and not rewritten.
constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

// The value, "" when the section or key is missing. A value ends at its first
// NUL byte.
std::string valueIn(std::string_view file, std::string_view section, std::string_view key);

// The file content with key set to value, cut before its first CR or LF so it
// stays one line: the first matching line is replaced,
// else the key is added at the end of the first matching section, else the
// section is added at the end. Every other byte stays as it was.
std::string withValue(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value);

// On a file (path in file-system form). A missing or unreadable file reads as "".
std::string read(const std::string& path, std::string_view section, std::string_view key);
// Creates the file and section when missing; replaces the file atomically
// (a symbolic link's target, not the link). Writes of several processes are
// serialised by an advisory lock. False when the file could not be written
// (the old file then stays whole).
bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

} // namespace ini
