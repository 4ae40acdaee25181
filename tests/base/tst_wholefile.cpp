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
    void aFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("old");   // empty: no file there before
        QTest::newRow("a file there") << QByteArray("old text\n");
        QTest::newRow("no file there") << QByteArray();
    }
    void aFullDiskKeepsTheOldFile()
    {
        QFETCH(QByteArray, old);
        TempAppDir dir;
        const QString path = dir.filePath("file.txt");
        if (!old.isEmpty())
            dir.write("file.txt", old);
        QString reason;
        bool written = true;
        {
            const FileSizeLimit full(64);
            written = writeWholeFile(path, QByteArray(200, 'x'), &reason);
        }
        QVERIFY(!written);
        QVERIFY2(reason.contains(QLatin1String("too large")), qPrintable(reason));
        const QStringList expected = old.isEmpty() ? QStringList() : QStringList{"file.txt"};
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
        if (!old.isEmpty())
            QCOMPARE(dir.read("file.txt"), old);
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
