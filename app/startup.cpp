#include "app/startup.h"

#include "base/platform.h"
#include "base/seams.h"

#include <QApplication>
#include <QTextCodec>

static void initPicsResource()
{
    Q_INIT_RESOURCE(pics);
}

void initKorvaneResources()
{
    initPicsResource();
}

void prepareApplication()
{
    QCoreApplication::addLibraryPath(appDir() + QStringLiteral("/plugins"));
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    platform::registerDesignFonts();
}

void createShortcuts(const QString& name)
{
    platform::createShortcuts(name);
}
