/*
 * Sends every box through one MessageBoxes: the real one shows QMessageBox dialogs,
 * setMessageBoxes can put another in its place, and while the nobody-at-the-screen flag is on,
 * every box goes to an answerer that writes one warning line and answers as closing the box would.
 * Each msg helper fills a MessageRequest and hands it to whichever of these messageBoxes() picks.
 */
#include "base/messagebox.h"

#include <QDebug>
#include <QPushButton>

namespace {

class RealMessageBoxes : public MessageBoxes {
public:
    int show(QWidget* parent, const MessageRequest& r) override
    {
        // An about box has no choice to read back, so it reports Ok like a one-button box.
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
        // Custom buttons all take ActionRole and the answer is the position of the one clicked; a
        // box closed otherwise has a clicked button that is none of them, so indexOf gives -1.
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

QString unattendedBoxLine(const MessageRequest& r)
{
    QString line = QStringLiteral("[BOX] ") + r.title + QStringLiteral(": ") + r.text;
    if (!r.informativeText.isEmpty())
        line += QLatin1Char(' ') + r.informativeText;
    // Newlines become blanks so each box stays a single log line: a text "Save\nfailed" is logged
    // as "Save failed".
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

int unattendedAnswer(const MessageRequest& r)
{
    if (r.aboutBox)
        return QMessageBox::Ok;
    if (!r.customButtons.isEmpty())
        return -1;
    // Picks the first of Cancel, No and Ok the box offers: Yes|No gives No, Yes|Cancel gives
    // Cancel. A box offering none of them, such as Yes alone, falls back to its default button,
    // which may be NoButton.
    for (QMessageBox::StandardButton closing : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (r.buttons.testFlag(closing))
            return closing;
    }
    return r.defaultButton;
}

class UnattendedBoxes : public MessageBoxes {
public:
    int show(QWidget*, const MessageRequest& r) override
    {
        // A warning is written whatever the build leaves of the debug log.
        qWarning().noquote() << unattendedBoxLine(r);
        return unattendedAnswer(r);
    }
};

bool g_nobodyAtTheScreen = false;

// Returns a reference to the function's static, so setMessageBoxes can assign it; it starts at the
// real boxes.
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
    static UnattendedBoxes unattended;
    // Checked before the current boxes, so an unattended run also overrides any replacement set
    // through setMessageBoxes.
    if (g_nobodyAtTheScreen)
        return unattended;
    return *current();
}

void setNobodyAtTheScreen(bool on)
{
    g_nobodyAtTheScreen = on;
}

bool nobodyAtTheScreen()
{
    return g_nobodyAtTheScreen;
}

void setMessageBoxes(MessageBoxes* boxes)
{
    // A null argument sets the real boxes again.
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
