#pragma once
// What the tests of a board lost from the whole program share, on serial
// lines and on USB alike: the three boards by index, the partner buttons
// that show one of them, how the operator sets one driving, how a
// button shows its board's link, and how the program's end is asked for and
// what its boxes said.

#include "panels/panelchecks.h"
#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "link/devicepanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QMetaObject>
#include <QTest>
#include <QList>
#include <QSlider>
#include <QStringList>
#include <QToolButton>
#include <array>

namespace lostboards {

enum Board { Bench, Meter, Tester };

// The two partner buttons, on the other panels, that show `board`.
inline QList<QAbstractButton*> buttonsShowing(const std::array<DevicePanel*, 3>& panels, int board)
{
    if (board == Bench)
        return {panels[Meter]->partnerButton2(), panels[Tester]->partnerButton2()};
    if (board == Meter)
        return {panels[Bench]->partnerButton2(), panels[Tester]->partnerButton3()};
    return {panels[Bench]->partnerButton3(), panels[Meter]->partnerButton3()};
}

inline bool showsOff(QAbstractButton* button)
{
    return !button->isChecked() && panelcheck::showsIcon(button, DevicePanel::powerOffIcon);
}

inline bool showsOn(QAbstractButton* button)
{
    return button->isChecked() && panelcheck::showsIcon(button, DevicePanel::powerOnIcon);
}

// The operator sets the board driving from its own panel: the bench's motor
// started, the CP tester's LP1 at 1.25 A.
inline void drive(DevicePanel* panel, int board)
{
    if (board == Bench)
        panel->findChild<QToolButton*>("toolButton_Start")->click();
    else
        panel->findChild<QSlider*>("lp1_current_out")->setValue(125);
}

// One exchange of `panel`, as its timer would start it.
inline bool tick(DevicePanel* panel)
{
    return QMetaObject::invokeMethod(panel, "RxTxHandler", Qt::DirectConnection);
}

// Ticks until the panel holds a reply: on a loaded machine one may come
// after its read's 30 ms.
inline bool tickUntilAnswered(DevicePanel* panel, int waitMs)
{
    panel->dataValid = false;
    return QTest::qWaitFor([&] { return tick(panel) && panel->dataValid; }, waitMs);
}

// The reflash command: it ends the program at once, each board given its
// last request first.
inline QAction* reflashCommand(MainWindow& window)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QLatin1String("&reflash"))
            return action;
    return nullptr;
}

// The texts of the boxes shown so far, in order.
inline QStringList boxTexts()
{
    QStringList texts;
    for (const korvanetest::ShownBox& box : korvanetest::boxes().shown)
        texts << box.request.text;
    return texts;
}

} // namespace lostboards
