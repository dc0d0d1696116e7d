#pragma once

class Dialogs;

// Writes the two engine libraries beside the program when they are missing.
// A file of that name that is already there is never touched.
void dropVendorLibraries();

// Everything the process does once before its first window or command.
void startUp();

// Encoder reports are shown as the modal error box, on the user-interface thread
// whatever thread raised them.
void installGuiReportSink(Dialogs& dialogs);
