#pragma once
// Checks every panel test makes of the shared link state: the codes a panel
// sent, the icon a button shows, and the connected and disconnected states.

#include "support/testsupport.h"

#include "link/connection.h"
#include "link/devicepanel.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>

namespace panelcheck {

inline QList<int> codes(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toInt();
    return out;
}

inline QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

inline bool showsIcon(QAbstractButton* button, const QString& path)
{
    return iconImage(button->icon()) == iconImage(QIcon(path));
}

// Connected: flag set, link open, exchanging, no disconnect timer.
inline void verifyConnected(DevicePanel* p)
{
    QVERIFY(p->isConnected());
    QVERIFY(p->connection()->isLinkOpen());
    QVERIFY(p->exchangeTimer()->isActive());
    QVERIFY(!p->disconnectTimer()->isActive());
}

// Disconnected: flag clear, link closed, not exchanging, the disconnect
// timer running (with the panel's period, when given), the link button off.
inline void verifyDisconnected(DevicePanel* p, int disconnectPeriodMs = -1)
{
    QVERIFY(!p->isConnected());
    QVERIFY(!p->connection()->isLinkOpen());
    QVERIFY(!p->exchangeTimer()->isActive());
    QVERIFY(p->disconnectTimer()->isActive());
    if (disconnectPeriodMs >= 0)
        QCOMPARE(p->disconnectTimer()->interval(), disconnectPeriodMs);
    QVERIFY(!p->linkButton()->isChecked());
}

} // namespace panelcheck

// The checks' own failures end the calling test function too.
#define VERIFY_CONNECTED(p)                   \
    do {                                      \
        panelcheck::verifyConnected(p);       \
        if (QTest::currentTestFailed())       \
            return;                           \
    } while (false)
#define VERIFY_DISCONNECTED(p, periodMs)                 \
    do {                                                \
        panelcheck::verifyDisconnected(p, periodMs);    \
        if (QTest::currentTestFailed())                 \
            return;                                     \
    } while (false)
