#pragma once
// What the run tests share: the run's two timers played on a clock of the
// test's own, so a whole plan passes tick by tick without waiting; the
// requests the CP tester board should see, laid out by hand from the block
// table; and plans as the chooser hands them back.

#include "cptesterfixtures.h"
#include "runfixtures.h"

#include "cptester/cptester.h"

#include <QByteArray>
#include <QLabel>
#include <QStringList>
#include <functional>

namespace runrig {

// Plays the run's step timer and its countdown timer as the program's event
// loop would: the wait that a tick set passes (the countdown's seconds that
// fall within it first, then whatever the stand does meanwhile), then the
// next tick runs. The countdown is started together with the whole-second
// states, so it ticks in their phase; while measuring, every tenth 100 ms
// tick brings one second.
class RunClock {
public:
    explicit RunClock(CPTester& panel)
        : m_panel(panel)
        , m_countdown(panel.findChild<QLabel*>(QStringLiteral("label_tp_back_time")))
    {
    }

    // What the stand does while `ms` pass: exchanges, a turning pump.
    std::function<void(int ms)> standRuns;
    // Every text the countdown label took, in order.
    QStringList countdownTexts;

    // False when no run timer is on: nothing comes any more.
    bool next()
    {
        if (!m_panel.tpTimer().isActive())
            return false;
        const int wait = m_panel.tpTimer().interval();
        passCountdown(wait);
        if (standRuns)
            standRuns(wait);
        m_panel.tp_timeout();
        return true;
    }

    // Ticks until no run timer is on or `limit` ticks have run; the count.
    int runToEnd(int limit = 100000)
    {
        int ticks = 0;
        while (ticks < limit && next())
            ++ticks;
        return ticks;
    }

    // Ticks until the run is about to run `state` (runState), at most
    // `limit` ticks; false when it does not get there.
    bool runUntilState(int state, int limit = 10000)
    {
        for (int i = 0; i < limit; ++i) {
            if (m_panel.isRunOn() && m_panel.runState() == state)
                return true;
            if (!next())
                return false;
        }
        return false;
    }

private:
    void passCountdown(int wait)
    {
        if (wait % 1000 == 0)
            m_sinceSecond = 0;
        m_sinceSecond += wait;
        while (m_sinceSecond >= 1000) {
            m_sinceSecond -= 1000;
            if (!m_panel.tpBackTimer().isActive())
                continue;
            m_panel.tp_back_timeout();
            countdownTexts << m_countdown->text();
        }
    }

    CPTester& m_panel;
    QLabel* m_countdown;
    int m_sinceSecond = 0;
};

// The fields of a CP tester request a run writes; the regulation modes
// start as the form's radio buttons (current).
struct Request {
    int hp = 0;
    int lp1Pwm = 0;
    int lp1Duty = 0;
    int lp1Current = 0;
    int lp1Mode = 1;
    int lp2Pwm = 0;
    int lp2Duty = 0;
    int lp2Current = 0;
    int lp2Mode = 1;
    int flags = 0;
};

inline void putLong(QByteArray& block, int at, int value)
{
    cptestertest::putWord(block, at, value & 0xFFFF);
    cptestertest::putWord(block, at + 2, (value >> 16) & 0xFFFF);
}

// The 32-bit field at `at`, low word first, as putLong lays it.
inline int longAt(const QByteArray& block, int at)
{
    return int(quint32(cptestertest::wordAt(block, at)) | quint32(cptestertest::wordAt(block, at + 2)) << 16);
}

// The 54 bytes of the request: HP set point at 0, HP PWM at 2 (32 bits),
// LP1 PWM at 6 (32 bits), duty 10, current 12, mode 14, LP2 PWM at 16
// (32 bits), duty 20, current 22, mode 24, flags 26, calibration write 28,
// twelve calibration words from 30.
inline QByteArray requestBytes(const Request& r)
{
    QByteArray b(54, '\0');
    cptestertest::putWord(b, 0, r.hp);
    putLong(b, 6, r.lp1Pwm);
    cptestertest::putWord(b, 10, r.lp1Duty);
    cptestertest::putWord(b, 12, r.lp1Current);
    cptestertest::putWord(b, 14, r.lp1Mode);
    putLong(b, 16, r.lp2Pwm);
    cptestertest::putWord(b, 20, r.lp2Duty);
    cptestertest::putWord(b, 22, r.lp2Current);
    cptestertest::putWord(b, 24, r.lp2Mode);
    cptestertest::putWord(b, 26, r.flags);
    return b;
}

// A step of a custom plan (marked "embeddded": it runs its own step time),
// as runfixtures::runStep makes it: 1500 rev/min, flows 10 ± 2 and 5 ± 1,
// LP1 1000 Hz at 1.25 A, LP2 0.8 A, 160 MPa, 40 °C, outputs held.
inline TestPlanStep customStep(const QString& name, int number, int seconds,
                               const runfixtures::Fields& more = runfixtures::Fields())
{
    return runfixtures::runStep(name, number,
                                runfixtures::Fields{{114, QStringLiteral("embeddded")},
                                                    {116, QString::number(seconds)}}
                                    + more);
}

// The titles of the message boxes shown so far, in order.
inline QStringList titles()
{
    QStringList out;
    for (const korvanetest::ShownBox& box : korvanetest::boxes().shown)
        out << box.request.title;
    return out;
}

// The texts of the boxes shown so far under `title`, in order.
inline QStringList textsOf(const QString& title)
{
    QStringList out;
    for (const korvanetest::ShownBox& box : korvanetest::boxes().shown)
        if (box.request.title == title)
            out << box.request.text;
    return out;
}

} // namespace runrig
