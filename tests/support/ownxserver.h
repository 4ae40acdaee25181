#pragma once
// An X server of the test's own (Xvfb), for a child that must run under
// Qt's X11 platform: one whose display is taken away, or one an operator
// drives with real input events.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace korvanetest {

// An X server on a display number it picks itself; ended when it goes.
class OwnXServer {
public:
    ~OwnXServer() { stop(); }

    bool start()
    {
        const QString screen = QStringLiteral("%1x%2x24").arg(screenSize().width()).arg(screenSize().height());
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
        QByteArray said;
        const QDeadlineTimer deadline(kStartMs);
        while (!said.contains('\n') && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            said += m_server.readAllStandardOutput();
        }
        bool isNumber = false;
        const int number = said.trimmed().toInt(&isNumber);
        if (!isNumber)
            return false;
        m_display = QLatin1Char(':') + QString::number(number);
        return true;
    }
    QString display() const { return m_display; }
    // The size of its one screen, which a program's window lays itself out
    // against.
    static QSize screenSize() { return QSize(1280, 1024); }
    QString errorText() { return m_server.errorString() + QLatin1Char('\n') + m_server.readAllStandardError(); }

    // Ends the server: its clients' connections break.
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(kStartMs)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

private:
    static constexpr int kStartMs = 30000;
    QProcess m_server;
    QString m_display;
};

// The environment of a child on `display` under Qt's X11 platform. The
// address sanitizer's strict string checks report a false fault inside the
// keyboard library the X11 platform loads: they are left out there.
inline QProcessEnvironment x11Environment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    QStringList sanitizer =
        environment.value(QStringLiteral("ASAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    sanitizer.erase(std::remove_if(sanitizer.begin(), sanitizer.end(),
                                   [](const QString& option) { return option.startsWith("strict_string_checks="); }),
                    sanitizer.end());
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.join(QLatin1Char(':')));
    return environment;
}

} // namespace korvanetest
