#pragma once
// For targets whose input is a file Korvane reads from its application
// folder (INI files, "CP_GRAPH.csv"): the input's bytes become the file in a
// folder of the fuzzer's own, and the reader runs on it as the program runs
// it. Readers
// that open boxes or touch widgets get an offscreen application and boxes
// that answer at once; the debug log is kept quiet.

#include "base/messagebox.h"
#include "base/seams.h"
#include "fuzzcheck.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace filetarget {

// Boxes that are answered with OK at once, and counted.
class CountedBoxes : public MessageBoxes {
public:
    int shown = 0;
    int show(QWidget*, const MessageRequest&) override
    {
        ++shown;
        return QMessageBox::Ok;
    }
};

inline void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The application, offscreen, once per process; the boxes every reader here
// opens.
inline CountedBoxes& application()
{
    static int argc = 1;
    static char name[] = "korvane_fuzz";
    static char* argv[] = {name, nullptr};
    static CountedBoxes boxes;
    if (!QCoreApplication::instance()) {
        qInstallMessageHandler(quietMessages);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        setMessageBoxes(&boxes);
    }
    return boxes;
}

// The application folder of the fuzzed files, the same for every input.
// QSettings keeps a file it parsed by its path and tells a changed file only
// by its size and modification time, so each file written here gets a time
// of its own: two inputs of one size written within one tick of the clock
// would otherwise read as the first. (A fresh path for every input would
// keep a parsed file per input in Qt's cache, and the growing memory would
// make libFuzzer look for leaks after every input.)
class AppFolder {
public:
    AppFolder() { setAppDir(root().path()); }
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    // Writes the input as the file `name` of the folder; returns its path.
    QString write(const QString& name, const uint8_t* data, size_t size) const
    {
        const QString path = root().path() + QLatin1Char('/') + name;
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
        // Written out first: a write after it would set the time anew.
        FUZZ_CHECK(file.flush());
        FUZZ_CHECK(file.setFileTime(QDateTime::fromSecsSinceEpoch(++written()), QFileDevice::FileModificationTime));
        return path;
    }

private:
    static const QTemporaryDir& root()
    {
        static const QTemporaryDir dir;
        return dir;
    }
    static qint64& written()
    {
        static qint64 n = 0;
        return n;
    }
};

} // namespace filetarget
