// The one check every writer of a whole file makes: a file is replaced only
// once all its bytes reached the disk. A disk that fills up while they are
// written leaves the old file as it was, no half-written file beside it, and
// a reason for the operator.

#include "support/filesizelimit.h"
#include "support/testsupport.h"

#include "base/wholefile.h"

#include <QDir>

using namespace korvanetest;

class TestWholeFile : public QObject {
    Q_OBJECT

private slots:
    // QFile holds back up to 16 KB and hands it over at its flush; a longer
    // text goes to the system in one write, which the full disk cuts short.
    // Either way the reason is the system's own.
    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("old");   // empty: no file there before
        QTest::addColumn<int>("size");
        QTest::newRow("a file there") << QByteArray("old text\n") << 200;
        QTest::newRow("no file there") << QByteArray() << 200;
        QTest::newRow("a file there, over 16 KB") << QByteArray("old text\n") << 20000;
        QTest::newRow("no file there, over 16 KB") << QByteArray() << 20000;
    }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(QByteArray, old);
        QFETCH(int, size);
        TempAppDir dir;
        const QString path = dir.filePath("file.txt");
        if (!old.isEmpty())
            dir.write("file.txt", old);
        QString reason;
        bool written = true;
        {
            const FileSizeLimit full(64);
            written = writeWholeFile(path, QByteArray(size, 'x'), &reason);
        }
        QVERIFY(!written);
        QCOMPARE(reason, QStringLiteral("File too large"));
        const QStringList expected = old.isEmpty() ? QStringList() : QStringList{"file.txt"};
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
        if (!old.isEmpty())
            QCOMPARE(dir.read("file.txt"), old);
    }

    // A device with no room at all refuses the first byte.
    void aFullDeviceIsNamed_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("held back") << 200;
        QTest::newRow("over 16 KB") << 20000;
    }
    void aFullDeviceIsNamed()
    {
        QFETCH(int, size);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full here");
        QVERIFY(!writeAndFlush(full, QByteArray(size, 'x')));
        QCOMPARE(full.errorString(), QStringLiteral("No space left on device"));
    }

    void aFileWithRoomIsWrittenWhole()
    {
        TempAppDir dir;
        dir.write("file.txt", "old text\n");
        const QByteArray text(200, 'x');
        {
            const FileSizeLimit room(200);
            QVERIFY(writeWholeFile(dir.filePath("file.txt"), text));
        }
        QCOMPARE(dir.read("file.txt"), text);
    }
};

KORVANE_TEST_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
