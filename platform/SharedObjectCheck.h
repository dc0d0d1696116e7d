#pragma once
// A library file is checked before it is loaded: dlopen maps a file cut short
// and the process dies of SIGBUS at the first page past its end.

#include <optional>
#include <string>

// Why the file is not a whole shared object of this machine (its ELF header,
// program headers and sections must lie within the file), in words for the
// user; nothing when it is.
std::optional<std::string> sharedObjectProblem(const std::string& path);
