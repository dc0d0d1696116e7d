#pragma once
// The headless command line: `qrtool COMMAND ...` runs without a display.

#include <QStringList>
#include <cstdio>

// Runs the command named by args[0]; returns the process exit status
// (0 success, 1 some rows failed, 2 usage or encoder errors).
int runCommand(const QStringList& args, std::FILE* out = stdout, std::FILE* err = stderr);

QString usageText();
