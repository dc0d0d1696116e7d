#pragma once
// Test-only access to the file writer: behave as on file systems that lack
// what the usual Linux file systems have, to exercise the fallbacks.

namespace files::detail {

struct FileSystemLimits {
    bool unnamedFiles = true;    // O_TMPFILE (missing on FAT, exFAT, many network mounts)
    bool renameNoReplace = true; // renameat2's RENAME_NOREPLACE (missing on some network mounts)
    int wholeFlushError = 0;     // what flushing the whole file system (syncfs) reports, e.g. an
                                 // earlier writeback error of another program's file
};

void setFileSystemLimitsForTests(FileSystemLimits limits);

} // namespace files::detail
