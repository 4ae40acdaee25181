/*
 * Drives a simulated HID library from tests, either loaded into this process or running in another
 * one. SimStand copies the built library into a test's app folder, loads it and resolves its
 * control functions; each wrapper method then forwards to one of them. When setup failed, the
 * wrappers return a failure value instead: -1, 0, false, empty or nullopt. RemoteStand never loads
 * the library. It talks to the other process's stand through files in a folder: it writes a config
 * once, appends command lines, and reads back a journal of reports.
 */
#include "simstand.h"

#include "testsupport.h"

#include <QFile>
#include <chrono>

namespace korvanetest {

// The path comes from the build-time macro, so the stand always loads the library of this build.
QString SimStand::builtLibrary()
{
    return QStringLiteral(KORVANE_SIM_HIDAPI_PATH);
}

// On any failure m_error holds the reason and the stand stays invalid. Later calls then do nothing
// rather than touching a library that is not there.
SimStand::SimStand(const TempAppDir& dir)
{
    const QString target = dir.filePath(QStringLiteral("libhidapi.so"));
    // Never overwrite a copy that may be loaded already.
    if (!QFile::exists(target) && !QFile::copy(builtLibrary(), target)) {
        m_error = QStringLiteral("cannot copy ") + builtLibrary() + QStringLiteral(" to ") + target;
        return;
    }
    // The same name Korvane loads, so both reach one loaded copy.
    m_library.setFileName(dir.filePath(QStringLiteral("hidapi")));
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return;
    }
    // Each resolve that finds no symbol overwrites m_error, so only the last missing name is
    // reported. The others are still left null.
    m_reset = resolve<decltype(m_reset)>("simstand_reset");
    m_plug = resolve<decltype(m_plug)>("simstand_plug");
    m_unplug = resolve<decltype(m_unplug)>("simstand_unplug");
    m_unplugIds = resolve<decltype(m_unplugIds)>("simstand_unplug_ids");
    m_unplugAfter = resolve<decltype(m_unplugAfter)>("simstand_unplug_after");
    m_plugged = resolve<decltype(m_plugged)>("simstand_plugged");
    m_path = resolve<decltype(m_path)>("simstand_path");
    m_fault = resolve<decltype(m_fault)>("simstand_fault");
    m_queueReply = resolve<decltype(m_queueReply)>("simstand_queue_reply");
    m_queueReport = resolve<decltype(m_queueReport)>("simstand_queue_report");
    m_reportCount = resolve<decltype(m_reportCount)>("simstand_report_count");
    m_report = resolve<decltype(m_report)>("simstand_report");
    m_readCount = resolve<decltype(m_readCount)>("simstand_read_count");
    m_reportTime = resolve<decltype(m_reportTime)>("simstand_report_time");
    m_readTime = resolve<decltype(m_readTime)>("simstand_read_time");
    m_clearLog = resolve<decltype(m_clearLog)>("simstand_clear_log");
    m_openHandles = resolve<decltype(m_openHandles)>("simstand_open_handles");
    m_nonblocking = resolve<decltype(m_nonblocking)>("simstand_nonblocking");
    m_setInput = resolve<decltype(m_setInput)>("simstand_set_input");
    m_value = resolve<decltype(m_value)>("simstand_value");
    m_setListings = resolve<decltype(m_setListings)>("simstand_set_listings");
    m_newPath = resolve<decltype(m_newPath)>("simstand_new_path");
    m_newPathAfter = resolve<decltype(m_newPathAfter)>("simstand_new_path_after");
    m_setSerial = resolve<decltype(m_setSerial)>("simstand_set_serial");
    m_listFirst = resolve<decltype(m_listFirst)>("simstand_list_first");
    m_away = resolve<decltype(m_away)>("simstand_away");
    m_pullOut = resolve<decltype(m_pullOut)>("simstand_pull_out");
    // Valid only if the copy, the load and every lookup succeeded. The stand is reset right away,
    // so each test starts from the library's reset state, even when the copy was already loaded by
    // an earlier stand.
    m_valid = m_error.isEmpty();
    if (m_valid)
        m_reset();
}

// The library's untyped symbol address is cast to the exact function-pointer type of the member it
// fills. Callers pass decltype of that member.
template <class Fn>
Fn SimStand::resolve(const char* name)
{
    auto fn = reinterpret_cast<Fn>(m_library.resolve(name));
    if (!fn)
        m_error = QStringLiteral("missing ") + QString::fromLatin1(name);
    return fn;
}

void SimStand::reset()
{
    if (m_valid)
        m_reset();
}

// A device number from the library, or -1 when the stand is invalid. That is the same value later
// calls reject.
int SimStand::plug(uint16_t vendorId, uint16_t productId, const char* kind)
{
    return m_valid ? m_plug(vendorId, productId, kind) : -1;
}

bool SimStand::unplug(int device)
{
    return m_valid && m_unplug(device) == 0;
}

int SimStand::unplugIds(uint16_t vendorId, uint16_t productId)
{
    // When invalid, reports 0 boards unplugged, not an error.
    return m_valid ? m_unplugIds(vendorId, productId) : 0;
}

bool SimStand::unplugAfter(int device, int reports)
{
    return m_valid && m_unplugAfter(device, reports) == 0;
}

// Only an exact 1 counts as plugged. Any other return, including an error code, reads as
// unplugged.
bool SimStand::isPlugged(int device)
{
    return m_valid && m_plugged(device) == 1;
}

QString SimStand::path(int device)
{
    // The buffer is zero-filled and its size is passed along. A negative return means no such
    // device and gives an empty string.
    char buffer[256] = {};
    if (!m_valid || m_path(device, buffer, int(sizeof buffer)) < 0)
        return QString();
    return QString::fromLatin1(buffer);
}

bool SimStand::newPath(int device)
{
    return m_valid && m_newPath(device) == 0;
}

bool SimStand::newPathAfter(int device, int reports)
{
    return m_valid && m_newPathAfter(device, reports) == 0;
}

bool SimStand::setListings(int device, int count)
{
    return m_valid && m_setListings(device, count) == 0;
}

bool SimStand::setSerial(int device, const QString& serial)
{
    // The Latin-1 temporary lives until the end of the full expression, so the pointer stays valid
    // for the call.
    return m_valid && m_setSerial(device, serial.toLatin1().constData()) == 0;
}

bool SimStand::listFirst(int device)
{
    return m_valid && m_listFirst(device) == 0;
}

bool SimStand::setAway(int device, bool away)
{
    return m_valid && m_away(device, away ? 1 : 0) == 0;
}

bool SimStand::pullOut(int device, bool out)
{
    return m_valid && m_pullOut(device, out ? 1 : 0) == 0;
}

bool SimStand::fault(int device, int fault, int times)
{
    return m_valid && m_fault(device, fault, times) == 0;
}

bool SimStand::queueReply(int device, const QByteArray& status)
{
    return m_valid
        && m_queueReply(device, reinterpret_cast<const unsigned char*>(status.constData()), status.size()) == 0;
}

bool SimStand::queueReport(int device, const QByteArray& report)
{
    return m_valid
        && m_queueReport(device, reinterpret_cast<const unsigned char*>(report.constData()), report.size()) == 0;
}

QList<QByteArray> SimStand::reports(int device)
{
    QList<QByteArray> all;
    if (!m_valid)
        return all;
    const int count = m_reportCount(device);
    for (int i = 0; i < count; ++i) {
        // Two passes per report: first asked with no buffer for its length, then again to fill a
        // buffer of that size. For example, a 64-byte report is sized 64, then copied.
        QByteArray report(m_report(device, i, nullptr, 0), '\0');
        m_report(device, i, reinterpret_cast<unsigned char*>(report.data()), report.size());
        all << report;
    }
    return all;
}

int SimStand::readCount(int device)
{
    return m_valid ? m_readCount(device) : -1;
}

// Indices are asked in order from 0 until the library returns nonzero. Three logged events give
// three seconds values, and an invalid stand gives an empty list.
QList<double> SimStand::times(int device, decltype(&simstand_report_time) timeOf)
{
    QList<double> all;
    double seconds = 0;
    for (int i = 0; m_valid && timeOf(device, i, &seconds) == 0; ++i)
        all << seconds;
    return all;
}

QList<double> SimStand::reportTimes(int device)
{
    return times(device, m_reportTime);
}

QList<double> SimStand::readTimes(int device)
{
    return times(device, m_readTime);
}

// Seconds since the steady clock's epoch, as a double. It is unaffected by wall-clock changes.
double SimStand::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SimStand::clearLog(int device)
{
    if (m_valid)
        m_clearLog(device);
}

int SimStand::openHandles(int device)
{
    return m_valid ? m_openHandles(device) : -1;
}

bool SimStand::isNonblocking(int device)
{
    return m_valid && m_nonblocking(device) == 1;
}

bool SimStand::setInput(int device, const char* name, double value)
{
    return m_valid && m_setInput(device, name, value) == 0;
}

std::optional<double> SimStand::value(int device, const char* name)
{
    double out = 0;
    if (!m_valid || m_value(device, name, &out) != 0)
        return std::nullopt;
    return out;
}

// ---- the stand of another process ------------------------------------------

RemoteStand::RemoteStand(const QString& folder)
    : m_folder(folder)
{
}

// An existing library copy is kept, as in SimStand. The config is rewritten each time: the boards
// text followed by a "remote" line, so the other process runs as a remote stand.
bool RemoteStand::install(const QByteArray& boards) const
{
    const QString library = m_folder + QStringLiteral("/libhidapi.so");
    QFile conf(m_folder + QStringLiteral("/simstand.conf"));
    return (QFile::exists(library) || QFile::copy(SimStand::builtLibrary(), library))
        && conf.open(QIODevice::WriteOnly | QIODevice::Truncate) && conf.write(boards + "remote\n") > 0;
}

// Appends one line per command. It succeeds only if the whole line plus its line end was written.
bool RemoteStand::command(const QByteArray& line) const
{
    QFile commands(m_folder + QStringLiteral("/simstand.commands"));
    return commands.open(QIODevice::WriteOnly | QIODevice::Append) && commands.write(line + '\n') == line.size() + 1;
}

bool RemoteStand::pullOut(int device, bool out) const
{
    // For example, pullOut(2, true) appends "pull_out 2 1".
    return command("pull_out " + QByteArray::number(device) + (out ? " 1" : " 0"));
}

QList<QByteArray> RemoteStand::reports(int device) const
{
    QList<QByteArray> out;
    QFile journal(m_folder + QStringLiteral("/simstand.journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return out;
    const QByteArray number = QByteArray::number(device);
    // A line still being written has no line end yet: the piece after the
    // last line end is passed over.
    QList<QByteArray> lines = journal.readAll().split('\n');
    lines.removeLast();
    for (const QByteArray& line : qAsConst(lines)) {
        // Journal lines read "<device> <hex bytes>". The whole number before the blank must match,
        // so device 1 skips lines of device 12. "3 0a0b" gives device 3 the bytes 0x0a 0x0b.
        const int blank = line.indexOf(' ');
        if (blank > 0 && line.left(blank) == number)
            out << QByteArray::fromHex(line.mid(blank + 1));
    }
    return out;
}

} // namespace korvanetest
