#pragma once
// For targets whose input is a file Korvane reads from its application
// folder (INI files, "CP_GRAPH.csv"): the input's bytes become the file in a
// fresh folder, and the reader runs on it as the program runs it. Readers
// that open boxes or touch widgets get an offscreen application and boxes
// that answer at once; the debug log is kept quiet.

#include "base/messagebox.h"
#include "base/seams.h"
#include "fuzzcheck.h"

#include <QApplication>
#include <QDir>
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

// A fresh application folder for one input, removed afterwards. Never the
// same path twice: QSettings keeps a file it parsed by its path and tells a
// changed file only by its size and time, so two inputs of one size written
// within one tick of the clock would read as the first.
class AppFolder {
public:
    AppFolder()
        : m_path(root().path() + QStringLiteral("/") + QString::number(++count()))
    {
        FUZZ_CHECK(QDir().mkpath(m_path));
        setAppDir(m_path);
    }
    ~AppFolder()
    {
        setAppDir(QString());
        QDir(m_path).removeRecursively();
    }
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    // Writes the input as the file `name` of the folder; returns its path.
    QString write(const QString& name, const uint8_t* data, size_t size) const
    {
        const QString path = m_path + QLatin1Char('/') + name;
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
        return path;
    }

private:
    static const QTemporaryDir& root()
    {
        static const QTemporaryDir dir;
        return dir;
    }
    static quint64& count()
    {
        static quint64 n = 0;
        return n;
    }

    QString m_path;
};

} // namespace filetarget
