#pragma once
// The small layer behind which the Windows behaviour of the program lives.
// Windows keeps the shell, the .lnk shortcuts and the "WindowsXP" style;
// other platforms get their nearest standard equivalent.

#include <QString>

namespace platform {

// Opens `path` with the desktop's default program (Windows: the shell;
// elsewhere xdg-open, found on PATH). The path goes over as one argument,
// never spliced into a command string. False when no opener could be
// started; what the opener does with the file afterwards is its own affair.
bool openWithDesktop(const QString& path);

// The flasher's executable in `folder`: "korvflash.exe" on Windows,
// "korvflash" elsewhere.
QString flasherPath(const QString& folder);

// Starts the flasher from `folder` with that folder as its working folder.
// Returns whether the process started.
bool startFlasher(const QString& folder);

// Makes the shortcut `name` in the application folder and copies it to the
// desktop and the applications menu folder. Windows: "<name>.lnk"; elsewhere
// a freedesktop launcher "<name>.desktop". Nothing existing is overwritten, a
// missing folder is skipped and no failure is reported.
void createShortcuts(const QString& name);

// The file name of the shortcut createShortcuts makes for `name`.
QString shortcutFileName(const QString& name);

// Makes the fonts the forms were designed with (Tahoma) available where the
// system does not register them: Debian's fonts-wine ships them outside the
// font configuration.
void registerDesignFonts();

// The widget style used when "./config.ini" names none.
QString defaultStyleName();

} // namespace platform
