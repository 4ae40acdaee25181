#pragma once
// The steps of the program entry, kept out of main() so tests can run them.

#include <QString>

// Registers the compiled-in icons; the code lives in a static library.
void initKorvaneResources();

// The application folder's "plugins" on the library path and UTF-8 as the
// locale codec, so every local 8-bit text decodes as UTF-8; the design fonts
// registered where the system lacks them.
void prepareApplication();

// The shortcut "<name>" to the program in its folder, on the desktop and in
// the applications menu; existing files are left alone.
void createShortcuts(const QString& name);
