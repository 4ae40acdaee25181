#pragma once
// What every Korvane test shares: an isolated home and application folder,
// scripted message boxes, a recorder for the immediate exit and the file
// opener, and a capture of the debug log.

#include "base/messagebox.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// A hook dropped as soon as it is armed never acts: the dialog it was meant
// for would wait for ever. Dropping one is an error in every test.
#pragma GCC diagnostic error "-Wunused-result"

namespace korvanetest {

// Points HOME and the XDG folders at a fresh temporary folder before the
// QApplication exists, so no test touches the real home or desktop.
void isolateEnvironment();
// The isolated home made by isolateEnvironment().
QString isolatedHome();
// Installs the scripted message boxes, the exit recorder and the opener
// recorder; called by KORVANE_TEST_MAIN once the application exists.
void installSeams();

// A temporary application folder for one test: appDir() points into it
// while the object lives.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes `bytes` to `name` (folders made as needed); returns the path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
    // The files a stand's folder always holds, so building the main window
    // or a panel shows no box for a missing one: an empty config.ini and
    // injector database, each only where the test has not written its own.
    void addStandFiles() const;

private:
    QTemporaryDir m_dir;
};

struct ShownBox {
    QWidget* parent = nullptr;
    MessageRequest request;
};

// Records every box and answers it without showing anything. Its script
// (the hooks, the queued answers and the boxes shown) belongs to the test
// function and data row that wrote it: the first use from another one starts
// from an empty script, so a hook never runs outside the test that set it.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    int show(QWidget* parent, const MessageRequest& request) override;

    // Answers for the next boxes, in order; without one, a box is answered
    // with its default button, else Ok, else its first custom button.
    void queueAnswer(int answer) { m_answers << answer; }
    // Called as each box is shown (for example to check state at that moment).
    std::function<void(const ShownBox&)> onShow;
    // Answers a box by what it shows, before the queued answers; nothing
    // leaves it to them.
    std::function<std::optional<int>(const ShownBox&)> decide;

    QList<ShownBox> shown;
    void clear()
    {
        shown.clear();
        m_answers.clear();
        onShow = nullptr;
        decide = nullptr;
    }

    // Empties the script when the test has moved on to another function or
    // data row since it was last used.
    void followTestScope();

private:
    QList<int> m_answers;
    QByteArray m_scope;
};
ScriptedMessageBoxes& boxes();

// The codes given to exitNow() since the last clear; the process goes on.
QList<int>& exitCodes();
// The files handed to the operator's file opener since the last clear.
QStringList& openedFiles();
// While it lives, the opener still records each file but reports that no
// program could be started to show it.
class NoFileViewer {
public:
    NoFileViewer();
    ~NoFileViewer();
    NoFileViewer(const NoFileViewer&) = delete;
    NoFileViewer& operator=(const NoFileViewer&) = delete;
    static bool isOn();
};

// Collects the debug log while it lives (nested captures each see all).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    int count(const QString& line) const { return m_lines.count(line); }
    // Index of `line` at or after `from`, or -1.
    int indexOf(const QString& line, int from = 0) const { return m_lines.indexOf(line, from); }
    void clear() { m_lines.clear(); }
    // True when `expected` appear in this order (other lines may lie between).
    bool inOrder(const QStringList& expected) const;

    void append(const QString& line) { m_lines << line; }

private:
    QStringList m_lines;
};

// The CRC-8 of the status blocks worked out bit by bit here, apart from
// Korvane's routine, for test fixtures that seal blocks by hand.
inline uint8_t referenceCrc8(const uint8_t* bytes, size_t length)
{
    uint8_t crc = 0xFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? uint8_t((crc << 1) ^ 0x31) : uint8_t(crc << 1);
    }
    return crc;
}
inline uint8_t referenceCrc8(const QByteArray& bytes, int length)
{
    return referenceCrc8(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(length));
}

// An INI line QSettings cannot read: a stored list claiming some two
// thousand million values, more memory than Qt will ask for, so Qt would
// throw std::bad_alloc once the line's group is read (every group, to
// write). See base/inifile.h.
inline QByteArray unreadableIniLine()
{
    return QByteArrayLiteral("X=@Variant(\\0\\0\\0\\t\\x7f\\0\\0\\0)\n");
}

// Where a test is: its test function and data row. Hooks of this support
// act only within the one that armed them.
QByteArray testScope();

// A hook armed by whenModalShown: it acts on the next modal widget shown
// while it is kept, and is disarmed when it goes at the end of the block
// that keeps it, so what it captured by reference is never touched after
// its scope. Kept longer by mistake (in a member), it still never acts in
// another test function or data row than the one that armed it: it stops at
// its first look from there.
class [[nodiscard]] ModalHook {
public:
    class Watcher;

    ModalHook() = default;
    explicit ModalHook(Watcher* watcher);
    ModalHook(ModalHook&& other) noexcept;
    ModalHook& operator=(ModalHook&& other) noexcept;
    ModalHook(const ModalHook&) = delete;
    ModalHook& operator=(const ModalHook&) = delete;
    ~ModalHook();

    // Still waiting for its widget.
    bool isArmed() const;
    // Has acted on a widget.
    bool hasActed() const;
    void disarm();

private:
    Watcher* m_watcher = nullptr;
};

// Runs `action` once the next modal widget is showing, for dialogs opened
// with exec(); keep the returned hook until the dialog has been handled.
// After `timeoutMs` of waiting (a time, however loaded the machine) the hook
// gives up.
ModalHook whenModalShown(std::function<void(QWidget*)> action, int timeoutMs = 30000,
                         std::function<bool(QWidget*)> accept = nullptr);

// The same, for the next modal widget of class T (a QMessageBox, a QFileDialog).
template <class T>
ModalHook whenModal(std::function<void(T*)> action, int timeoutMs = 30000)
{
    return whenModalShown([action](QWidget* w) { action(qobject_cast<T*>(w)); }, timeoutMs,
                          [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; });
}

} // namespace korvanetest

#define KORVANE_TEST_MAIN(TestObject)                  \
    int main(int argc, char** argv)                    \
    {                                                  \
        korvanetest::isolateEnvironment();             \
        QApplication app(argc, argv);                  \
        korvanetest::installSeams();                   \
        TestObject tc;                                 \
        QTEST_SET_MAIN_SOURCE_PATH                     \
        return QTest::qExec(&tc, argc, argv);          \
    }
