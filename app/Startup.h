#pragma once

#include <QFont>

class Dialogs;
class QApplication;

// The program's id on the desktop: the name of its desktop file (without
// ".desktop"), its icon and its metainfo.
inline constexpr const char* kDesktopId = "org.qrtool.qrtool";

// Writes the two engine libraries beside the program when they are missing and
// the program is portable (an installed program finds them in its library folder).
// A file of that name that is already there is never touched.
void dropVendorLibraries();

// Everything the process does once before its first window or command.
void startUp();

// Encoder reports are shown as the modal error box, on the user-interface thread
// whatever thread raised them.
void installGuiReportSink(Dialogs& dialogs);

// The windows keep fixed pixel geometries, so their captions use one font whose
// pixel size fits them whatever the desktop's font size: a Chinese font (else
// the desktop's family) at kInterfacePixelSize pixels, or a pixel or two less
// when its Latin letters are too wide for the tightest caption. A larger
// desktop scale scales whole windows instead.
inline constexpr int kInterfacePixelSize = 12;
QFont interfaceFont(const QFont& desktopFont);

// The key of config.ini that holds 设置 > 语言 ("跟随系统", "中文", "English").
inline constexpr const char* kLanguageKey = "语言";

// What the window program needs from the desktop, before its first window: the
// desktop file name (for the window manager's grouping and icon), the window
// icon, the interface language (the setting's, else the locale's; Qt's own texts
// too), and the interface font.
void setUpDesktopApplication(QApplication& app);
