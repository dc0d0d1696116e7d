#pragma once
// The camera's code (Qt Multimedia and its GStreamer backend) lives in a module
// of its own, libqrtool_camera.so beside the program module, loaded the first
// time a camera is wanted: the window and every other command start without it.
// A program that links the camera's code itself (the tests) can hand it over.

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace camera_module {

// A new camera window over parent (its own top-level window), whose chosen
// texts go to chosen; null, with why set, when the module does not load.
QWidget* newWindow(QWidget* parent, const std::function<void(const QString&)>& chosen, QString* why);

// Runs `qrtool scan` (spec and its arguments) in the module; kExitFailure,
// with the reason told on io, when the module does not load.
int scan(const cli::CommandSpec& spec, const QStringList& args, const cli::Io& io);

} // namespace camera_module

namespace camera_module {

// The module's entries, qrtoolCameraWindow and qrtoolScanMain.
using WindowEntry = QWidget*(QWidget* parent, const std::function<void(const QString&)>* chosen);
using ScanEntry = int(const cli::CommandSpec* spec, const QStringList* args, const cli::Io* io);

// From now on newWindow uses window, linked into this program, and not the module.
void useLinked(WindowEntry* window);

} // namespace camera_module
