#pragma once
// `qrtool scan`: reads QR symbols from a camera, headless, as zbarcam does.

#include "CommandLine.h"

#include <QStringList>

extern const cli::CommandSpec kScanSpec;

// Prints every symbol not seen in the last few seconds, one line each (or a
// JSON object each), until Ctrl+C (status 130), the first symbol with --once
// (0), or a camera error (1). Needs a running application object.
int scanCommand(const QStringList& args, const cli::Io& io);
