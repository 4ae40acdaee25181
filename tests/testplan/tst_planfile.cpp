// Custom plan files: reading every kind of line, writing whole or not at
// all, and the names a plan file may carry.

#include "support/filesizelimit.h"
#include "support/testsupport.h"
#include "support/unwritablefolder.h"

#include "planfixtures.h"
#include "testplan/planfile.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace korvanetest;
using namespace planfixtures;

// Needed so that QTest::addColumn and QFETCH can carry TestPlanSteps in data rows.
Q_DECLARE_METATYPE(TestPlanSteps)

class TestPlanFile : public QObject {
    Q_OBJECT
private slots:
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TestPlanSteps>("steps");
        QTest::addColumn<bool>("whole");   // the reader takes every byte

        QTest::newRow("trailing comma") << QByteArray("a,b,c,\n") << TestPlanSteps{{"a", "b", "c"}} << true;
        // A field ends only at a comma. Text after a line's last comma is dropped, and the file
        // then no longer counts as whole.
        QTest::newRow("no trailing comma loses the last field")
            << QByteArray("a,b,c\n") << TestPlanSteps{{"a", "b"}} << false;
        // Without a final line break the last line is still read.
        QTest::newRow("no final line break") << QByteArray("a,b,") << TestPlanSteps{{"a", "b"}} << true;
        QTest::newRow("empty line between steps")
            << QByteArray("a,\n\nb,\n") << TestPlanSteps{{"a"}, {"b"}} << true;
        QTest::newRow("trailing blank line") << QByteArray("a,b,\n\n") << TestPlanSteps{{"a", "b"}} << true;
        // The last comma closes the fourth field, so four fields result, not five.
        QTest::newRow("empty fields") << QByteArray(",,x,,\n") << TestPlanSteps{{"", "", "x", ""}} << true;
        QTest::newRow("zero byte ends the line")
            << QByteArray("a,b,\0junk,more,\nc,\n", 19) << TestPlanSteps{{"a", "b"}, {"c"}} << false;
        QTest::newRow("zero byte first leaves nothing")
            << QByteArray("\0a,b,\nc,\n", 9) << TestPlanSteps{{"c"}} << false;
        QTest::newRow("CRLF") << QByteArray("a,b,\r\nc,\r\n\r\n") << TestPlanSteps{{"a", "b"}, {"c"}} << true;
        QTest::newRow("CRLF without trailing comma")
            << QByteArray("a,b\r\n") << TestPlanSteps{{"a"}} << false;
        // Only "\r\n" is taken as a line end. The lone "\r" remains after the comma as trailing
        // text and is dropped.
        QTest::newRow("a carriage return the line end does not take")
            << QByteArray("a,\r\r\n") << TestPlanSteps{{"a"}} << false;
        QTest::newRow("Cyrillic") << QString::fromUtf8("Насос,этап 1,\n").toUtf8()
                                  << TestPlanSteps{{QString::fromUtf8("Насос"), QString::fromUtf8("этап 1")}} << true;
        // "этап 1" as a spreadsheet on a Russian Windows machine saves it.
        QTest::newRow("Windows-1251")
            << QByteArray("x,\xfd\xf2\xe0\xef 1,\n")
            << TestPlanSteps{{"x", QString(4, QChar(QChar::ReplacementCharacter)) + " 1"}} << false;
        QTest::newRow("only line ends") << QByteArray("\n\r\n\n") << TestPlanSteps{} << true;
        QTest::newRow("empty file") << QByteArray() << TestPlanSteps{} << true;
        // There is no quoting, so the space after the comma stays at the start of " one".
        QTest::newRow("comma inside a name splits it")
            << QByteArray("x,step, one,y,\n") << TestPlanSteps{{"x", "step", " one", "y"}} << true;
    }

    void readsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TestPlanSteps, steps);
        QFETCH(bool, whole);
        // parse, readsWhole and reading from disk must agree. A file that is not whole, or is
        // empty, still reads as a value.
        QCOMPARE(PlanFile::parse(bytes), steps);
        QCOMPARE(PlanFile::readsWhole(bytes), whole);

        TempAppDir dir;
        const QString path = dir.write("plan.csv", bytes);
        const std::optional<TestPlanSteps> read = PlanFile::read(path);
        QVERIFY(read.has_value());
        QCOMPARE(*read, steps);
    }

    // The old bytes of a file the reader does not take whole are copied,
    // whole, into the folder "unreadable" beside it, never over an earlier
    // copy; the file stays. A copy no longer needed goes again.
    void filesNotReadWholeAreKeptAside()
    {
        TempAppDir dir;
        // Not valid UTF-8, so not whole.
        const QByteArray bytes = QByteArray("x,\xfd\xf2\xe0\xef 1,\n");
        const QString path = dir.write("custom_tp/bosch/P.csv", bytes);
        QCOMPARE(PlanFile::keptAsidePath(path), dir.filePath("custom_tp/bosch/unreadable/P.csv"));
        // The plain copy name is taken, so the new copy becomes "P.csv.2" and the earlier copy is
        // left as it was.
        dir.write("custom_tp/bosch/unreadable/P.csv", "earlier");

        const PlanFile::KeptAside aside = PlanFile::keepAsideIfNotWhole(path);
        QVERIFY(aside.needed && aside.kept);
        QCOMPARE(aside.path, dir.filePath("custom_tp/bosch/unreadable/P.csv.2"));
        QCOMPARE(dir.read("custom_tp/bosch/unreadable/P.csv.2"), bytes);
        QCOMPARE(dir.read("custom_tp/bosch/unreadable/P.csv"), QByteArray("earlier"));
        QCOMPARE(dir.read("custom_tp/bosch/P.csv"), bytes);
        // The chooser lists the folder's files: the copies are not among them.
        QCOMPARE(PlanFolder::planFiles(PlanFolder::path(PlanFolder::boschUser)), QStringList{"P.csv"});

        // Only the copy this call made is removed.
        PlanFile::dropKeptAside(aside);
        QVERIFY(!dir.exists("custom_tp/bosch/unreadable/P.csv.2"));
        QVERIFY(dir.exists("custom_tp/bosch/unreadable/P.csv"));

        // A file read whole, or none, needs nothing kept.
        dir.write("custom_tp/delphi_usr/Q.csv", planBytes(editorPlan("Q", 2)));
        QVERIFY(!PlanFile::keepAsideIfNotWhole(dir.filePath("custom_tp/delphi_usr/Q.csv")).needed);
        QVERIFY(!PlanFile::keepAsideIfNotWhole(dir.filePath("custom_tp/delphi_usr/none.csv")).needed);
        QVERIFY(!dir.exists("custom_tp/delphi_usr/unreadable"));
    }

    // The copy's folder cannot be made (a file has its name): nothing is
    // kept, the operator can be told why, and the file stays.
    void aCopyThatCannotBeMadeIsSaid()
    {
        TempAppDir dir;
        // "y" follows no comma and would be lost, so the file is not whole.
        const QByteArray bytes = QByteArray("x,y\n");
        const QString path = dir.write("custom_tp/denso_usr/P.csv", bytes);
        // A file named "unreadable" stands where the copy's folder would be made.
        dir.write("custom_tp/denso_usr/unreadable", "a file");
        const PlanFile::KeptAside aside = PlanFile::keepAsideIfNotWhole(path);
        QVERIFY(aside.needed && !aside.kept && aside.folderNotMade);
        QCOMPARE(dir.read("custom_tp/denso_usr/P.csv"), bytes);
        QCOMPARE(dir.read("custom_tp/denso_usr/unreadable"), QByteArray("a file"));
    }

    void missingFileReadsNothing()
    {
        TempAppDir dir;
        // A missing file gives no value, whereas an empty file gives an empty list.
        QVERIFY(!PlanFile::read(dir.filePath("absent.csv")).has_value());
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("stepCount");
        QTest::newRow("1 step") << 1;
        QTest::newRow("3 steps") << 3;
        QTest::newRow("40 steps") << 40;
    }

    void roundTrip()
    {
        QFETCH(int, stepCount);
        TempAppDir dir;
        TestPlanSteps plan = editorPlan(QString::fromUtf8("Насос-7"), stepCount);
        plan[0][PlanField::stepName] = QString::fromUtf8("проверка давления");

        const QString folder = PlanFolder::path(PlanFolder::delphiUser);
        // PlanFolder::path ends with a separator, so the file name can be appended directly. The
        // file is named after the plan name with ".csv".
        QCOMPARE(PlanFile::write(folder, plan), PlanFile::WriteResult::Written);

        const QByteArray bytes = dir.read(QString::fromUtf8("custom_tp/delphi_usr/Насос-7.csv"));
        const QList<QByteArray> lines = bytes.split('\n');
        // Each line ends with "\n", so splitting yields one more part than there are steps, and
        // that last part is empty.
        QCOMPARE(lines.size(), stepCount + 1);   // each line ends with a line break
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < stepCount; ++i) {
            // Every field is followed by a comma, so a line holds exactly editorFieldCount commas.
            QCOMPARE(lines.at(i).count(','), PlanField::editorFieldCount);
            QVERIFY(lines.at(i).endsWith(','));
        }

        const std::optional<TestPlanSteps> read
            = PlanFile::read(folder + QString::fromUtf8("Насос-7.csv"));
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), stepCount);
        for (const TestPlanStep& step : *read)
            QCOMPARE(step.size(), PlanField::editorFieldCount);
        QCOMPARE(*read, plan);
        QCOMPARE(read->at(0).at(PlanField::lp1Input), QString());   // empty positions stay empty
    }

    void shortFirstStepIsNotWritten()
    {
        TempAppDir dir;
        const QString folder = PlanFolder::path(PlanFolder::boschUser);
        TestPlanSteps plan = editorPlan(QStringLiteral("Short"), 2);
        // Written plans are checked by their first step only.
        plan[0].removeLast();   // 119 fields
        QCOMPARE(PlanFile::write(folder, plan), PlanFile::WriteResult::PlanDoesNotCount);
        QVERIFY(!dir.exists("custom_tp/bosch/Short.csv"));
        // An empty plan does not count either.
        QCOMPARE(PlanFile::write(folder, TestPlanSteps{}), PlanFile::WriteResult::PlanDoesNotCount);

        // A complete first step counts, whatever the later steps hold.
        plan = editorPlan(QStringLiteral("Short"), 2);
        // The later step has three fields, and it is written and read back unchanged.
        plan[1] = TestPlanStep{"only", "three", "fields"};
        QCOMPARE(PlanFile::write(folder, plan), PlanFile::WriteResult::Written);
        QCOMPARE(PlanFile::read(folder + "Short.csv")->at(1), plan.at(1));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "Pump1" << true;
        QTest::newRow("Cyrillic and blanks") << QString::fromUtf8("Насос 1 (правый)") << true;
        QTest::newRow("dot inside") << "CP1.2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("colon") << "C:pump" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot dot inside") << "x..y" << false;
        QTest::newRow("comma") << "CP3,2" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        // fromLatin1 with an explicit length keeps the zero character inside the name.
        QTest::newRow("zero character") << QString::fromLatin1("a\0b", 3) << false;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(PlanFile::isUsableName(name), usable);

        TempAppDir dir;
        const QString folder = PlanFolder::path(PlanFolder::boschUser);
        // isUsableName and write agree. An unusable name creates nothing, not even the custom_tp
        // folder.
        const PlanFile::WriteResult result = PlanFile::write(folder, editorPlan(name, 1));
        QCOMPARE(result == PlanFile::WriteResult::Written, usable);
        if (!usable) {
            QCOMPARE(result, PlanFile::WriteResult::UnusableName);
            // Nothing anywhere under the application folder.
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
        }
    }

    // A separator in a field would split it on reading and shift every later
    // field of its step: such a plan is never written.
    void fieldsWithSeparatorsAreNotWritten_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("comma in a step name") << int(PlanField::stepName) << "zme, takt";
        QTest::newRow("line feed in a step name") << int(PlanField::stepName) << "zero\nflow";
        QTest::newRow("carriage return in a step name") << int(PlanField::stepName) << "zero\rflow";
        // 84 is a raw field index. Any field is checked, not only the step name.
        QTest::newRow("comma in a field the editor keeps") << 84 << "1,5";
        // Reading ends the line at a zero byte: the step would lose the rest.
        QTest::newRow("zero character in a step name") << int(PlanField::stepName) << QString::fromLatin1("zero\0flow", 9);
    }

    void fieldsWithSeparatorsAreNotWritten()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        TempAppDir dir;
        const QByteArray old = planBytes(editorPlan("P", 1));
        dir.write("custom_tp/bosch/P.csv", old);
        TestPlanSteps plan = editorPlan("P", 3);
        plan[1][field] = text;
        // unwritableStep gives the index of the first step that cannot be written, here 1, and -1
        // when there is none.
        QCOMPARE(PlanFile::unwritableStep(plan), 1);
        QCOMPARE(PlanFile::write(PlanFolder::path(PlanFolder::boschUser), plan),
                 PlanFile::WriteResult::FieldHoldsSeparator);
        // The old file keeps its bytes exactly.
        QCOMPARE(dir.read("custom_tp/bosch/P.csv"), old);
        QCOMPARE(PlanFile::unwritableStep(editorPlan("P", 3)), -1);
    }

    void missingFolderIsMade()
    {
        TempAppDir dir;
        QVERIFY(!dir.exists("custom_tp"));
        // Both custom_tp and the brand folder are made on the first write.
        QCOMPARE(PlanFile::write(PlanFolder::path(PlanFolder::densoUser), editorPlan("P", 1)),
                 PlanFile::WriteResult::Written);
        QVERIFY(dir.exists("custom_tp/denso_usr/P.csv"));
    }

    void failedWriteKeepsTheOldFile()
    {
        TempAppDir dir;
        const QByteArray old = "old plan,\n";
        dir.write("custom_tp/bosch/P.csv", old);
        const QString folder = PlanFolder::path(PlanFolder::boschUser);
        {
            FileSizeLimit limit(64);   // a plan of 120 fields is longer
            QCOMPARE(PlanFile::write(folder, editorPlan("P", 2)), PlanFile::WriteResult::WriteFailed);
        }
        QCOMPARE(dir.read("custom_tp/bosch/P.csv"), old);
        // Only P.csv remains in the folder, so a failed write leaves no other file behind.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"P.csv"});
    }

    void unwritablePlacesFail()
    {
        TempAppDir dir;
        // The folder's place holds a file.
        dir.write("custom_tp/siemens_usr", "not a folder");
        // Each case below gives its own result, so the operator can be told which place failed.
        QCOMPARE(PlanFile::write(PlanFolder::path(PlanFolder::siemensUser), editorPlan("P", 1)),
                 PlanFile::WriteResult::FolderNotMade);
        // The plan's file name is taken by a folder.
        QDir().mkpath(dir.filePath("custom_tp/bosch/P.csv"));
        QCOMPARE(PlanFile::write(PlanFolder::path(PlanFolder::boschUser), editorPlan("P", 1)),
                 PlanFile::WriteResult::NameTakenByFolder);
        QVERIFY(QFileInfo(dir.filePath("custom_tp/bosch/P.csv")).isDir());
        // No file can be made in the folder.
        const UnwritableFolder readOnly(dir.filePath("custom_tp/denso_usr"));
        QCOMPARE(PlanFile::write(PlanFolder::path(PlanFolder::densoUser), editorPlan("P", 1)),
                 PlanFile::WriteResult::FolderNotWritable);
        QVERIFY(!dir.exists("custom_tp/denso_usr/P.csv"));
    }

    // A plan's file name must fit the file system's limit on names (255
    // bytes on the usual Linux file systems); the name counts in UTF-8, with
    // ".csv". The folder may be still to be made.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("fits");
        const QString cyrillic = QString::fromUtf8("ж");
        // 251 characters plus ".csv" make 255 bytes, while 252 make 256.
        QTest::newRow("251 ASCII: 255 bytes") << QString(251, 'x') << true << true;
        QTest::newRow("252 ASCII: 256 bytes") << QString(252, 'x') << true << false;
        QTest::newRow("300 ASCII") << QString(300, 'x') << true << false;
        // "ж" takes 2 bytes in UTF-8: 125 of them plus ".csv" make 254 bytes, and 126 make 256.
        QTest::newRow("125 Cyrillic: 254 bytes") << cyrillic.repeated(125) << true << true;
        QTest::newRow("126 Cyrillic: 256 bytes") << cyrillic.repeated(126) << true << false;
        QTest::newRow("130 Cyrillic") << cyrillic.repeated(130) << true << false;
        // The limit is decided even when the folder does not exist yet.
        QTest::newRow("251 ASCII, folder to be made") << QString(251, 'x') << false << true;
        QTest::newRow("300 ASCII, folder to be made") << QString(300, 'x') << false << false;
    }

    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, folderExists);
        QFETCH(bool, fits);
        TempAppDir dir;
        // pathconf reports the name limit of the file system that holds the temporary folder. The
        // expected results assume a limit of 255.
        if (pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX) != 255)
            QSKIP("the temporary folder's file system has another limit on names");
        const QString folder = PlanFolder::path(PlanFolder::boschUser);
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));
        QCOMPARE(PlanFile::fitsFolder(name, folder), fits);
        QCOMPARE(PlanFile::isUsableName(name, folder), fits);
        const TestPlanSteps plan = editorPlan(name, 2);
        const PlanFile::WriteResult result = PlanFile::write(folder, plan);
        if (fits) {
            QCOMPARE(result, PlanFile::WriteResult::Written);
            QCOMPARE(PlanFile::read(folder + name + ".csv").value(), plan);
        } else {
            QCOMPARE(result, PlanFile::WriteResult::UnusableName);
            // Nothing is written. When the folder was never made, entryList is also empty.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }
    }
};

KORVANE_TEST_MAIN(TestPlanFile)
#include "tst_planfile.moc"
