#include "startedboards.h"

namespace korvflash {

StartedBoards::StartedBoards(const QList<BoardIdentity>& started)
{
    for (const BoardIdentity& identity : started)
        m_boards.append(Board{identity, false});
}

void StartedBoards::beginRound()
{
    for (Board& board : m_boards)
        board.met = false;
}

int StartedBoards::meet(const BoardIdentity& listed)
{
    int found = atPath(listed);
    if (found < 0)
        found = onlyOneWithSerial(listed.serial);
    if (found < 0 || m_boards[found].met)
        return -1;
    m_boards[found].met = true;
    m_boards[found].identity.path = listed.path;
    return found;
}

QStringList StartedBoards::missing() const
{
    QStringList names;
    for (const Board& board : m_boards) {
        if (!board.met)
            names << board.identity.path;
    }
    return names;
}

// The first not met yet: boards without a name share the empty one.
int StartedBoards::atPath(const BoardIdentity& listed) const
{
    int found = -1;
    for (int i = 0; i < m_boards.size(); ++i) {
        const Board& started = m_boards[i];
        if (started.identity.path != listed.path || started.identity.serial != listed.serial)
            continue;
        if (!started.met)
            return i;
        found = i;
    }
    return found;
}

// Two started boards with one serial number (firmware that gives every
// board the same) cannot be told apart once they leave their paths.
int StartedBoards::onlyOneWithSerial(const QString& serial) const
{
    if (serial.isEmpty())
        return -1;
    int found = -1;
    for (int i = 0; i < m_boards.size(); ++i) {
        if (m_boards[i].identity.serial != serial)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace korvflash
