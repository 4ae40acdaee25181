#pragma once
// The steps of the program entry, kept out of main() so tests can run them.

#include <QString>

class EndSignals;
class MainWindow;

// Registers the compiled-in icons; the code lives in a static library.
void initKorvaneResources();

// The application folder's "plugins" on the library path and UTF-8 as the
// locale codec, so every local 8-bit text decodes as UTF-8; the design fonts
// registered where the system lacks them.
void prepareApplication();

// The shortcut "<name>" to the program in its folder, on the desktop and in
// the applications menu; existing files are left alone.
void createShortcuts(const QString& name);

// Builds the main window, shows it maximized and runs the event loop until
// the program ends: by the window's close or by one of the system's end
// signals (closeOnEndSignals). Returns the loop's result, once the window
// is gone and the panels have saved their settings.
int runMainWindow();

// The system's requests to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT; see EndSignals)
// end the program as "File > Exit" does: the stand is brought to rest at
// once, then the window closes and the event loop returns 0, also from
// inside a modal dialog. main() then returns, and the window's destructor
// has the panels save their settings.
void closeOnEndSignals(MainWindow& window, EndSignals& endSignals);
