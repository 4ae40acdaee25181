/*
 * Keeps each replaceable process-wide hook in a function-local static reached through a getter
 * that returns a reference, so a setter simply overwrites it and a user tests it for emptiness.
 * When the hook is empty, the real behaviour runs instead: the executable's folder, the system
 * clock, the platform opener, or stdio flushed and `_Exit`. `exitNow` first empties and runs the
 * before-exit hook. `setAtProcessExit` registers `runAtProcessExit` with `atexit` on its first
 * call.
 */
#include "base/seams.h"

#include "base/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// Function-local statics are built on first use, so a setter called early, even during static
// initialisation, finds its holder ready.
QString& appDirOverride()
{
    static QString dir;
    return dir;
}
ExitFunction& exitFunction()
{
    static ExitFunction fn;
    return fn;
}
std::function<void()>& beforeExit()
{
    static std::function<void()> fn;
    return fn;
}
std::function<void()>& atProcessExit()
{
    static std::function<void()> fn;
    return fn;
}
ClockFunction& clockFunction()
{
    static ClockFunction fn;
    return fn;
}
FileOpener& fileOpener()
{
    static FileOpener fn;
    return fn;
}
bool g_closingForEndSignal = false;
}

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setAppDir(const QString& dir)
{
    // Stored absolute, so a relative folder keeps naming the same place if the current folder
    // changes later; an empty string means no override to appDir.
    appDirOverride() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString appPath(const QString& relative)
{
    // Only one leading "./" is dropped, then every leading slash: "./config.ini" and
    // "//config.ini" both give appDir() + "/config.ini".
    QString name = relative;
    if (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return appDir() + QLatin1Char('/') + name;
}

void runBeforeExit()
{
    // Taken out before it runs: an exit on its way must not run it again.
    const std::function<void()> prepare = std::exchange(beforeExit(), nullptr);
    if (prepare)
        prepare();
}

void exitNow(int code)
{
    runBeforeExit();
    if (exitFunction()) {
        exitFunction()(code);
        return;
    }
    // `_Exit` runs no `atexit` handlers and flushes no C streams, so output is flushed by hand
    // here and `runAtProcessExit` never runs on this path.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void setExitFunction(ExitFunction fn)
{
    exitFunction() = std::move(fn);
}

void setBeforeExit(std::function<void()> fn)
{
    beforeExit() = std::move(fn);
}

namespace {
void runAtProcessExit()
{
    // Emptied before the checks, so a later `exit()`, from whichever thread, finds nothing to run.
    const std::function<void()> atExit = std::exchange(atProcessExit(), nullptr);
    const QCoreApplication* application = QCoreApplication::instance();
    if (!atExit || !application || QThread::currentThread() != application->thread())
        return;
    atExit();
}
}

void setAtProcessExit(std::function<void()> fn)
{
    // Registered after the function's holder exists, so it runs before the
    // holder goes: exit() calls what it was given in reverse order.
    atProcessExit() = std::move(fn);
    // A static initialised once: `atexit` is called only on the first call, and later calls just
    // replace the function.
    static const bool registered = std::atexit(runAtProcessExit) == 0;
    (void)registered;
}

void setClosingForEndSignal(bool on)
{
    g_closingForEndSignal = on;
}

bool closingForEndSignal()
{
    return g_closingForEndSignal;
}

QDateTime currentDateTime()
{
    if (clockFunction())
        return clockFunction()();
    return QDateTime::currentDateTime();
}

void setClock(ClockFunction fn)
{
    clockFunction() = std::move(fn);
}

bool openFileForOperator(const QString& path)
{
    if (fileOpener())
        return fileOpener()(path);
    return platform::openWithDesktop(path);
}

void setFileOpener(FileOpener fn)
{
    fileOpener() = std::move(fn);
}
