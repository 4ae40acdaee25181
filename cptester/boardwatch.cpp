#include "cptester/boardwatch.h"

void BoardWatch::statusTaken(qint64 nowMs)
{
    m_everTaken = true;
    m_lastTakenMs = nowMs;
    ++m_statuses;
}

bool BoardWatch::isLost(qint64 nowMs, int linkCheckPeriodMs) const
{
    if (m_linkShownLost || !m_everTaken)
        return true;
    return nowMs - m_lastTakenMs > linkCheckPeriodMs;
}
