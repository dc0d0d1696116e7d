#pragma once
// The headless command line: `qrtool COMMAND ...` runs without a display.

#include "CommandLine.h"

#include <QStringList>
#include <cstdio>

// Runs the command named by args[0] (the program name left out) and returns the
// exit status. Results go to out, every message to err; "-" as a file reads in
// or writes out. Messages, usage and help are Chinese, English when the locale
// is English (CommandText.h).
int runCommand(const QStringList& args, std::FILE* in = stdin, std::FILE* out = stdout,
               std::FILE* err = stderr);

// True when the arguments (program name left out) ask for a command rather than
// the window: a command name, "help", an option of the program itself (-h,
// --help, -V, --version), any other "--" option, or a first word that names no
// file and has no path form (an unknown command). False for no arguments, for
// picture files to open in the window, and for Qt's own single-dash options
// (-platform, -style, ...).
bool wantsCommand(const QStringList& args);

// True for the commands that need no application object: help and version.
bool runsWithoutApplication(const QStringList& args);

// True when a command may draw text or a PDF (a caption, a label sheet), which
// needs the fonts of the picture toolkit even without a display.
bool drawsText(const QStringList& args);
