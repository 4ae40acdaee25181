/*
 * Records each accepted status time and judges a board lost once its silence exceeds the larger of
 * the link-check period and three padded exchange periods.
 */
#include "cptester/boardwatch.h"

#include <QtGlobal>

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
    return nowMs - m_lastTakenMs > silenceAllowedMs(linkCheckPeriodMs);
}

qint64 BoardWatch::silenceAllowedMs(int linkCheckPeriodMs) const
{
    // With a 100 ms exchange period, 3 × (100 + 50) = 450 ms, so a 200 ms link check still allows
    // 450 ms.
    const qint64 ownExchanges = qint64(answerChances) * (m_exchangePeriodMs + exchangePausesMs);
    return qMax<qint64>(linkCheckPeriodMs, ownExchanges);
}
