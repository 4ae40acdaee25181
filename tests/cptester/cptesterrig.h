#pragma once
// The CP tester panel on one link to its simulated board: on USB through the
// simulated libhidapi.so in a temporary application folder, on serial through
// a pseudo-terminal. The panel's own exchange timer is slowed so that no tick
// runs but those a test asks for.

#include "cptesterfixtures.h"
#include "support/simstand.h"
#include "support/testsupport.h"

#include "boards/cptesterboard.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "serialpeer.h"

#include <QSettings>
#include <QTimer>
#include <memory>
#include <optional>

namespace cptestertest {

// Long enough that no tick runs but those a test asks for.
constexpr int kNoTicks = 600000;
constexpr int kWaitMs = 20000;

inline QByteArray toQ(const sim::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

inline sim::Bytes fromQ(const QByteArray& bytes)
{
    return sim::Bytes(bytes.begin(), bytes.end());
}

// Writes `keys` into the group TNVD of the folder's "config.ini".
inline void writeLinkConfig(const korvanetest::TempAppDir& dir, const QMap<QString, QVariant>& keys)
{
    QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup("TNVD");
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue(it.key(), it.value());
    ini.endGroup();
}

struct Rig {
    korvanetest::TempAppDir dir;
    std::unique_ptr<korvanetest::SimStand> stand;
    int board = -1;
    std::unique_ptr<sim::SerialPeer> peer;
    std::unique_ptr<CPTester> panel;

    // The board's pressure and currents jump to their targets and the curve
    // has no ripple, so every figure is exact.
    explicit Rig(bool serial, bool plugged = true)
    {
        if (serial) {
            auto model = std::make_unique<sim::CPTesterBoard>();
            model->setInput("lag", 0);
            model->setInput("ripple", 0);
            peer = std::make_unique<sim::SerialPeer>(std::move(model));
            if (!peer->start())
                return;
            writeLinkConfig(dir, {{"CHECKBOX_USB_OR_COM_3", true},
                                  {"CHECKBOX_COM_CPTESTER", QString::fromStdString(peer->slavePath())}});
        } else {
            stand = std::make_unique<korvanetest::SimStand>(dir);
            if (!stand->isValid())
                return;
            if (plugged) {
                board = stand->plug(CPTester::vendorId, CPTester::productId);
                stand->setInput(board, "lag", 0);
                stand->setInput(board, "ripple", 0);
            }
        }
        // The plan chooser wants its database; without one it says so in a box.
        dir.write("injectors_bosch.csv", "");
        makePanel();
    }

    void makePanel()
    {
        panel = std::make_unique<CPTester>();
        panel->exchangeTimer()->setInterval(kNoTicks);
    }

    bool serial() const { return peer != nullptr; }

    bool setInput(const char* name, double value)
    {
        return serial() ? peer->board().setInput(name, value) : stand->setInput(board, name, value);
    }

    std::optional<double> value(const char* name)
    {
        if (!serial())
            return stand->value(board, name);
        double out = 0;
        if (!peer->board().value(name, out))
            return std::nullopt;
        return out;
    }

    // Every payload the board received, in order (on USB the whole 253
    // bytes behind 00 FF 01).
    QList<QByteArray> requests()
    {
        QList<QByteArray> out;
        if (serial()) {
            for (const sim::Bytes& frame : peer->frames())
                out << toQ(frame).mid(2, int(frame.size()) - 4);
        } else {
            for (const QByteArray& report : stand->reports(board))
                out << report.mid(3);
        }
        return out;
    }

    QByteArray lastRequest()
    {
        const QList<QByteArray> all = requests();
        return all.isEmpty() ? QByteArray() : all.last().left(CPTesterRequest::size);
    }

    // The next reply: a status framed as the link frames it.
    void queueStatus(const QByteArray& status)
    {
        if (serial())
            peer->queueStatus(fromQ(status));
        else
            stand->queueReply(board, status);
    }

    // One normal exchange with the reply surely in the port before the read
    // window opens: the tick's own steps, split where the peer is awaited.
    int exchange()
    {
        const int before = serial() ? peer->answered() : 0;
        if (panel->sendRequest() < 0)
            return 0;
        if (serial() && !QTest::qWaitFor([&] { return peer->answered() > before; }, kWaitMs))
            return 0;
        const int result = panel->readStatus();
        if (result == 1)
            panel->refreshView(panel->dataValid);
        return result;
    }

    // A whole tick, as the exchange timer runs it.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            panel->RxTxHandler();
    }

    // Whole ticks until one is answered. On a loaded machine a serial reply
    // may miss its tick's read window; the program then simply tries again
    // at the next tick, and so does this, for a few seconds at most. A
    // missed reply still comes, late: on serial this then waits until the
    // peer has answered every poll and drops what is left unread, so the
    // next tick reads only its own reply.
    bool tickUntilAnswered()
    {
        const uint32_t answeredBefore = panel->lastAnswerPoll();
        const int peerAnsweredBefore = serial() ? peer->answered() : 0;
        int ticks = 0;
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            panel->RxTxHandler();
            ++ticks;
            if (panel->lastAnswerPoll() != answeredBefore)
                return !serial() || dropLateReplies(peerAnsweredBefore + ticks);
        }
        return false;
    }

private:
    // Waits until the peer has answered `polls` polls in all and holds back
    // nothing more, then drops whatever of their replies the port still has.
    bool dropLateReplies(int polls)
    {
        if (!QTest::qWaitFor([&] { return peer->answered() >= polls && !peer->holding(); }, kWaitMs))
            return false;
        panel->connection()->discardUnreadReplies();
        return true;
    }
};

} // namespace cptestertest
