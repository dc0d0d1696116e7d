#pragma once
// `qrtool history`: the history for scripts: list, search, clear.

#include "CommandLine.h"

extern const cli::CommandSpec kHistorySpec;

// Runs `history` (args[0] is "history"); the exit status.
int historyCommand(const QStringList& args, const cli::Io& io);
