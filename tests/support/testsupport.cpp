#include "testsupport.h"

#include "base/seams.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvanetest {

namespace {

QString& homePath()
{
    static QString path;
    return path;
}

QList<LogCapture*>& captures()
{
    static QList<LogCapture*> list;
    return list;
}

QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    for (LogCapture* capture : captures())
        capture->append(text);
    if (qEnvironmentVariableIsSet("KORVANE_TEST_LOG") && previousHandler())
        previousHandler()(type, context, text);
}

} // namespace

void isolateEnvironment()
{
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/korvane-home-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made)
        qFatal("cannot make a temporary home");
    homePath() = QString::fromLocal8Bit(made);
    // Gone again when the process ends, also through exit() in a child.
    static std::string madeHome;
    madeHome = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(madeHome, ignored);
    });
    const QByteArray home = homePath().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DESKTOP_DIR", home + "/Desktop");
    QDir().mkpath(homePath() + "/.runtime");
    QFile::setPermissions(homePath() + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString isolatedHome()
{
    return homePath();
}

void installSeams()
{
    initKorvaneResources();
    setMessageBoxes(&boxes());
    setExitFunction([](int code) { exitCodes() << code; });
    setFileOpener([](const QString& path) {
        openedFiles() << path;
        return true;
    });
}

TempAppDir::TempAppDir()
{
    if (!m_dir.isValid())
        qFatal("cannot make a temporary application folder");
    setAppDir(m_dir.path());
}

TempAppDir::~TempAppDir()
{
    setAppDir(QString());
}

QString TempAppDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write a fixture");
    file.write(bytes);
    return path;
}

QByteArray TempAppDir::read(const QString& name) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TempAppDir::exists(const QString& name) const
{
    return QFileInfo::exists(m_dir.filePath(name));
}

void TempAppDir::addStandFiles() const
{
    for (const char* name : {"config.ini", "injectors_bosch.csv"})
        if (!exists(QString::fromLatin1(name)))
            write(QString::fromLatin1(name), QByteArray());
}

int ScriptedMessageBoxes::show(QWidget* parent, const MessageRequest& request)
{
    ShownBox box{parent, request};
    shown << box;
    if (onShow)
        onShow(box);
    if (decide) {
        if (const std::optional<int> answer = decide(box))
            return *answer;
    }
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (!request.customButtons.isEmpty())
        return 0;
    if (request.defaultButton != QMessageBox::NoButton)
        return request.defaultButton;
    return QMessageBox::Ok;
}

ScriptedMessageBoxes& boxes()
{
    static ScriptedMessageBoxes scripted;
    return scripted;
}

QList<int>& exitCodes()
{
    static QList<int> codes;
    return codes;
}

QStringList& openedFiles()
{
    static QStringList files;
    return files;
}

LogCapture::LogCapture()
{
    if (captures().isEmpty())
        previousHandler() = qInstallMessageHandler(captureHandler);
    captures() << this;
}

LogCapture::~LogCapture()
{
    captures().removeAll(this);
    if (captures().isEmpty())
        qInstallMessageHandler(previousHandler());
}

bool LogCapture::inOrder(const QStringList& expected) const
{
    int from = 0;
    for (const QString& line : expected) {
        const int at = m_lines.indexOf(line, from);
        if (at < 0)
            return false;
        from = at + 1;
    }
    return true;
}

void whenModalShown(std::function<void(QWidget*)> action, int timeoutMs, std::function<bool(QWidget*)> accept)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, elapsed, timeoutMs, accept]() {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && (!accept || accept(modal))) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace korvanetest
