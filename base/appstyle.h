#pragma once
// The application's widget style, chosen by name.

#include <QString>

// Makes the named Qt style the application's. An empty name (no STYLE in
// "./config.ini") takes the platform's default quietly; a name that Qt does
// not know gives the warning box and keeps the current style.
bool applyApplicationStyle(const QString& name);
