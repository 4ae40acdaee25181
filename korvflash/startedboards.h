#pragma once
// The boards a reflash started, each known as itself from the start command
// to the finish. Counting them is not enough: a board restarting into its
// bootloader may come back under another path, and meanwhile another board
// of the same type may turn up, in its bootloader too, while a started one
// stays away. Only a started board may get the image, and every one must.

#include <QList>
#include <QString>
#include <QStringList>

namespace korvflash {

// How an enumeration shows a plugged board.
struct BoardIdentity {
    QString path;     // what the system lists it under
    QString serial;   // its USB serial number; empty when it has none
};

class StartedBoards {
public:
    StartedBoards() = default;
    explicit StartedBoards(const QList<BoardIdentity>& started);

    bool isEmpty() const { return m_boards.isEmpty(); }

    // A new enumeration begins: no started board is met yet.
    void beginRound();
    // Which started board `listed` is, or -1 when it is none or was met
    // already this round. A board is the one at its path with its serial
    // number (a board that took over a freed path has another); one listed
    // under a new path is the only started board with its serial number,
    // and keeps that path as its name from then on. A board without a
    // serial number is known by its path alone.
    int meet(const BoardIdentity& listed);
    // The started boards not met this round, by name.
    QStringList missing() const;

private:
    int atPath(const BoardIdentity& listed) const;
    int onlyOneWithSerial(const QString& serial) const;

    struct Board {
        BoardIdentity identity;
        bool met = false;
    };
    QList<Board> m_boards;
};

} // namespace korvflash
