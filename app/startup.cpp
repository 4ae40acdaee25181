#include "app/startup.h"

#include "base/messagebox.h"
#include "base/platform.h"
#include "base/seams.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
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

bool applyApplicationStyle(const QString& name)
{
    const QString wanted = name.trimmed().isEmpty() ? platform::defaultStyleName() : name.trimmed();
    QStyle* style = QStyleFactory::create(wanted);
    if (!style) {
        msg::warning(nullptr, QStringLiteral("Warning"), QString::fromUtf8("Невозможно установить выбранный стиль!"));
        return false;
    }
    QApplication::setStyle(style);
    return true;
}
