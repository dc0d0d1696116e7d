#pragma once
// Where the program keeps the files it writes for itself.
//
// Two layouts:
// - portable: the program lies in a folder of its user's own that the user can
//   write (unpacked from an archive, or a build tree). config.ini and the two
//   engine libraries live beside the program file.
// - installed: the program's folder is not writable, belongs to another user
//   (so two users never share a settings file), or it sits in an installed
//   tree (<prefix>/bin with <prefix>/lib/<multiarch>/qrtool/ beside it; so a root
//   user never writes into /usr/bin either). Settings go to the user's
//   configuration folder, $XDG_CONFIG_HOME/qrtool/config.ini; the libraries are
//   loaded from the installed library folder, or from copies written into
//   $XDG_DATA_HOME/qrtool/.
// Temporary files never have a fixed path in either layout: each process makes
// them in a private folder of its own, removed when the process ends.
//
// Paths here are file-system paths (UTF-8 on Linux), without a trailing "/".

#include <string>

namespace paths {

// True for the portable layout (see above). Asked afresh on every call.
bool portable();

// The user's home folder: $HOME, or the account's home when HOME is unset.
std::string homeFolder();

// The settings file: run directory + "/config.ini" when portable, else
// $XDG_CONFIG_HOME/qrtool/config.ini (~/.config/qrtool/config.ini by default).
std::string settingsFile();

// Makes the folder and its missing parents; the folders made get mode 0700
// (the rule for XDG folders). False when it is not a folder afterwards.
bool makeFolders(const std::string& path);

// Makes the folder of settingsFile() when it is missing (mode 0700 for the
// folders made). False when the folder cannot be made.
bool makeSettingsFolder();

// The folder that the first start writes as the default save folder: the run
// directory when portable, else the user's Pictures folder.
std::string defaultPictureFolder();

// The installed library folder, <prefix>/lib/<multiarch>/qrtool, found relative
// to the run directory (so an install under DESTDIR works the same).
std::string installedLibraryFolder();

// The user's data folder for this program, $XDG_DATA_HOME/qrtool.
std::string dataFolder();

// The process's private temporary folder, made at the first call and removed
// with everything in it when the process ends; "" when it cannot be made.
// Safe to call from any thread.
std::string privateTemporaryFolder();

// privateTemporaryFolder() + "/" + name, or "" when there is no such folder.
std::string temporaryFile(const std::string& name);

} // namespace paths
