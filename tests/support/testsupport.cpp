/*
 * Sets up the process-wide test environment and the recorders that replace Korvane's seams.
 * isolateEnvironment must run before the QApplication exists, and installSeams after it, so that
 * message boxes, the immediate exit and the file opener go to the recorders. Message boxes,
 * LogCapture and ModalHook each tie their state to testScope(), so a script or hook set in one
 * test function or data row never acts in another. LogCapture chains onto Qt's message handler. A
 * ModalHook owns a heap Watcher that polls on a timer for the active modal widget, so it runs
 * inside a dialog's own exec() loop.
 */
#include "testsupport.h"

#include "base/seams.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QMutex>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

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

// Every live capture gets every message. Without KORVANE_TEST_LOG set, the earlier handler is
// skipped, so the log stays silent.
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
    // mkdtemp replaces the XXXXXX in the buffer of `pattern` itself and returns a pointer into it,
    // or null on failure.
    char* made = mkdtemp(pattern.data());
    if (!made)
        qFatal("cannot make a temporary home");
    homePath() = QString::fromLocal8Bit(made);
    // Gone again when the process ends, also through exit() in a child.
    static std::string madeHome;
    // The atexit callback must be a captureless lambda, so the path is kept in a static for it to
    // read.
    madeHome = made;
    std::atexit([] {
        // The error_code overload keeps remove_all from throwing during exit.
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
    // The runtime folder gets owner-only rights, as the XDG rules ask of it.
    QFile::setPermissions(homePath() + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    // A platform the caller set already is kept; only an unset one becomes offscreen.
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
    // The code is recorded and the process goes on running.
    setExitFunction([](int code) { exitCodes() << code; });
    setFileOpener([](const QString& path) {
        openedFiles() << path;
        // Returning false tells the caller that no program could show the file.
        return !NoFileViewer::isOn();
    });
}

TempAppDir::TempAppDir()
{
    if (!m_dir.isValid())
        qFatal("cannot make a temporary application folder");
    // The destructor sets appDir back to an empty string.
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
    // An existing file is left alone, so a fixture the test wrote earlier survives.
    for (const char* name : {"config.ini", "injectors_bosch.csv"})
        if (!exists(QString::fromLatin1(name)))
            write(QString::fromLatin1(name), QByteArray());
}

QByteArray testScope()
{
    const char* function = QTest::currentTestFunction();
    const char* row = QTest::currentDataTag();
    // For example, function "loads" with row "empty" gives "loads/empty"; a test without data rows
    // gives "loads/".
    return QByteArray(function ? function : "") + '/' + QByteArray(row ? row : "");
}

void ScriptedMessageBoxes::followTestScope()
{
    const QByteArray scope = testScope();
    if (scope == m_scope)
        return;
    clear();
    m_scope = scope;
}

// Answers are tried in this order: decide, then the queued answers, then 0 when the box has custom
// buttons, then its default button, then Ok.
int ScriptedMessageBoxes::show(QWidget* parent, const MessageRequest& request)
{
    followTestScope();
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
    // The scope is checked on every access, so a test that reads `shown` first still sees an empty
    // script.
    scripted.followTestScope();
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

namespace {
bool& noFileViewer()
{
    static bool on = false;
    return on;
}
}

NoFileViewer::NoFileViewer()
{
    noFileViewer() = true;
}

NoFileViewer::~NoFileViewer()
{
    noFileViewer() = false;
}

bool NoFileViewer::isOn()
{
    return noFileViewer();
}

LogCapture::LogCapture()
{
    // Only the first capture installs the handler and saves the previous one. The last capture to
    // go restores it.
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

// Each search starts just past the previous match. Lines {"b","a","b"} satisfy {"a","b"}, since
// "a" is found at 1 and "b" at 2. A repeated expected line needs its own later occurrence.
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

// Polls for the modal widget; a modal dialog's exec() runs its own event
// loop, so the poll runs inside it.
class ModalHook::Watcher : public QObject {
public:
    Watcher(std::function<void(QWidget*)> action, int timeoutMs, std::function<bool(QWidget*)> accept)
        : m_action(std::move(action))
        , m_accept(std::move(accept))
        , m_deadline(timeoutMs)
        , m_scope(testScope())
    {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, &Watcher::poll);
        m_timer.start();
    }

    bool isArmed() const { return m_timer.isActive(); }
    bool hasActed() const { return m_acted; }

    // Called by the hook as it goes; the watcher may be inside its action
    // then (an action that ends the hook's scope), and goes once it is out.
    void release()
    {
        stop();
        // Deleting the watcher while its action is still on the stack would free it under poll(),
        // so poll() deletes it once the action returns.
        if (m_acting)
            m_released = true;
        else
            delete this;
    }

private:
    static constexpr int kPollMs = 10;

    void stop()
    {
        m_timer.stop();
    }

    void poll()
    {
        // A hook that outlived its test function or data row, or its time,
        // gives up without touching what it captured.
        if (testScope() != m_scope || m_deadline.hasExpired()) {
            stop();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget that `accept` refuses is skipped, and the watcher keeps polling.
        if (!modal || !modal->isVisible() || (m_accept && !m_accept(modal)))
            return;
        // The timer is stopped before acting. A nested event loop run by the action can then not
        // call poll() again and act twice.
        stop();
        m_acted = true;
        m_acting = true;
        m_action(modal);
        m_acting = false;
        // deleteLater is used because this code is still inside this object's own slot.
        if (m_released)
            deleteLater();
    }

    QTimer m_timer;
    std::function<void(QWidget*)> m_action;
    std::function<bool(QWidget*)> m_accept;
    QDeadlineTimer m_deadline;
    const QByteArray m_scope;
    bool m_acted = false;
    bool m_acting = false;
    bool m_released = false;
};

ModalHook::ModalHook(Watcher* watcher)
    : m_watcher(watcher)
{
}

ModalHook::ModalHook(ModalHook&& other) noexcept
    : m_watcher(std::exchange(other.m_watcher, nullptr))
{
}

ModalHook& ModalHook::operator=(ModalHook&& other) noexcept
{
    // Without this guard, a self-move would disarm and then lose its own watcher.
    if (this != &other) {
        disarm();
        m_watcher = std::exchange(other.m_watcher, nullptr);
    }
    return *this;
}

ModalHook::~ModalHook()
{
    disarm();
}

bool ModalHook::isArmed() const
{
    return m_watcher && m_watcher->isArmed();
}

bool ModalHook::hasActed() const
{
    return m_watcher && m_watcher->hasActed();
}

void ModalHook::disarm()
{
    // The pointer is cleared before release, so the hook never holds a watcher that may already be
    // deleted.
    if (m_watcher)
        std::exchange(m_watcher, nullptr)->release();
}

ModalHook whenModalShown(std::function<void(QWidget*)> action, int timeoutMs, std::function<bool(QWidget*)> accept)
{
    // The hook owns the new watcher until disarm hands it to release().
    return ModalHook(new ModalHook::Watcher(std::move(action), timeoutMs, std::move(accept)));
}

} // namespace korvanetest
