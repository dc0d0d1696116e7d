#pragma once
// The settings file: one section of config.ini, beside the program or, for an
// installed program, in the user's configuration folder (see Paths.h). Nothing is
// kept in memory; every read goes to the file and every write goes to it at once.

#include <QString>

class SettingsStore {
public:
    // Values longer than this (in bytes of the file's GB18030) are cut on reading.
    static constexpr int kMaxValueBytes = 10239;

    // Run directory + "/config.ini", or $XDG_CONFIG_HOME/qrtool/config.ini when installed.
    static QString path();
    // The value under section "文件设置"; "" when the key or the file is missing.
    static QString read(const QString& key);
    // Writes one value; a failed write is silent (the old file stays whole).
    static void write(const QString& key, const QString& value);
    // Writes the five defaults, in order, only when no file exists at path();
    // "保存地址" is the run directory, or the Pictures folder when installed.
    static void ensureDefaults();
};
