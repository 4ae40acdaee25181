#include "base/messagebox.h"

#include <QPushButton>

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    int show(QWidget* parent, const MessageRequest& r) override
    {
        if (r.aboutBox) {
            QMessageBox::about(parent, r.title, r.text);
            return QMessageBox::Ok;
        }
        QMessageBox box(r.icon, r.title, r.text, QMessageBox::NoButton, parent);
        if (!r.informativeText.isEmpty())
            box.setInformativeText(r.informativeText);
        if (r.customButtons.isEmpty()) {
            box.setStandardButtons(r.buttons);
            if (r.defaultButton != QMessageBox::NoButton)
                box.setDefaultButton(r.defaultButton);
            return box.exec();
        }
        QList<QAbstractButton*> added;
        for (const QString& text : r.customButtons)
            added << box.addButton(text, QMessageBox::ActionRole);
        box.exec();
        return added.indexOf(box.clickedButton());
    }
};

MessageBoxes* realBoxes()
{
    static RealMessageBoxes real;
    return &real;
}

MessageBoxes*& current()
{
    static MessageBoxes* boxes = realBoxes();
    return boxes;
}

int showSimple(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    MessageRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    return messageBoxes().show(parent, r);
}

} // namespace

MessageBoxes& messageBoxes()
{
    return *current();
}

void setMessageBoxes(MessageBoxes* boxes)
{
    current() = boxes ? boxes : realBoxes();
}

namespace msg {

void warning(QWidget* parent, const QString& title, const QString& text)
{
    showSimple(parent, QMessageBox::Warning, title, text);
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    showSimple(parent, QMessageBox::Information, title, text);
}

void critical(QWidget* parent, const QString& title, const QString& text)
{
    showSimple(parent, QMessageBox::Critical, title, text);
}

void about(QWidget* parent, const QString& title, const QString& text)
{
    MessageRequest r;
    r.title = title;
    r.text = text;
    r.aboutBox = true;
    messageBoxes().show(parent, r);
}

QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    MessageRequest r;
    r.icon = QMessageBox::Question;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return static_cast<QMessageBox::StandardButton>(messageBoxes().show(parent, r));
}

int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           const QStringList& buttons)
{
    MessageRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.customButtons = buttons;
    return messageBoxes().show(parent, r);
}

} // namespace msg
