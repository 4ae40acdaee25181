#include "base/captions.h"

#include <QAbstractButton>
#include <QLabel>

QString LanguageText::pick(int language) const
{
    switch (language) {
    case 1:
        return QString::fromUtf8(ru);
    case 2:
        return QString::fromUtf8(it);
    default:
        return QString::fromUtf8(en);
    }
}

namespace {

// The widget of that name in root's own window: a dialog the window owns
// may use the same names for its own objects.
QWidget* ownWidget(QWidget* root, const QString& name)
{
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->window() == root->window())
            return widget;
    return nullptr;
}

} // namespace

void applyCaptions(QWidget* root, const CaptionRow* rows, size_t count, int language)
{
    if (!isCaptionLanguage(language))
        return;
    for (size_t i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(rows[i].objectName);
        const QString text = rows[i].text.pick(language);
        QWidget* widget = ownWidget(root, name);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
    }
}
