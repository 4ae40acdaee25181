#pragma once
// What the benchmarks of panels and links against the simulated stand share:
// a quiet offscreen start, their count arguments, and a temporary
// application folder holding the simulated libhidapi.so (where Korvane's USB
// links load hidapi from) with boards plugged into it.

#include "base/seams.h"
#include "simstand_api.h"

#include <QFile>
#include <QLibrary>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>

// Offscreen, and without the panels' log lines, which would only clutter the
// figures. Before the application object exists.
inline void prepareQuietBench()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Argument `index` as a count of at least 1, or `fallback` when not given.
inline int countArgument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(1, QString::fromLocal8Bit(argv[index]).toInt()) : fallback;
}

// The application folder points here while the object lives.
class SimUsbFolder {
public:
    SimUsbFolder()
    {
        m_ready = QFile::copy(QStringLiteral(KORVANE_SIM_HIDAPI_PATH), m_dir.filePath(QStringLiteral("libhidapi.so")));
        setAppDir(m_dir.path());
        m_library.setFileName(m_dir.filePath(QStringLiteral("hidapi")));
    }
    ~SimUsbFolder() { setAppDir(QString()); }

    // Plugs a board of `kind` with these IDs; false when the stand is not there.
    bool plug(uint16_t vendorId, uint16_t productId, const char* kind)
    {
        if (!m_ready)
            return false;
        auto plugBoard = reinterpret_cast<decltype(&simstand_plug)>(m_library.resolve("simstand_plug"));
        return plugBoard && plugBoard(vendorId, productId, kind) >= 0;
    }

    // Forgets the requests the stand keeps of every board (for tests), so a
    // long run measures Korvane's memory, not the stand's log.
    void clearLogs()
    {
        auto clearLog = reinterpret_cast<decltype(&simstand_clear_log)>(m_library.resolve("simstand_clear_log"));
        auto reportCount = reinterpret_cast<decltype(&simstand_report_count)>(m_library.resolve("simstand_report_count"));
        if (!clearLog || !reportCount)
            return;
        // Boards are numbered from 1; an unknown number answers -1.
        for (int device = 1; reportCount(device) >= 0; ++device)
            clearLog(device);
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QLibrary m_library;
    bool m_ready = false;
};
