#pragma once
// What the screenshot tools share: Korvane's start as main() makes it, their
// two arguments (the folder for the pictures, the seconds to poll), and
// saving the whole screen as the X server shows it, so what is drawn is what
// a person sees.

#include "app/startup.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

struct ShotArguments {
    QString folder;   // made when missing
    int seconds = 0;
};

// Resources, library path, codec and fonts as Korvane's main() sets them,
// then the arguments: [folder] [seconds].
inline ShotArguments startShotTool(int argc, char** argv, int defaultSeconds)
{
    initKorvaneResources();
    prepareApplication();
    ShotArguments arguments;
    arguments.folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(arguments.folder);
    arguments.seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : defaultSeconds;
    return arguments;
}

inline bool saveScreen(QWidget& window, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const QPixmap shot = window.screen()->grabWindow(0);
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), shot.width(), shot.height());
    return true;
}
