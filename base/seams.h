#pragma once
// Process-wide seams: where the program finds its files, how it ends at once,
// what time it is and how it opens a file for the operator. Each has a real
// behaviour and can be replaced, so tests run in a temporary application
// folder without ending the test process or starting a viewer.

#include <QDateTime>
#include <QString>
#include <functional>

// The application folder. Every "./config.ini", INI file, plan folder and
// report folder is resolved against it, never against the current folder of
// whoever started us.
QString appDir();
void setAppDir(const QString& dir);   // empty restores the executable's folder
QString appPath(const QString& relative);   // appDir() + "/" + relative

// Ends the program at once with `code`, without running the main window's
// destructors. What was set with setBeforeExit runs first, once.
void exitNow(int code);
using ExitFunction = std::function<void(int)>;
void setExitFunction(ExitFunction fn);   // empty restores the real exit
// What must happen before the program ends at once, whoever ends it: the
// main window brings the stand to rest here.
void setBeforeExit(std::function<void()> fn);   // empty: nothing
// Runs what was set with setBeforeExit now, once, for a command sure to end
// the program that must have it done before it changes anything on its way
// out; the exit then finds nothing left to run.
void runBeforeExit();
// What must happen when something else ends the process through exit()
// while the program runs: Qt's X11 platform does when the display
// connection breaks. The main window brings the stand to rest here, without
// boxes: there may be no display to show one. It runs once, and only when
// exit() was called in the GUI thread, where the panels live.
void setAtProcessExit(std::function<void()> fn);   // empty: nothing

// The system asked the program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT): it is
// closing as its window's close closes it, with every panel saving its
// settings on the way.
void setClosingForEndSignal(bool on);
bool closingForEndSignal();

// The wall clock for report names and dates.
QDateTime currentDateTime();
using ClockFunction = std::function<QDateTime()>;
void setClock(ClockFunction fn);   // empty restores the system clock

// Opens a written file (a report) with the desktop's default program;
// false when no program could be started for it.
bool openFileForOperator(const QString& path);
using FileOpener = std::function<bool(const QString&)>;
void setFileOpener(FileOpener fn);   // empty restores the platform's opener
