// The one writer of Korvane's settings files: a save keeps every other key
// of the file and leaves a file that reads back; a file whose rewrite would
// not read back (or that could hold a stored object) is kept aside whole,
// never over an earlier one, and the values go into a fresh file; a save
// that cannot be made leaves the file as it was.

#include "support/filesizelimit.h"
#include "support/testsupport.h"

#include "base/configfile.h"
#include "base/inifile.h"

#include <QDir>
#include <QSettings>

using namespace korvanetest;

namespace {

// A file the start's check once let through: a nameless key whose value
// holds a control character ("=0", 0x03, then a hex dump of those three
// bytes). Unchanged, QSettings writes nothing back; once a save adds a
// group it writes the nameless key as an escape no start reads.
QByteArray namelessKeyWrittenBackAsAnEscape()
{
    return QByteArray("=0\x03" "00000000: 3d30 03") + QByteArray(34, ' ') + QByteArray("=0.\n");
}

// The 13 flow meter words, which make a group far longer than `small()`.
IniValues manyValues()
{
    IniValues values;
    for (int i = 1; i <= 13; ++i)
        values.append({QStringLiteral("FLOW%1_IMP").arg(i), 500 + i});
    return values;
}

QStringList entries(const TempAppDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A config.ini of some `size` bytes ending in `lastLines`. QFile holds back
// up to 16 KB to hand over at its flush; a longer text goes to the system in
// one write.
QByteArray textOf(int size, const QByteArray& lastLines)
{
    const QByteArray head = "[TNVD]\nSEND_TIMEOUT=150\nNOTES=";
    return head + QByteArray(size - head.size() - 1 - lastLines.size(), 'n') + "\n" + lastLines;
}

// config.ini made a symbolic link to `target`, as an owner who keeps it
// elsewhere makes it; its path.
QString configLinkedTo(const TempAppDir& dir, const QString& target)
{
    const QString path = dir.filePath("config.ini");
    return QFile::link(target, path) ? path : QString();
}

QMap<QString, QString> allValues(const QString& path)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    QMap<QString, QString> values;
    for (const QString& key : ini.allKeys())
        values[key] = ini.value(key).toString();
    return values;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;

private slots:
    void init() { dir = std::make_unique<TempAppDir>(); }
    void cleanup() { dir.reset(); }

    void aSaveIntoTheFileThere_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keptAside");
        QTest::addColumn<QString>("otherKey");   // a key of the file that stays, when it is not kept aside

        QTest::newRow("empty") << QByteArray() << false << QString();
        QTest::newRow("Korvane's own") << QByteArray("[TNVD]\nSEND_TIMEOUT=150\n[CPFM]\nFLOW1_IMP=7\n") << false
                                       << "TNVD/SEND_TIMEOUT";
        QTest::newRow("a byte-order mark") << QByteArray("\xef\xbb\xbf[TNVD]\nSEND_TIMEOUT=150\n") << false
                                           << "TNVD/SEND_TIMEOUT";
        QTest::newRow("a line without a key") << QByteArray("notes on the stand\n[TNVD]\nSEND_TIMEOUT=150\n")
                                              << false << "TNVD/SEND_TIMEOUT";
        QTest::newRow("a control character in a value")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=150\nCHECKBOX_COM_CPFM=tty\x01USB0\n") << true << QString();
        static const char zeroByte[] = "[TNVD]\nCHECKBOX_COM_CPFM=tty\0USB0\n";
        QTest::newRow("a zero byte") << QByteArray(zeroByte, sizeof zeroByte - 1) << true << QString();
        QTest::newRow("a key without a name") << QByteArray("[CPFM]\n=5\nFLOW1_IMP=7\n") << true << QString();
        QTest::newRow("an '@'") << QByteArray("[TNVD]\nCHECKBOX_COM_CPFM=a@b\n") << true << QString();
        QTest::newRow("an escape") << QByteArray("[TNVD]\nCHECKBOX_COM_CPFM=\\x41\n") << true << QString();
        QTest::newRow("a stored object") << QByteArray("[TNVD]\n") + unreadableIniLine() << true << QString();
        QTest::newRow("a nameless key written back as an escape")
            << namelessKeyWrittenBackAsAnEscape() << true << QString();
        // An owner's name, as an older editor saves it: "Иванов" in
        // Windows-1251, bytes that are no UTF-8.
        QTest::newRow("a name in Windows-1251")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=150\n[STAND]\nOPERATOR=\xc8\xe2\xe0\xed\xee\xe2\n") << true
            << QString();
        QTest::newRow("a cut-off UTF-8 letter at the end")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=150\n[STAND]\nOPERATOR=\xd0") << true << QString();
        QTest::newRow("a name in UTF-8")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=150\n[STAND]\nOPERATOR=\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2\n")
            << false << "TNVD/SEND_TIMEOUT";
    }
    void aSaveIntoTheFileThere()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keptAside);
        QFETCH(QString, otherKey);
        const QString path = dir->write("config.ini", content);
        QCOMPARE(iniFileRewritable(path), !keptAside);
        const QMap<QString, QString> before = keptAside ? QMap<QString, QString>() : allValues(path);
        LogCapture log;

        QCOMPARE(saveIniGroup(path, "CPFM", {{"FLOW1_IMP", 1234}, {"FLOW1_SWITCH", 2}}), QSettings::NoError);

        QVERIFY(iniFileRewritable(path));
        QMap<QString, QString> expected = before;
        expected["CPFM/FLOW1_IMP"] = "1234";
        expected["CPFM/FLOW1_SWITCH"] = "2";
        QCOMPARE(allValues(path), expected);
        if (!otherKey.isEmpty())
            QCOMPARE(allValues(path).value(otherKey), QStringLiteral("150"));
        // Every letter that stays is written back as it was read.
        for (auto value = before.cbegin(); value != before.cend(); ++value) {
            if (expected.value(value.key()) == *value)
                QVERIFY2(dir->read("config.ini").contains(value->toUtf8()), qPrintable(value.key()));
        }
        QCOMPARE(dir->exists("config.ini.unreadable"), keptAside);
        if (keptAside) {
            QCOMPARE(dir->read("config.ini.unreadable"), content);
            QVERIFY(log.contains("[Warn] " + path + " cannot be read: kept as " + path + ".unreadable"));
        }
    }

    // A second file kept aside takes the next free name.
    void anEarlierKeptFileIsNeverWrittenOver()
    {
        const QString path = dir->write("config.ini", "[CPFM]\nFLOW1_IMP=\x02\n");
        dir->write("config.ini.unreadable", "first");
        dir->write("config.ini.unreadable.2", "second");
        QCOMPARE(keptAsidePath(path), path + ".unreadable.3");
        const IniKeptAside aside = keepAsideIfNotRewritable(path);
        QVERIFY(aside.needed && aside.kept);
        QCOMPARE(aside.asidePath, path + ".unreadable.3");
        QVERIFY(!dir->exists("config.ini"));
        QCOMPARE(dir->read("config.ini.unreadable"), QByteArray("first"));
        QCOMPARE(dir->read("config.ini.unreadable.2"), QByteArray("second"));
        QCOMPARE(dir->read("config.ini.unreadable.3"), QByteArray("[CPFM]\nFLOW1_IMP=\x02\n"));

        // A file that reads back, or none, stays where it is.
        dir->write("config.ini", "[CPFM]\nFLOW1_IMP=7\n");
        QVERIFY(!keepAsideIfNotRewritable(path).needed);
        QVERIFY(!keepAsideIfNotRewritable(dir->filePath("none.ini")).needed);
        QVERIFY(dir->exists("config.ini"));
    }

    // Nothing is written that would not read back: the file stays as it was.
    void aValueThatWouldNotReadBackIsNotWritten()
    {
        const QByteArray content = "[TNVD]\nCHECKBOX_COM_CPFM=ttyUSB0\n";
        const QString path = dir->write("config.ini", content);
        LogCapture log;
        QCOMPARE(saveIniGroup(path, "TNVD", {{"CHECKBOX_COM_CPFM", QStringLiteral("tty\x01USB1")}}),
                 QSettings::FormatError);
        QVERIFY(log.contains("[Warn] " + path + " not written: it would not read back"));
        QCOMPARE(dir->read("config.ini"), content);
        QVERIFY(!dir->exists("config.ini.unreadable"));
    }

    // A disk that fills up under the save: the text QSettings writes is cut
    // short and QSettings says nothing of it, nor does the commit of a file
    // whose last bytes never reached the disk. The file stays as it was, and
    // the reason is given.
    void aFullDiskLeavesTheFileAsItWas()
    {
        const QByteArray content = "[SETTING_FOR_ALL]\nLANGUAGE_SET=2\n[TNVD]\nSEND_TIMEOUT=150\n";
        const QString path = dir->write("config.ini", content);
        LogCapture log;
        IniSaveReport report;
        QSettings::Status status = QSettings::NoError;
        {
            // Room for the file as it is (and a lock file), not for the group.
            const FileSizeLimit full(160);
            status = saveIniGroup(path, "CPFM", manyValues(), &report);
        }
        QCOMPARE(status, QSettings::AccessError);
        QCOMPARE(dir->read("config.ini"), content);
        QCOMPARE(entries(*dir), QStringList{"config.ini"});
        QVERIFY(!report.reason.isEmpty());
        QVERIFY(!report.keptAside.needed);
        QVERIFY(log.contains("[Warn] " + path + " not written: " + report.reason));
    }

    // The same through the saves of the panels and dialogs: the operator is
    // told, with the file and the reason. A text longer than QFile holds
    // back goes to the system in one write that the full disk cuts short;
    // the reason is still the system's own.
    void aSaveThatFailsIsToldWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("reasonEnd");
        QTest::newRow("a short file") << QByteArray("[TNVD]\nSEND_TIMEOUT=150\n") << 160
                                      << "could not be written whole (is the disk full?)";
        QTest::newRow("a file over 16 KB") << textOf(20000, "") << 10000
                                           << QDir::tempPath() + ": File too large";
    }
    void aSaveThatFailsIsToldWithTheReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, room);
        QFETCH(QString, reasonEnd);
        const QString path = dir->write("config.ini", content);
        QSettings::Status status = QSettings::NoError;
        {
            const FileSizeLimit full(static_cast<rlim_t>(room));
            status = saveConfigGroup(path, "CPFM", manyValues());
        }
        QCOMPARE(status, QSettings::AccessError);
        QCOMPARE(dir->read("config.ini"), content);
        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest& box = boxes().shown.first().request;
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Конфигурация"));
        QCOMPARE(box.text, QStringLiteral("Ошибка записи файла конфигурации: ") + QDir::toNativeSeparators(path));
        QVERIFY2(box.informativeText.endsWith(reasonEnd), qPrintable(box.informativeText));
    }

    // A file kept aside by a save is named once; the fresh file in its place
    // takes the next save without a word.
    void aFileKeptAsideBySaveIsToldOnce()
    {
        const QString path = dir->write("config.ini", namelessKeyWrittenBackAsAnEscape());
        QCOMPARE(saveConfigGroup(path, "CPFM", {{"FLOW1_IMP", 7}}), QSettings::NoError);
        QCOMPARE(saveConfigGroup(path, "TNVD", {{"SEND_TIMEOUT", 150}}), QSettings::NoError);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.text,
                 QStringLiteral("Файл конфигурации config.ini не читается. Он сохранён как config.ini.unreadable; "
                                "его место занимает новый config.ini с настройками по умолчанию."));
        QCOMPARE(dir->read("config.ini.unreadable"), namelessKeyWrittenBackAsAnEscape());
        QCOMPARE(allValues(path), (QMap<QString, QString>{{"CPFM/FLOW1_IMP", "7"}, {"TNVD/SEND_TIMEOUT", "150"}}));
    }

    // An owner who keeps config.ini elsewhere links it there. A save that
    // has to keep that file's text aside keeps it whole beside the link and
    // writes the fresh text where the link leads: the link stays, and so
    // does the file it leads to. The box says so.
    void aLinkedFileKeptAsideKeepsItsTextAndTheLink()
    {
        const QByteArray content = "[TNVD]\nSEND_TIMEOUT=150\nCHECKBOX_COM_CPFM=ttyUSB0@\n";
        const QString target = dir->write("elsewhere/stand.ini", content);
        const QString path = configLinkedTo(*dir, target);
        QVERIFY(!path.isEmpty());

        QCOMPARE(saveConfigGroup(path, "CPFM", {{"FLOW1_IMP", 7}}), QSettings::NoError);
        QCOMPARE(saveConfigGroup(path, "TNVD", {{"SEND_TIMEOUT", 200}}), QSettings::NoError);

        QCOMPARE(dir->read("config.ini.unreadable"), content);
        QVERIFY(!QFileInfo(dir->filePath("config.ini.unreadable")).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(allValues(target), (QMap<QString, QString>{{"CPFM/FLOW1_IMP", "7"}, {"TNVD/SEND_TIMEOUT", "200"}}));
        QCOMPARE(entries(*dir), (QStringList{"config.ini", "config.ini.unreadable", "elsewhere"}));
        QCOMPARE(QDir(dir->filePath("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList{"stand.ini"});
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.text,
                 QStringLiteral("Файл конфигурации config.ini не читается. Его текст (из ") + QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath())
                     + QStringLiteral(", на который ссылается config.ini) сохранён как config.ini.unreadable; "
                                      "теперь там настройки по умолчанию, и config.ini по-прежнему ссылается туда."));
    }

    // The linked file's text cannot be kept (the disk is full): nothing is
    // written, the link and its file stay as they were, and the box says
    // why the save was not made.
    void aLinkedFileThatCannotBeKeptStaysAsItWas_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a short file") << textOf(1000, "CHECKBOX_COM_CPFM=ttyUSB0@\n");
        QTest::newRow("a file over 16 KB") << textOf(20000, "CHECKBOX_COM_CPFM=ttyUSB0@\n");
    }
    void aLinkedFileThatCannotBeKeptStaysAsItWas()
    {
        QFETCH(QByteArray, content);
        const QString target = dir->write("elsewhere/stand.ini", content);
        const QString path = configLinkedTo(*dir, target);
        QVERIFY(!path.isEmpty());
        QSettings::Status status = QSettings::NoError;
        {
            // Room for the fresh text, not for a copy of the old one.
            const FileSizeLimit full(rlim_t(content.size()) - 10);
            status = saveConfigGroup(path, "CPFM", {{"FLOW1_IMP", 7}});
        }
        QCOMPARE(status, QSettings::AccessError);
        QCOMPARE(dir->read("elsewhere/stand.ini"), content);
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(entries(*dir), (QStringList{"config.ini", "elsewhere"}));
        QCOMPARE(QDir(dir->filePath("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList{"stand.ini"});
        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest& box = boxes().shown.first().request;
        QCOMPARE(box.text, QStringLiteral("Файл конфигурации config.ini не читается, и текст файла ")
                               + QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath())
                               + QStringLiteral(", на который он ссылается, не может быть скопирован в "
                                                "config.ini.unreadable: настройки этого сеанса не будут сохранены."));
        QCOMPARE(box.informativeText, QStringLiteral("File too large"));
    }

    void aFileThatCannotBeWritten()
    {
        // A folder where the file should be.
        QVERIFY(QDir(dir->path()).mkdir("config.ini"));
        const QString path = dir->filePath("config.ini");
        LogCapture log;
        QCOMPARE(saveIniGroup(path, "CPFM", {{"FLOW1_IMP", 1}}), QSettings::AccessError);
        QVERIFY(log.contains("[Warn] " + path + " not written: it cannot be opened"));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!dir->exists("config.ini.unreadable"));
        QVERIFY(iniFileRewritable(path));
    }
};

KORVANE_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
