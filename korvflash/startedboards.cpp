#include "startedboards.h"

#include <algorithm>

namespace korvflash {

StartedBoards::StartedBoards(const QList<BoardIdentity>& started)
{
    for (const BoardIdentity& identity : started)
        m_boards.append(Board{identity});
}

StartedBoards::Round StartedBoards::meetRound(const QList<BoardIdentity>& listed)
{
    for (Board& board : m_boards)
        board.met = false;
    Round round;
    for (int i = 0; i < listed.size(); ++i)
        round.boards << -1;
    // All path matches first: a board listed ahead of a started board still
    // at its path must not take that board's name by its serial number.
    meetAtTheirPaths(listed, round);
    meetBySerial(listed, round);
    findOtherSerials(listed, round);
    return round;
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

void StartedBoards::answeredReady(int board)
{
    if (board >= 0 && board < m_boards.size())
        m_boards[board].ready = true;
}

QStringList StartedBoards::notReadyWhereMet() const
{
    QStringList names;
    for (const Board& board : m_boards) {
        if (board.met && !board.ready)
            names << board.identity.path;
    }
    return names;
}

void StartedBoards::took(int board)
{
    if (board >= 0 && board < m_boards.size())
        ++m_boards[board].stepsTaken;
}

QStringList StartedBoards::behind(int steps) const
{
    QStringList names;
    for (const Board& board : m_boards) {
        if (board.stepsTaken < steps)
            names << (board.tookStepsAt.isEmpty() ? board.identity.path : board.tookStepsAt);
    }
    return names;
}

// One to one, in listing order: boards without a name share the empty one.
void StartedBoards::meetAtTheirPaths(const QList<BoardIdentity>& listed, Round& round)
{
    for (int i = 0; i < listed.size(); ++i) {
        for (int j = 0; j < m_boards.size(); ++j) {
            Board& started = m_boards[j];
            if (started.met || started.identity.path != listed[i].path
                || started.identity.serial != listed[i].serial)
                continue;
            started.met = true;
            round.boards[i] = j;
            break;
        }
    }
}

void StartedBoards::meetBySerial(const QList<BoardIdentity>& listed, Round& round)
{
    QStringList serials;
    for (int i = 0; i < listed.size(); ++i) {
        const QString& serial = listed[i].serial;
        if (round.boards[i] < 0 && !serial.isEmpty() && !serials.contains(serial))
            serials << serial;
    }
    for (const QString& serial : serials)
        meetOneSerial(serial, listed, round);
}

// The boards listed with `serial` under no started board's path, against
// the started boards with it that they could be.
void StartedBoards::meetOneSerial(const QString& serial, const QList<BoardIdentity>& listed, Round& round)
{
    QList<int> newcomers;
    for (int i = 0; i < listed.size(); ++i) {
        if (round.boards[i] < 0 && listed[i].serial == serial)
            newcomers << i;
    }
    QList<int> away;      // started boards not at their paths
    QList<int> unsure;    // listed boards met as one whose name rests on its serial number
    for (int j = 0; j < m_boards.size(); ++j) {
        const Board& started = m_boards[j];
        if (started.identity.serial != serial)
            continue;
        if (!started.met)
            away << j;
        else if (started.moved)
            unsure << round.boards.indexOf(j);
    }
    // Beside started boards that never left their paths, another board
    // with their serial number is another board.
    if (away.isEmpty() && unsure.isEmpty())
        return;
    if (away.size() == 1 && newcomers.size() == 1 && unsure.isEmpty()) {
        meetUnderNewPath(away.first(), listed[newcomers.first()]);
        round.boards[newcomers.first()] = away.first();
        return;
    }
    QList<int> alike = unsure + newcomers;
    std::sort(alike.begin(), alike.end());
    for (int i : alike) {
        round.boards[i] = -1;
        round.alike << listed[i].path;
    }
}

void StartedBoards::meetUnderNewPath(int board, const BoardIdentity& listed)
{
    Board& started = m_boards[board];
    // Whatever it took went to the board under its old path, which holds
    // it: that path names it for those steps.
    if (started.stepsTaken > 0 && started.tookStepsAt.isEmpty())
        started.tookStepsAt = started.identity.path;
    started.identity.path = listed.path;
    started.met = true;
    started.moved = true;
    // Nothing sent under its old path is known to have reached this one,
    // neither the steps nor the ready query it answered.
    started.stepsTaken = 0;
    started.ready = false;
}

// A started board met nowhere may be the board now at its path, restarted
// with another serial number (a bootloader may report another one, or none,
// than the firmware did), or another board may have taken its path: which,
// the listing cannot tell.
void StartedBoards::findOtherSerials(const QList<BoardIdentity>& listed, Round& round) const
{
    for (const Board& started : m_boards) {
        if (started.met || started.identity.path.isEmpty())
            continue;
        for (int i = 0; i < listed.size(); ++i) {
            if (round.boards[i] < 0 && listed[i].path == started.identity.path
                && !round.otherSerial.contains(listed[i].path))
                round.otherSerial << listed[i].path;
        }
    }
}

} // namespace korvflash
