#pragma once
// What a test-plan run knows of a board whose readings it uses: when a
// status of the board last passed its checks, how many have, and whether
// the board's panel shows its link as lost. A board is lost when its panel
// shows so, or when no status has passed its checks for longer than the
// silence allowed (none at all counts as too long ago): the panel's
// link-check period, but never less than the board's own exchanges need to
// bring an answer. A link-check period set below a board's exchange period
// would otherwise call a board lost that answers every exchange.
//
// Times are milliseconds of a clock that only runs forward; the caller
// gives them, so the decisions need no clock of their own.

#include <QtGlobal>

class BoardWatch {
public:
    // A board is given this many of its own exchanges to answer.
    static constexpr int answerChances = 3;
    // What an exchange adds to the period between two: the pause before it
    // and the longest wait for the reply (a serial read).
    static constexpr int exchangePausesMs = 50;

    // The period of the board's own exchanges.
    void setExchangePeriod(int ms) { m_exchangePeriodMs = ms; }
    // How long the board may stay silent before it counts as lost.
    qint64 silenceAllowedMs(int linkCheckPeriodMs) const;

    // A status of the board passed every check at `nowMs`.
    void statusTaken(qint64 nowMs);
    void setLinkShownLost(bool lost) { m_linkShownLost = lost; }
    bool linkShownLost() const { return m_linkShownLost; }

    bool isLost(qint64 nowMs, int linkCheckPeriodMs) const;

    // Counts the statuses taken: a reading is a new one when this has moved
    // since the reading was last taken.
    quint64 statusCount() const { return m_statuses; }

private:
    bool m_everTaken = false;
    qint64 m_lastTakenMs = 0;
    quint64 m_statuses = 0;
    bool m_linkShownLost = false;
    int m_exchangePeriodMs = 0;
};
