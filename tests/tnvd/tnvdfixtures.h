#pragma once
// Test fixtures for the bench panel: a bench status built field by field at
// the offsets of the bench's block table (sealed with the tests' own CRC-8),
// the bench's config.ini in a test's application folder, and the panel on
// its simulated board.

#include "support/simstand.h"
#include "support/testsupport.h"

#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace tnvdfixture {

// A whole 90-byte status: tank at normal level, stop not pressed, unless set.
class StatusBytes {
public:
    StatusBytes()
        : m_bytes(90, '\0')
    {
        m_bytes[57] = 1;
        m_bytes[58] = 1;
    }
    StatusBytes& rpm(int v) { return u16(2, v); }
    StatusBytes& cycles(int v) { return u16(5, v); }
    StatusBytes& temperatureTenths(int v) { return u16(7, v); }
    StatusBytes& module1(int pressure, int temperature) { return u16(9, pressure).u16(11, temperature); }
    StatusBytes& module2(int pressure, int temperature) { return u16(15, pressure).u16(17, temperature); }
    StatusBytes& angleZeroAck(int v) { return u8(19, v); }
    StatusBytes& injectionAngle(int channel, int v) { return u16(19 + 2 * channel, v); }
    StatusBytes& tank(int v) { return u8(57, v); }
    StatusBytes& stopInput(int v) { return u8(58, v); }
    StatusBytes& shaftAngle(int v) { return u16(63, v); }
    StatusBytes& heatCool(uint32_t v) { return u16(67, int(v & 0xFFFF)).u16(69, int(v >> 16)); }
    StatusBytes& calibrationAck(int v) { return u16(71, v); }
    StatusBytes& stored(const std::array<int, 7>& words)
    {
        for (int i = 0; i < 7; ++i)
            u16(73 + 2 * i, words[size_t(i)]);
        return *this;
    }
    StatusBytes& deviceSetPoint(int v) { return u16(87, v); }

    QByteArray bytes() const
    {
        QByteArray sealed = m_bytes;
        sealed[89] = char(korvanetest::referenceCrc8(sealed, 89));
        return sealed;
    }

private:
    StatusBytes& u8(int at, int v)
    {
        m_bytes[at] = char(v);
        return *this;
    }
    StatusBytes& u16(int at, int v)
    {
        m_bytes[at] = char(v & 0xFF);
        m_bytes[at + 1] = char((v >> 8) & 0xFF);
        return *this;
    }
    QByteArray m_bytes;
};

// The group TNVD of "config.ini" in `dir`, key by key.
inline void writeBenchConfig(const korvanetest::TempAppDir& dir, const QMap<QString, QVariant>& keys)
{
    QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup("TNVD");
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue(it.key(), it.value());
    ini.endGroup();
    ini.sync();
}

// The bench panel in a fresh application folder, on its simulated USB
// board (when plugged); the exchange period is long enough that no tick
// runs but those a test asks for, unless given. `prepare` sets the board up
// before the panel connects to it.
struct BenchRig {
    korvanetest::TempAppDir dir;
    std::unique_ptr<korvanetest::SimStand> stand;
    int board = -1;
    std::unique_ptr<Tnvd> panel;

    explicit BenchRig(bool plugged = true, int sendTimeout = 60000,
                      const std::function<void(korvanetest::SimStand&, int)>& prepare = nullptr)
    {
        sharedDeviceConfig() = DeviceConfig{};
        writeBenchConfig(dir, {{"SEND_TIMEOUT", sendTimeout}});
        stand = std::make_unique<korvanetest::SimStand>(dir);
        if (plugged)
            board = stand->plug(Tnvd::vendorId, Tnvd::productId);
        if (plugged && prepare)
            prepare(*stand, board);
        panel = std::make_unique<Tnvd>();
    }
    // The panel saves into the folder as it goes.
    ~BenchRig() { panel.reset(); }
};

} // namespace tnvdfixture
