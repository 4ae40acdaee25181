// The program entry's steps: library path and codec, the shortcuts in an
// isolated home, and the application style.

#include "support/testsupport.h"

#include "base/platform.h"
#include "base/seams.h"
#include "app/startup.h"
#include "base/appstyle.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QTextCodec>

using namespace korvanetest;

// Checks the start-up steps against the isolated home from the test support, so the shortcut
// checks never touch the real desktop or menu folders.
class TestStartup : public QObject {
    Q_OBJECT

    QString desktop() const { return isolatedHome() + "/Desktop"; }
    QString applications() const { return isolatedHome() + "/.local/share/applications"; }

private slots:
    // Runs before each test: it clears the recorded message boxes and deletes both shortcut
    // folders, so every test starts with neither folder present, as missingFoldersAreSkipped
    // needs.
    void init()
    {
        boxes().clear();
        QDir(desktop()).removeRecursively();
        QDir(applications()).removeRecursively();
    }

    void libraryPathAndCodec()
    {
        TempAppDir dir;
        // The plugins folder is created first, because the check below expects prepareApplication
        // to have added this folder to the library paths.
        QDir().mkpath(dir.filePath("plugins"));
        prepareApplication();
        QVERIFY(QCoreApplication::libraryPaths().contains(dir.path() + "/plugins"));
        QCOMPARE(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
    }

    void shortcutsMadeOnceAndLeftAlone()
    {
        TempAppDir dir;
        // Both folders exist here, so createShortcuts has somewhere to put its copies.
        QDir().mkpath(desktop());
        QDir().mkpath(applications());
        // This confirms the desktop resolves inside the isolated home; otherwise the file checks
        // below would look at a different folder.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop());

        createShortcuts("Korvane");
        const QString name = platform::shortcutFileName("Korvane");
        QCOMPARE(name, QStringLiteral("Korvane.desktop"));
        // A launcher copy is also written into the application's own folder.
        const QByteArray launcher = dir.read(name);
        QVERIFY(launcher.startsWith("[Desktop Entry]\n"));
        QVERIFY(launcher.contains("Name=Korvane\n"));
        QVERIFY(launcher.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
        QVERIFY(QFileInfo(desktop() + "/" + name).isFile());
        QVERIFY(QFileInfo(applications() + "/" + name).isFile());
        // Never a copy of the executable itself.
        QVERIFY(!QFileInfo(desktop() + "/" + name).isExecutable() || launcher.size() < 4096);

        // The operator's own edits survive the next start.
        for (const QString& path : {dir.filePath(name), desktop() + "/" + name, applications() + "/" + name}) {
            // All three copies are overwritten so the second createShortcuts call can be checked
            // for leaving each one untouched.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("edited");
        }
        createShortcuts("Korvane");
        QCOMPARE(dir.read(name), QByteArray("edited"));
        for (const QString& path : {desktop() + "/" + name, applications() + "/" + name}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("edited"));
        }
    }

    void missingFoldersAreSkipped()
    {
        TempAppDir dir;
        // init has removed both folders, so only the copy in the application folder can appear,
        // and neither folder is created.
        createShortcuts("Korvane");
        QVERIFY(dir.exists("Korvane.desktop"));
        QVERIFY(!QFileInfo::exists(desktop()));
        QVERIFY(!QFileInfo::exists(applications()));
    }

    void styleWithoutNameIsFusionQuietly()
    {
        // An empty name falls back to Fusion without any warning box.
        QVERIFY(applyApplicationStyle(QString()));
        QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
        QVERIFY(boxes().shown.isEmpty());
    }

    void unknownStyleWarnsAndKeepsCurrent()
    {
        // Fusion is set first, with padding that the call tolerates, so the style to compare
        // against is known.
        QVERIFY(applyApplicationStyle(" Fusion "));
        QStyle* before = QApplication::style();
        // An unknown name returns false, keeps the current style and shows exactly one warning box
        // with no parent.
        QVERIFY(!applyApplicationStyle("WindowsXP"));
        QCOMPARE(QApplication::style(), before);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().parent, nullptr);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Warning"));
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("Невозможно установить выбранный стиль!"));
    }
};

KORVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
