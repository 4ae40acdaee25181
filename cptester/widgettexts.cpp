/*
 * Looks up each table row's object name below `root` and puts the row's text for the chosen
 * language on the label or button of that name.
 */
#include "cptester/widgettexts.h"

#include <QAbstractButton>
#include <QLabel>

void applyWidgetTexts(QWidget* root, const WidgetText* begin, const WidgetText* end, int language)
{
    // This check keeps `texts[language]` within its three entries.
    if (!isLanguageCode(language))
        return;
    for (const WidgetText* row = begin; row != end; ++row) {
        QWidget* widget = root->findChild<QWidget*>(QString::fromLatin1(row->objectName));
        const QString text = QString::fromUtf8(row->texts[language]);
        // A name with no widget, or a widget that is neither label nor button, is skipped.
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
    }
}
