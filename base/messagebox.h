#pragma once
// Every message box and question of Korvane goes through here, so that tests
// can replace the modal boxes with a scripted answerer that records them.

#include <QMessageBox>
#include <QString>
#include <QStringList>

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString informativeText;   // shown under the text, when given
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Buttons with texts of their own, in order; when given, the answer is
    // the index of the chosen one (and `buttons` is not used).
    QStringList customButtons;
    bool aboutBox = false;   // QMessageBox::about: title, text, one OK
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally and returns the chosen standard button, or the
    // index of the chosen custom button.
    virtual int show(QWidget* parent, const MessageRequest& request) = 0;
};

MessageBoxes& messageBoxes();
void setMessageBoxes(MessageBoxes* boxes);   // nullptr restores the real boxes

// Nobody may be at the screen to answer a box: the program is ending for an
// end signal (at shutdown a kill follows within seconds), or its display is
// gone. Until it is set back, every box goes to the log and the standard
// error as one line ("[BOX] " with the title, the text and the text under
// it) instead, and is answered as closing it would answer:
// Cancel, else No, else OK; -1 for a box of custom buttons.
void setNobodyAtTheScreen(bool on);
bool nobodyAtTheScreen();

namespace msg {
void warning(QWidget* parent, const QString& title, const QString& text);
void information(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
void about(QWidget* parent, const QString& title, const QString& text);
QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A box with buttons of its own texts; returns the index of the chosen one,
// or -1 when the box was closed otherwise.
int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           const QStringList& buttons);
} // namespace msg
