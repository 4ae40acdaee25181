/*
 * Installs a Qt widget style chosen by name.
 */
#include "base/appstyle.h"

#include "base/messagebox.h"
#include "base/platform.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

bool applyApplicationStyle(const QString& name)
{
    // Spaces around the name are dropped, so a name of blanks counts as none.
    const QString wanted = name.trimmed().isEmpty() ? platform::defaultStyleName() : name.trimmed();
    QStyle* style = QStyleFactory::create(wanted);
    if (!style) {
        msg::warning(nullptr, QStringLiteral("Warning"), QString::fromUtf8("Невозможно установить выбранный стиль!"));
        return false;
    }
    QApplication::setStyle(style);
    return true;
}
