#pragma once
// The boards a reflash started, each known as itself from the start command
// to the finish. Counting them is not enough: a board restarting into its
// bootloader may come back under another path, and meanwhile another board
// of the same type may turn up, in its bootloader too, while a started one
// stays away. Only a started board may get the image, and every one must
// take all of it: the erase, every block and the finish.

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
    // How the boards of one enumeration stand to the started ones.
    struct Round {
        // For each listed board, the started board it is, or -1.
        QList<int> boards;
        // Listed boards, by name, that could be one started board as well
        // as another listed board could: nothing may go to any board then.
        QStringList alike;
        // Listed boards, by name, at the path of a started board met nowhere,
        // with another serial number (or none): the started board restarted
        // so, or another board took its path. Nothing may go to any board
        // then either.
        QStringList otherSerial;
    };

    StartedBoards() = default;
    explicit StartedBoards(const QList<BoardIdentity>& started);

    bool isEmpty() const { return m_boards.isEmpty(); }

    // Which started board each board of one enumeration is, all at once. A
    // board at a started board's path with its serial number is that board,
    // whatever else is listed. A started board not found so is the one
    // board listed under a new path with its serial number, and keeps that
    // path as its name from then on; a board without a serial number is
    // known by its path alone. Where two listed boards could be one started
    // board (two with its serial number while it is away, or one beside a
    // started board whose name rests on its serial number alone), or one
    // listed board could be either of two started ones, the round gives
    // them as alike and names no board for them. A board at the path of a
    // started board met nowhere, with another serial number, is given as
    // reporting another serial number, and is no board either.
    Round meetRound(const QList<BoardIdentity>& listed);
    // The started boards not met in the last round, by name.
    QStringList missing() const;

    // The board answered ready under the path it is known by now.
    void answeredReady(int board);
    // The started boards met in the last round, by name, that have not
    // answered ready under the path they were met at: met under a new path
    // since they last did.
    QStringList notReadyWhereMet() const;

    // The board took the step now going out (the erase, a block, the
    // finish). A board met under a new path has taken nothing under it.
    void took(int board);
    // The started boards that took fewer than `steps` steps. Each is named
    // as it took its steps: a board met under a new path after it took some
    // is named by the path it took them under, where part of an image was
    // written, not by the new one that got nothing.
    QStringList behind(int steps) const;

private:
    struct Board {
        BoardIdentity identity;
        bool met = false;
        // Its name rests on its serial number: it was met under a new path.
        bool moved = false;
        // It answered ready under the path it is known by.
        bool ready = false;
        int stepsTaken = 0;
        // The path it took its steps under, once it has been met under a
        // new one since; empty before.
        QString tookStepsAt{};
    };

    void meetAtTheirPaths(const QList<BoardIdentity>& listed, Round& round);
    void meetBySerial(const QList<BoardIdentity>& listed, Round& round);
    void meetOneSerial(const QString& serial, const QList<BoardIdentity>& listed, Round& round);
    void meetUnderNewPath(int board, const BoardIdentity& listed);
    void findOtherSerials(const QList<BoardIdentity>& listed, Round& round) const;

    QList<Board> m_boards;
};

} // namespace korvflash
