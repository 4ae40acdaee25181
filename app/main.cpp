/*
 * Creates the QApplication before the start-up calls, then returns runMainWindow's result as the
 * exit code.
 */
#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    initKorvaneResources();
    prepareApplication();
    createShortcuts(QStringLiteral("Korvane"));
    return runMainWindow();
}
