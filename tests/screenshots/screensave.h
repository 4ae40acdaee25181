#pragma once
// Saves the whole screen as the X server shows it, so what is drawn is what
// a person sees: the screenshot tools' one way of writing a picture.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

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
