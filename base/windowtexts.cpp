#include "base/windowtexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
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

bool setCaption(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Qt gives a button the mnemonic of its new text as its shortcut,
        // which would take F1 off Stop at the first language switch. A key
        // that is not the old text's mnemonic was the window's own choice
        // and stays.
        const QKeySequence ownKey = button->shortcut();
        const bool keepKey = ownKey != QKeySequence::mnemonic(button->text());
        button->setText(text);
        if (keepKey)
            button->setShortcut(ownKey);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
        return true;
    }
    return false;
}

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

int applyCaptions(QWidget* root, const CaptionRow* rows, size_t count, int language)
{
    if (!isKnownLanguage(language))
        return 0;
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
        QWidget* widget = ownWidget(root, QString::fromLatin1(rows[i].objectName));
        if (widget && setCaption(widget, rows[i].text.pick(language)))
            ++found;
    }
    return found;
}

QString captionOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}
