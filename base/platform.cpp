#include "base/platform.h"

#include "base/seams.h"
#include "base/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

bool openWithDesktop(const QString& path)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer"), {QDir::toNativeSeparators(path)});
#else
    // xdg-open started here with the path as its one argument, so whether an
    // opener started is known for certain and the operator can be told when
    // none did; QDesktopServices guesses a launcher from the desktop's name
    // and splits a command line it builds from the URL.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // Absolute, so a name starting with "-" never reads as an option.
    return QProcess::startDetached(opener, {QFileInfo(path).absoluteFilePath()});
#endif
}

QString flasherPath(const QString& folder)
{
#ifdef Q_OS_WIN
    return folder + QStringLiteral("/korvflash.exe");
#else
    return folder + QStringLiteral("/korvflash");
#endif
}

bool startFlasher(const QString& folder)
{
    const QString program = flasherPath(folder);
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(QDir::toNativeSeparators(program), {}, folder);
}

QString shortcutFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".lnk");
#else
    return name + QStringLiteral(".desktop");
#endif
}

namespace {

// Copies the shortcut into the first folder of `location`; an absent folder
// or an existing file is left alone.
void copyShortcutTo(const QString& shortcut, QStandardPaths::StandardLocation location)
{
    const QStringList folders = QStandardPaths::standardLocations(location);
    if (folders.isEmpty() || !QFileInfo(folders.first()).isDir())
        return;
    const QString target = folders.first() + QLatin1Char('/') + QFileInfo(shortcut).fileName();
    if (QFileInfo::exists(target))
        return;
    QFile::copy(shortcut, target);
}

#ifndef Q_OS_WIN
// Desktop-entry Exec values quote the path and escape what the format needs.
QString desktopExecQuoted(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('`'), QLatin1String("\\`"));
    escaped.replace(QLatin1Char('$'), QLatin1String("\\$"));
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool writeLauncher(const QString& file, const QString& name)
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
                             .arg(name, desktopExecQuoted(exe), QFileInfo(exe).absolutePath());
    if (!writeWholeFile(file, text.toUtf8()))
        return false;
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}
#endif

} // namespace

void createShortcuts(const QString& name)
{
    const QString link = appPath(shortcutFileName(name));
    if (!QFileInfo::exists(link)) {
#ifdef Q_OS_WIN
        QFile::link(QCoreApplication::applicationFilePath(), link);
#else
        writeLauncher(link, name);
#endif
    }
    if (!QFileInfo::exists(link))
        return;
    copyShortcutTo(link, QStandardPaths::DesktopLocation);
    copyShortcutTo(link, QStandardPaths::ApplicationsLocation);
}

void registerDesignFonts()
{
#ifndef Q_OS_WIN
    if (QFontDatabase().families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
        if (QFileInfo::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
#endif
}

QString defaultStyleName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("WindowsXP");
#else
    return QStringLiteral("Fusion");
#endif
}

} // namespace platform
