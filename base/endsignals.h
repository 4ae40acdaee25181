#pragma once
// The signals by which the system asks a program to end: SIGTERM (shutdown,
// kill), SIGHUP (logout, the terminal gone), SIGINT (Ctrl+C in a terminal)
// and SIGQUIT (Ctrl+\ in a terminal). Their default action ends the process
// where it stands, with the stand still driving (SIGQUIT's dumps its core
// besides). While an EndSignals lives they are caught instead and
// reported in the GUI thread, from the event loop, where the program can end
// as its window's close ends it. The handler only writes the signal's number
// into a socket pair, all a signal handler may safely do; a socket notifier
// reads it. A signal ignored when the program started (nohup) stays ignored.
// SIGPIPE is ignored meanwhile: a write whose reader has gone (the log's
// pipe, the display's connection) fails, and the program goes on to end as
// it should. Windows has none of these signals: there nothing is caught.

#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    // The signals' earlier actions come back.
    ~EndSignals() override;

    // Whether the signals are caught: not on Windows, nor while another
    // EndSignals catches them, nor when the socket pair could not be made.
    bool isCatching() const { return m_catching; }

signals:
    // The first signal caught, by its number. Later ones are not reported:
    // the program is already ending.
    void endRequested(int signalNumber);

private:
    void readSignals();
    void install();
    void restore();

    QSocketNotifier* m_notifier = nullptr;
    bool m_catching = false;
    bool m_requested = false;
};
