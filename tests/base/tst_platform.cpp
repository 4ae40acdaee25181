// The platform's file opener as it starts the desktop's opener: xdg-open as
// PATH finds it, the file as its one argument whatever characters its name
// holds, and a false answer when there is no xdg-open to start, so the
// report can tell the operator where the file is instead. The test's PATH
// holds only a folder of its own, with or without a stand-in xdg-open.

#include "support/testsupport.h"

#include "base/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvanetest;

namespace {

// PATH set to one folder while it lives.
class OnlyOnPath {
public:
    explicit OnlyOnPath(const QString& folder)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~OnlyOnPath() { qputenv("PATH", m_saved); }
    OnlyOnPath(const OnlyOnPath&) = delete;
    OnlyOnPath& operator=(const OnlyOnPath&) = delete;

private:
    QByteArray m_saved;
};

// A stand-in xdg-open in `folder` that writes how many arguments it got,
// then each on a line of its own, into `record` (renamed into place whole,
// so the test never reads half of it). It finds mv by its full path: its
// PATH is the test's, which holds only `folder`.
bool writeStandIn(const QString& folder, const QString& record, QFileDevice::Permissions permissions)
{
    QFile script(folder + QStringLiteral("/xdg-open"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    const QByteArray target = QFile::encodeName(record);
    script.write("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + target
                 + ".new'\n/bin/mv '" + target + ".new' '" + target + "'\n");
    script.close();
    return script.setPermissions(permissions);
}

constexpr QFileDevice::Permissions kRunnable
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void opensWithXdgOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "testplan_result_11_02_2020_14_05_09.pdf";
        QTest::newRow("blanks and shell characters") << "a b; echo $HOME `x` 'q' \"d\" & (c).pdf";
        QTest::newRow("leading dash") << "-v.pdf";
    }
    void opensWithXdgOpen()
    {
        QFETCH(QString, name);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString bin = temp.filePath(QStringLiteral("bin"));
        const QString files = temp.filePath(QStringLiteral("reports folder"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(files));
        const QString record = temp.filePath(QStringLiteral("arguments"));
        QVERIFY(writeStandIn(bin, record, kRunnable));
        const QString file = files + QLatin1Char('/') + name;

        {
            const OnlyOnPath path(bin);
            QVERIFY(platform::openWithDesktop(file));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        QFile got(record);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(got.readAll()), QStringLiteral("1\n") + file + QLatin1Char('\n'));
    }

    void relativeNameGoesOverWhole()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString bin = temp.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString record = temp.filePath(QStringLiteral("arguments"));
        QVERIFY(writeStandIn(bin, record, kRunnable));
        {
            const OnlyOnPath path(bin);
            QVERIFY(platform::openWithDesktop(QStringLiteral("-report.pdf")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        QFile got(record);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(got.readAll()),
                 QStringLiteral("1\n") + QDir::current().absoluteFilePath(QStringLiteral("-report.pdf"))
                     + QLatin1Char('\n'));
    }

    // No xdg-open to start: the caller hears it, nothing else happens.
    void noOpenerToStart_data()
    {
        QTest::addColumn<bool>("standInThere");
        QTest::newRow("none on PATH") << false;
        QTest::newRow("one that may not be run") << true;
    }
    void noOpenerToStart()
    {
        QFETCH(bool, standInThere);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString record = temp.filePath(QStringLiteral("arguments"));
        if (standInThere)
            QVERIFY(writeStandIn(temp.path(), record, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const OnlyOnPath path(temp.path());
        QVERIFY(!platform::openWithDesktop(temp.filePath(QStringLiteral("report.pdf"))));
        QVERIFY(!QFile::exists(record));
    }
};

KORVANE_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
