#pragma once
// The simulated stand for a test: puts the simulated libhidapi.so into a
// temporary application folder (where Korvane's USB links load hidapi from)
// and drives it through its simstand_* control functions.
//
//     TempAppDir dir;
//     SimStand stand(dir);
//     const int bench = stand.plug(0xC251, 0x1701);     // the stand's board for these IDs
//     stand.fault(bench, SIMSTAND_FAULT_BAD_CRC8);       // the next reply's CRC-8 is wrong
//     ... exchange through a Connection ...
//     QCOMPARE(stand.reports(bench).size(), 1);

#include "simstand_api.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvanetest {

class TempAppDir;

class SimStand {
public:
    // Copies the library into `dir` (once) and starts from an empty stand.
    explicit SimStand(const TempAppDir& dir);
    // Where the build put the simulated library.
    static QString builtLibrary();
    // False when the library could not be copied or loaded; the other calls
    // then do nothing.
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    void reset();
    // A board by its IDs (kind empty: the stand's board for them, else echo),
    // or a kind with its own IDs (plug(0, 0, "tnvd")). Device number or -1.
    int plug(uint16_t vendorId, uint16_t productId, const char* kind = nullptr);
    bool unplug(int device);
    int unplugIds(uint16_t vendorId, uint16_t productId);
    bool unplugAfter(int device, int reports);
    bool isPlugged(int device);
    QString path(int device);
    // The board is listed under a new path from now on, with its serial
    // number; handles opened on the old path fail.
    bool newPath(int device);
    // The same from the first enumeration after the board's `reports`-th
    // next report.
    bool newPathAfter(int device, int reports);
    // How many entries an enumeration gives for the board, all with its path.
    bool setListings(int device, int count);
    // The board's USB serial number from now on (empty: none).
    bool setSerial(int device, const QString& serial);
    // The board is listed before every board plugged so far.
    bool listFirst(int device);
    // Unlisted for a moment (true) or listed again, under its path, with its
    // state and its node: handles opened before reach it again. A lost
    // cable or a restart is pullOut.
    bool setAway(int device, bool away);
    // The cable pulled out (true) or plugged back in: off the bus meanwhile,
    // back with its state, and every handle opened before stays dead.
    bool pullOut(int device, bool out);

    // The next `times` exchanges show `fault` (negative: until cleared).
    bool fault(int device, int fault, int times = 1);
    bool clearFault(int device) { return fault(device, SIMSTAND_FAULT_NONE, 0); }
    bool queueReply(int device, const QByteArray& status);
    bool queueReport(int device, const QByteArray& report);

    // Every feature report the board received, in order.
    QList<QByteArray> reports(int device);
    int readCount(int device);
    // When each report arrived and each read was asked for, in seconds of
    // the monotonic clock; now() reads the same clock.
    QList<double> reportTimes(int device);
    QList<double> readTimes(int device);
    static double now();
    void clearLog(int device);
    int openHandles(int device);
    bool isNonblocking(int device);

    bool setInput(int device, const char* name, double value);
    std::optional<double> value(int device, const char* name);

private:
    template <class Fn>
    Fn resolve(const char* name);
    QList<double> times(int device, decltype(&simstand_report_time) timeOf);

    QLibrary m_library;
    bool m_valid = false;
    QString m_error;

    decltype(&simstand_reset) m_reset = nullptr;
    decltype(&simstand_plug) m_plug = nullptr;
    decltype(&simstand_unplug) m_unplug = nullptr;
    decltype(&simstand_unplug_ids) m_unplugIds = nullptr;
    decltype(&simstand_unplug_after) m_unplugAfter = nullptr;
    decltype(&simstand_plugged) m_plugged = nullptr;
    decltype(&simstand_path) m_path = nullptr;
    decltype(&simstand_fault) m_fault = nullptr;
    decltype(&simstand_queue_reply) m_queueReply = nullptr;
    decltype(&simstand_queue_report) m_queueReport = nullptr;
    decltype(&simstand_report_count) m_reportCount = nullptr;
    decltype(&simstand_report) m_report = nullptr;
    decltype(&simstand_read_count) m_readCount = nullptr;
    decltype(&simstand_report_time) m_reportTime = nullptr;
    decltype(&simstand_read_time) m_readTime = nullptr;
    decltype(&simstand_clear_log) m_clearLog = nullptr;
    decltype(&simstand_open_handles) m_openHandles = nullptr;
    decltype(&simstand_nonblocking) m_nonblocking = nullptr;
    decltype(&simstand_set_input) m_setInput = nullptr;
    decltype(&simstand_value) m_value = nullptr;
    decltype(&simstand_set_listings) m_setListings = nullptr;
    decltype(&simstand_new_path) m_newPath = nullptr;
    decltype(&simstand_new_path_after) m_newPathAfter = nullptr;
    decltype(&simstand_set_serial) m_setSerial = nullptr;
    decltype(&simstand_list_first) m_listFirst = nullptr;
    decltype(&simstand_away) m_away = nullptr;
    decltype(&simstand_pull_out) m_pullOut = nullptr;
};

// The simulated stand in another process's application folder (Korvane
// started as a program), driven through the files its library watches:
//
//     RemoteStand stand(appFolder);
//     stand.install("usb tnvd\nusb cptester\n");   // boards 1 and 2, before the program starts
//     ... the program runs ...
//     stand.pullOut(2, true);                        // read at the library's next call
//     stand.reports(2).last();                       // the last whole report board 2 received
class RemoteStand {
public:
    explicit RemoteStand(const QString& folder);
    // The library and a simstand.conf with `boards` (its "usb" and "input"
    // lines), driven from here.
    bool install(const QByteArray& boards) const;
    // One command line, as simstand_api.h lists them.
    bool command(const QByteArray& line) const;
    bool pullOut(int device, bool out) const;
    // Every feature report board `device` received so far, in order.
    QList<QByteArray> reports(int device) const;

private:
    QString m_folder;
};

} // namespace korvanetest
