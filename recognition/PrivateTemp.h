#pragma once
// A temporary folder private to this process, for the short-lived pictures of a
// capture or a paste: never a fixed path, so two runs never read each other's
// file and a read-only program folder does not matter.

#include <QString>

// The folder (mode 0700, removed with its content when the process ends), or
// "" when none can be made.
QString privateTempFolder();

// folder + "/" + name, or "" when there is no folder.
QString privateTempFile(const QString& name);
