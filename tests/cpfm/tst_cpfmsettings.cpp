// The flow meter's calibration dialog: how words read from "cpfm.ini" and
// "./config.ini" fall back, the record's round trip through "./config.ini",
// what each spin box and the "default" button change, the form and its texts
// in three languages.

#include "cpfmfixtures.h"
#include "support/testsupport.h"

#include "cpfm/cpfmsettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QScopeGuard>
#include <QSpinBox>

using namespace korvanetest;
using namespace cpfmtest;

namespace {

// The INI keys of the 13 calibration words, in record order: four for each of three meters, then
// the switch-over value. Index i here, kSpinBoxes[i], record()[i] and spinBox(i) all name the same
// word.
const char* const kKeys[13] = {"FLOW1_IMP",  "FLOW1_IMP2",  "FLOW1_IMP3", "FLOW1_IMP4", "FLOW2_IMP",
                               "FLOW2_IMP2", "FLOW2_IMP3",  "FLOW2_IMP4", "FLOW3_IMP",  "FLOW3_IMP2",
                               "FLOW3_IMP3", "FLOW3_IMP4",  "FLOW1_SWITCH"};
// The object names of the spin boxes, in the same order as kKeys; indices 8 to 11, the FLOW3
// words, are the boxes named fl1_config2_out.
const char* const kSpinBoxes[13] = {"fl1_config1_out",   "fl1_config1_out_2", "fl1_config1_out_3", "fl1_config1_out_4",
                                    "fl2_config1_out",   "fl2_config1_out_2", "fl2_config1_out_3", "fl2_config1_out_4",
                                    "fl1_config2_out",   "fl1_config2_out_2", "fl1_config2_out_3", "fl1_config2_out_4",
                                    "fl1_switch_out"};

// In range for every word, and none equal to a default.
CPFmCalibration distinct()
{
    CPFmCalibration words{};
    for (int i = 0; i < 13; ++i)
        words[size_t(i)] = uint16_t(1001 + 111 * i);
    return words;
}

// Reads what the boxes display, which can differ from record() when a word lies outside its box's
// range.
CPFmCalibration shownBy(const CPFmSettings& dialog)
{
    CPFmCalibration words{};
    for (int i = 0; i < 13; ++i)
        words[size_t(i)] = uint16_t(dialog.spinBox(i)->value());
    return words;
}

// Writes straight into the array behind settingsRecord(), past the boxes and the edited flags. The
// tests follow it with loadSettings(QString()) so the boxes show the words without any file being
// read.
void putRecord(CPFmSettings& dialog, const CPFmCalibration& words)
{
    std::copy(words.begin(), words.end(), dialog.settingsRecord());
}

// What the operator does: a value typed, then Enter or the focus leaving.
void edit(CPFmSettings& dialog, int index, int value)
{
    dialog.spinBox(index)->setValue(value);
    emit dialog.spinBox(index)->editingFinished();
}

void pressDefault(CPFmSettings& dialog)
{
    // click() emits clicked() as a mouse press would, even with no window shown.
    dialog.findChild<QPushButton*>("pushButton_default")->click();
}

// Each caption's three texts are indexed by language code 0, 1 and 2; setLanguage is expected to
// set these labels and no others.
const Caption kCaptions[] = {
    {"label_7", {"FlowMeter 1", "расходомер 1", "Flussometro 1"}},
    {"label_2", {"litr", "литры", "Litri"}},
    {"label", {"value", "значение", "Valore"}},
    {"label_9", {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
                 "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_12", {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
                  "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_15", {"FlowMeter 2", "расходомер 2", "Flussometro 2"}},
    {"label_3", {"litr", "литры", "Litri"}},
    {"label_4", {"value", "значение", "Valore"}},
    {"label_10", {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
                  "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_11", {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
                  "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_8", {"FlowMeter 3", "расходомер 3", "Flussometro 3"}},
    {"label_17", {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
                  "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_19", {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
                  "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_18", {"Switch\n flowmeter value.\nsw [ml/s]", "Значение\nпереключения\nдатчиков потока.\nsw [мл/c]",
                  "Cambio valore\n misuratore di flusso\nsw [ml/s]"}},
};

// Every text of the dialog, by object name, with the window title.
QMap<QString, QString> allTexts(const CPFmSettings& dialog)
{
    // The window title joins the texts under the key #title, so a language change that touched the
    // title would show up.
    QMap<QString, QString> texts = windowTexts(dialog);
    texts.insert(QStringLiteral("#title"), dialog.windowTitle());
    return texts;
}

} // namespace

// Every test gets a fresh temporary application folder through init and drops it in cleanup. The
// tests read the dialog's "./config.ini" and "cpfm.ini" back through dir->filePath, so those paths
// resolve to this folder.
class TestCPFmSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;

    // The QSettings object writes its file when it goes out of scope, so the file is complete
    // before the dialog under test opens it. Keys go under CPFM unless another group is named.
    void writeIni(const QString& name, const QMap<QString, QString>& keys, const QString& group = "CPFM")
    {
        QSettings ini(dir->filePath(name), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup(group);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
    }

private slots:
    void init()
    {
        dir = std::make_unique<TempAppDir>();
        // Clears the list of message boxes asked for, so each test sees only its own.
        boxes().clear();
    }
    void cleanup() { dir.reset(); }

    // ---- the form ---------------------------------------------------------

    void theFormHoldsEveryObject()
    {
        CPFmSettings dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("CPFmSettings"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("FlowMeter"));
        QCOMPARE(dialog.size(), QSize(657, 475));
        for (const char* frame : {"frame", "frame_2", "frame_3"})
            QVERIFY2(dialog.findChild<QFrame*>(frame), frame);
        for (const char* heading : {"label_flow1", "label_flow2"}) {
            auto* label = dialog.findChild<QLabel*>(heading);
            QVERIFY2(label, heading);
            QCOMPARE(label->textFormat(), Qt::RichText);
            QCOMPARE(label->font().family(), QStringLiteral("Verdana"));
        }
        QCOMPARE(dialog.findChild<QPushButton*>("pushButton_default")->text(), QStringLiteral("default"));
        // Each meter's widgets sit in its own frame.
        const QMap<QString, QStringList> frames{
            {"frame", {"label_7", "label_2", "label", "label_9", "label_12", "fl1_config1_out", "fl1_config1_out_4"}},
            {"frame_3", {"label_15", "label_3", "label_4", "label_10", "label_11", "fl2_config1_out", "fl2_config1_out_4"}},
            {"frame_2", {"label_8", "label_17", "label_19", "fl1_config2_out", "fl1_config2_out_4"}},
        };
        // Each name is searched from its frame, not from the dialog, so a widget placed outside
        // its meter's frame fails.
        for (auto it = frames.begin(); it != frames.end(); ++it) {
            auto* frame = dialog.findChild<QFrame*>(it.key());
            for (const QString& name : it.value())
                QVERIFY2(frame->findChild<QWidget*>(name), qPrintable(it.key() + " lacks " + name));
        }
        QVERIFY(dialog.findChild<QLabel*>("label_18")->wordWrap());
    }

    void spinBoxes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("formValue");
        for (int i = 0; i < 13; ++i) {
            // Point-1 words (index % 4 of 0 or 1) may go down to 0, point-2 words (2 or 3) to 1,
            // and the switch-over box to 2: index 6 gives 1, index 5 gives 0.
            const int minimum = i == 12 ? 2 : (i % 4 >= 2 ? 1 : 0);
            // The form's own values, 500 for each point and 1000 for the switch-over, match the
            // factory values the fallBack rows expect.
            QTest::newRow(kSpinBoxes[i]) << i << minimum << (i == 12 ? 1000 : 500);
        }
    }
    void spinBoxes()
    {
        QFETCH(int, index);
        QFETCH(int, minimum);
        QFETCH(int, formValue);
        CPFmSettings dialog;
        QSpinBox* box = dialog.findChild<QSpinBox*>(kSpinBoxes[index]);
        QVERIFY(box);
        QCOMPARE(dialog.spinBox(index), box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), 64000);
        QCOMPARE(box->value(), formValue);
        QCOMPARE(box->font().pointSize(), 10);
    }

    void theFormsOwnTextsAreRussian()
    {
        // Before any setLanguage the labels show the form's own single-line Russian, which differs
        // from the Russian column of kCaptions.
        CPFmSettings dialog;
        const QMap<QString, QString> texts = allTexts(dialog);
        QCOMPARE(texts.value("label_7"), QStringLiteral("Расходомер 1"));
        QCOMPARE(texts.value("label_15"), QStringLiteral("Расходомер 2"));
        QCOMPARE(texts.value("label_8"), QStringLiteral("Расходомер 3"));
        QCOMPARE(texts.value("label_2"), QStringLiteral("Литры"));
        QCOMPARE(texts.value("label"), QStringLiteral("value"));
        QCOMPARE(texts.value("label_9"), QStringLiteral("Конфиг. датчика потока. Точка 1 [имп/л]:"));
        QCOMPARE(texts.value("label_11"), QStringLiteral("Конфиг. датчика потока.точка 2 [имп/л]:"));
        QCOMPARE(texts.value("label_17"), QStringLiteral("Конфиг. датчика потока.№2 точка 1  [мп/л] :"));
        QCOMPARE(texts.value("label_19"), QStringLiteral("Конфиг. датчика потока.№2 точка 2 [имп/л]:"));
        QCOMPARE(texts.value("label_18"), QStringLiteral("Значение переключения датчиков потока. sw [мл/c]"));
    }

    void setLanguage_data() { addLanguageRows(); }
    void setLanguage()
    {
        QFETCH(int, language);
        CPFmSettings dialog;
        QMap<QString, QString> expected = allTexts(dialog);
        // The expected texts are those of the untouched dialog with only the caption labels
        // replaced.
        for (const Caption& c : kCaptions)
            expected.insert(c.object, QString::fromUtf8(c.texts[language]));

        dialog.setLanguage(language);

        // The listed captions change; the title, headings and button do not.
        QCOMPARE(allTexts(dialog), expected);

        const QMap<QString, QString> before = allTexts(dialog);
        // Codes outside 0 to 2 leave every text as the last valid call set it.
        for (int code : {3, -1, 5})
            dialog.setLanguage(code);
        QCOMPARE(allTexts(dialog), before);
    }

    // ---- the record and the INI files ------------------------------------------

    void theRecordStartsAtTheDefaults()
    {
        CPFmSettings dialog;
        // saveSettings must write every word: a reader preloaded with distinct() gets all the
        // factory values back, so none was skipped.
        QCOMPARE(dialog.record(), factoryCalibration());
        QVERIFY(dialog.saveSettings("./config.ini"));
        CPFmSettings reader;
        putRecord(reader, distinct());
        reader.loadSettings("./config.ini");
        QCOMPARE(reader.record(), factoryCalibration());
    }

    void fallBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");   // "<missing>": the key is absent
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("shown");        // what its spin box shows

        // A value that is not a number, or is negative, reads as 0. A 0 is kept for point-1 words
        // but replaced by the default for point-2 words and the switch-over. A switch-over of 1 is
        // kept although its box shows 2. Anything above 64000, judged on the whole number before
        // any cut to 16 or 32 bits, takes the default.
        QTest::newRow("point 1 may be 0") << "FLOW1_IMP" << "0" << 0 << 0;
        QTest::newRow("point 1 value may be 0") << "FLOW3_IMP2" << "0" << 0 << 0;
        QTest::newRow("point 2 may not be 0") << "FLOW1_IMP3" << "0" << 500 << 500;
        QTest::newRow("point 2 takes 1") << "FLOW2_IMP4" << "1" << 1 << 1;
        QTest::newRow("switch 0") << "FLOW1_SWITCH" << "0" << 1000 << 1000;
        QTest::newRow("switch 1 stays, shown as 2") << "FLOW1_SWITCH" << "1" << 1 << 2;
        QTest::newRow("switch 2") << "FLOW1_SWITCH" << "2" << 2 << 2;
        QTest::newRow("64001") << "FLOW2_IMP4" << "64001" << 500 << 500;
        QTest::newRow("64000") << "FLOW2_IMP4" << "64000" << 64000 << 64000;
        QTest::newRow("65535") << "FLOW1_IMP" << "65535" << 500 << 500;
        // Above 64000 the default, before anything is cut to 16 bits.
        QTest::newRow("70000, not its low 16 bits 4464") << "FLOW1_IMP" << "70000" << 500 << 500;
        QTest::newRow("70000 switch") << "FLOW1_SWITCH" << "70000" << 1000 << 1000;
        QTest::newRow("65536 point 1, not 0") << "FLOW3_IMP2" << "65536" << 500 << 500;
        QTest::newRow("65536 point 2") << "FLOW3_IMP3" << "65536" << 500 << 500;
        QTest::newRow("65537 point 1, not 1") << "FLOW2_IMP" << "65537" << 500 << 500;
        QTest::newRow("4294967797, not 501 in 32 bits") << "FLOW1_IMP2" << "4294967797" << 500 << 500;
        QTest::newRow("beyond 64 bits, not 0") << "FLOW3_IMP" << "99999999999999999999" << 500 << 500;
        QTest::newRow("negative point 1, 0") << "FLOW2_IMP" << "-1" << 0 << 0;
        QTest::newRow("negative point 2, 0") << "FLOW2_IMP3" << "-1" << 500 << 500;
        QTest::newRow("not a number, 0") << "FLOW2_IMP2" << "12ab" << 0 << 0;
        QTest::newRow("not a number switch") << "FLOW1_SWITCH" << "12ab" << 1000 << 1000;
        // Blanks around the digits are ignored, so " 12 " reads as 12.
        QTest::newRow("blanks around") << "FLOW3_IMP4" << " 12 " << 12 << 12;
        QTest::newRow("empty") << "FLOW3_IMP3" << "" << 500 << 500;
        // A missing key takes the default: 500 for a point, 1000 for the switch-over.
        QTest::newRow("missing") << "FLOW3_IMP4" << "<missing>" << 500 << 500;
        QTest::newRow("missing switch") << "FLOW1_SWITCH" << "<missing>" << 1000 << 1000;
        QTest::newRow("in range") << "FLOW2_IMP3" << "12345" << 12345 << 12345;
    }
    // The same reading for "./config.ini" at start-up and for "cpfm.ini"
    // behind the "default" button.
    void fallBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QFETCH(int, shown);
        int index = -1;
        // The row's key must be one of kKeys; its index locates the word in the record.
        for (int i = 0; i < 13; ++i)
            if (key == kKeys[i])
                index = i;
        QVERIFY(index >= 0);
        // Another word in range beside it, to see the file was read.
        QMap<QString, QString> keys{{kKeys[(index + 1) % 13], "777"}};
        if (stored != "<missing>")
            keys.insert(key, stored);
        writeIni("config.ini", keys);
        writeIni("cpfm.ini", keys);
        // Every other word falls back to its factory value, since neither file holds it.
        CPFmCalibration expectedRecord = factoryCalibration();
        expectedRecord[size_t(index)] = uint16_t(expected);
        expectedRecord[size_t((index + 1) % 13)] = 777;
        // Only a stored switch-over of 1 is shown differently from how it is kept.
        CPFmCalibration expectedShown = expectedRecord;
        expectedShown[size_t(index)] = uint16_t(shown);

        // On the start-up path, the record and the boxes come from ./config.ini.
        CPFmSettings atStart;
        atStart.loadSettings("./config.ini");
        QCOMPARE(atStart.record(), expectedRecord);
        QCOMPARE(shownBy(atStart), expectedShown);

        CPFmSettings byDefault;
        // None of the preloaded distinct words may survive: pressing default takes every word from
        // cpfm.ini, and factory values for the words it lacks.
        putRecord(byDefault, distinct());
        byDefault.loadSettings(QString());
        pressDefault(byDefault);
        QCOMPARE(byDefault.record(), expectedRecord);
        QCOMPARE(shownBy(byDefault), expectedShown);
        // A readable file raises no message box.
        QVERIFY(boxes().shown.isEmpty());
    }

    void noGroupGivesTheDefaults()
    {
        // The words sit under TNVD, not CPFM, so the dialog finds none. Every word, preloaded or
        // not, goes back to its factory value.
        writeIni("config.ini", {{"FLOW1_IMP", "7"}}, "TNVD");
        CPFmSettings dialog;
        putRecord(dialog, distinct());
        dialog.loadSettings("./config.ini");
        QCOMPARE(dialog.record(), factoryCalibration());
        QCOMPARE(shownBy(dialog), factoryCalibration());

        // No file at all: the same.
        putRecord(dialog, distinct());
        // Loading a path where no file exists neither keeps the old words nor creates the file.
        dialog.loadSettings("./none.ini");
        QCOMPARE(dialog.record(), factoryCalibration());
        QVERIFY(!dir->exists("none.ini"));
    }

    void saveAndLoadRoundTrip()
    {
        // A key of another group, written first, must survive the save.
        writeIni("config.ini", {{"LANGUAGE_SET", "2"}}, "SETTING_FOR_ALL");
        CPFmSettings dialog;
        // Each word goes in the way the operator would give it, through its box and
        // editingFinished.
        for (int i = 0; i < 13; ++i)
            edit(dialog, i, distinct()[size_t(i)]);
        QCOMPARE(dialog.record(), distinct());

        QVERIFY(dialog.saveSettings("./config.ini"));

        QSettings ini(dir->filePath("config.ini"), QSettings::IniFormat);
        // Saving rewrites the CPFM group and leaves SETTING_FOR_ALL as it was.
        QCOMPARE(ini.value("SETTING_FOR_ALL/LANGUAGE_SET").toString(), QStringLiteral("2"));
        ini.beginGroup("CPFM");
        // Exactly the 13 words, nothing more, are stored under CPFM.
        QCOMPARE(ini.childKeys().size(), 13);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(ini.value(kKeys[i]).toString(), QString::number(distinct()[size_t(i)]));
        ini.endGroup();

        CPFmSettings reader;
        reader.loadSettings("./config.ini");
        QCOMPARE(reader.record(), distinct());
        QCOMPARE(shownBy(reader), distinct());
    }

    void aFailedWriteIsReported()
    {
        // A folder where the file should be: nothing can be written there.
        QVERIFY(QDir(dir->path()).mkdir("config.ini"));
        CPFmSettings dialog;
        LogCapture log;
        // The failure comes back as false and as a warning naming the full path and QSettings'
        // AccessError status.
        QVERIFY(!dialog.saveSettings("./config.ini"));
        QVERIFY2(log.contains("CpFMSettings [Warn] " + dir->filePath("config.ini") + " not written: AccessError"),
                 qPrintable(log.lines().join('\n')));
    }

    // A file QSettings cannot read: its words count as missing; the save
    // keeps it aside whole, says so, and writes the record into a fresh
    // file; the default button takes nothing from it and says it cannot
    // read it.
    void anUnreadableFileIsKeptAsideAndTold()
    {
        // FLOW1_IMP=7 sits in a readable group, yet once QSettings rejects the file, the whole
        // file reads as missing and the record is all factory values.
        const QByteArray file = "[CPFM]\nFLOW1_IMP=7\n[TNVD]\n" + unreadableIniLine();
        dir->write("config.ini", file);
        dir->write("cpfm.ini", file);
        CPFmSettings dialog;
        putRecord(dialog, distinct());
        dialog.loadSettings("./config.ini");
        QCOMPARE(dialog.record(), factoryCalibration());

        // distinct() is put back and shown without reading a file, so the save has these words to
        // write.
        putRecord(dialog, distinct());
        dialog.loadSettings(QString());
        QVERIFY(dialog.saveSettings("./config.ini"));
        // The unreadable file is moved aside byte for byte before the fresh file is written, and
        // the new file reads back in full.
        QCOMPARE(dir->read("config.ini.unreadable"), file);
        CPFmSettings reader;
        reader.loadSettings("./config.ini");
        QCOMPARE(reader.record(), distinct());

        pressDefault(dialog);
        // With cpfm.ini unreadable, the default button changes no word and flags none.
        QCOMPARE(dialog.record(), distinct());
        QVERIFY(dialog.editedWords().none());
        // Two boxes are asked for: first the save's notice naming the kept copy, then the default
        // button's read error.
        QCOMPARE(boxes().shown.size(), 2);
        QVERIFY(boxes().shown.front().request.text.contains(QStringLiteral("config.ini.unreadable")));
        const MessageRequest& box = boxes().shown.back().request;
        QCOMPARE(box.title, QStringLiteral("Конфигурация"));
        QCOMPARE(box.text, QStringLiteral("Ошибка чтения файла конфигурации: cpfm.ini"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The default button leaves the unreadable cpfm.ini untouched.
        QCOMPARE(dir->read("cpfm.ini"), file);
    }

    void anEmptyPathReadsNoFile()
    {
        writeIni("config.ini", {{"FLOW1_IMP", "9"}});
        // Not even a file in the current folder.
        const QString before = QDir::currentPath();
        // With the current folder set to the test folder, a load that fell back to config.ini in
        // the current folder would be caught. The folder is restored before any QCOMPARE can
        // return early.
        QDir::setCurrent(dir->path());
        CPFmSettings dialog;
        putRecord(dialog, distinct());
        dialog.loadSettings(QString());
        QDir::setCurrent(before);
        QCOMPARE(dialog.record(), distinct());
        QCOMPARE(shownBy(dialog), distinct());
    }

    // A word its box cannot show stays in the record as the meter reported
    // it, shown at the nearest end of the box's range, until the operator
    // changes that box: typing even the value it shows sets that value.
    void theRecordKeepsWhatTheBoxesCannotShow()
    {
        CPFmSettings dialog;
        CPFmCalibration words = distinct();
        words[0] = 65535;   // above every box
        words[2] = 0;       // below point 2's box
        words[12] = 1;      // below the switch-over box
        putRecord(dialog, words);
        dialog.loadSettings(QString());

        // Each out-of-range word is shown at its box's nearest end: 65535 as 64000, 0 as 1 and 1
        // as 2, while record() keeps the stored values.
        CPFmCalibration shown = words;
        shown[0] = 64000;
        shown[2] = 1;
        shown[12] = 2;
        QCOMPARE(dialog.record(), words);
        QCOMPARE(shownBy(dialog), shown);
        QVERIFY(dialog.editedWords().none());

        // The end of editing that the focus leaving an unchanged box
        // reports is no edit.
        QSpinBox* box = dialog.spinBox(12);
        // Box 12 shows 2 while the word is 1; finishing here must not copy the shown 2 into the
        // record.
        emit box->editingFinished();
        QCOMPARE(dialog.record(), words);
        QVERIFY(dialog.editedWords().none());

        // Key events need a shown, exposed window; the scope guard rejects the dialog on every
        // exit, a failed QCOMPARE included.
        dialog.show();
        const auto closeAtEnd = qScopeGuard([&dialog] { dialog.reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        box->selectAll();
        // The typed 2 equals what the box already showed, yet it counts as the operator's change:
        // word 12 becomes 2 and is the only word flagged.
        QTest::keyClicks(box, QStringLiteral("2"));
        QTest::keyClick(box, Qt::Key_Return);
        CPFmCalibration expected = words;
        expected[12] = 2;
        QCOMPARE(dialog.record(), expected);
        QCOMPARE(dialog.editedWords().count(), size_t(1));
        QVERIFY(dialog.editedWords().test(12));
    }

    void eachSpinBoxWritesItsOwnWord_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 13; ++i)
            QTest::newRow(kSpinBoxes[i]) << i;
    }
    void eachSpinBoxWritesItsOwnWord()
    {
        QFETCH(int, index);
        CPFmSettings dialog;
        dialog.loadSettings(QString());

        // Typed, but not finished: the record does not see it yet.
        dialog.spinBox(index)->setValue(4321);
        QCOMPARE(dialog.record(), factoryCalibration());

        emit dialog.spinBox(index)->editingFinished();
        CPFmCalibration expected = factoryCalibration();
        expected[size_t(index)] = 4321;
        QCOMPARE(dialog.record(), expected);
        // Only the finished box's word is flagged for the meter.
        QCOMPARE(dialog.editedWords().count(), size_t(1));
        QVERIFY(dialog.editedWords().test(size_t(index)));

        // A new load starts unedited again.
        dialog.loadSettings(QString());
        QVERIFY(dialog.editedWords().none());
    }

    void anUnknownSenderChangesNothing()
    {
        CPFmSettings dialog;
        LogCapture log;
        // Called directly, the slot has no sender. It logs the warning once and leaves the record
        // and the flags alone.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "outputChanged"));
        QCOMPARE(log.count("CpFMSettings [Warn] Unknown sender"), 1);
        QCOMPARE(dialog.record(), factoryCalibration());
        QVERIFY(dialog.editedWords().none());
    }

    // ---- the "default" button ------------------------------------------------------

    void defaultWithoutTheFileKeepsTheRecord_data()
    {
        QTest::addColumn<int>("language");
        // Languages 0 and 2 are both tried, and the box text below is Russian whichever one is
        // set.
        QTest::newRow("English") << 0;
        QTest::newRow("Italian") << 2;
    }
    void defaultWithoutTheFileKeepsTheRecord()
    {
        QFETCH(int, language);
        CPFmSettings dialog;
        dialog.setLanguage(language);
        putRecord(dialog, distinct());
        dialog.loadSettings(QString());
        LogCapture log;

        pressDefault(dialog);

        // The log reports cpfm.ini opened even though the file does not exist.
        QVERIFY(log.contains("cpfm.ini opened"));
        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest& box = boxes().shown.front().request;
        // The box is asked for with no parent, as an Information box with only an Ok button.
        QVERIFY(boxes().shown.front().parent == nullptr);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Конфигурация"));
        QCOMPARE(box.text, QStringLiteral("Не найден файл конфигурации: cpfm.ini"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The meter's words stay where they were.
        QCOMPARE(dialog.record(), distinct());
        QCOMPARE(shownBy(dialog), distinct());
        QVERIFY(dialog.editedWords().none());
        // Looking for cpfm.ini must not create it.
        QVERIFY(!dir->exists("cpfm.ini"));
    }

    // Return in a box finishes the edit there and nothing more: the dialog's
    // only push button, "default", must not take the key and replace every
    // word (and with them the meter's calibration) by the file's.
    void returnInABoxOnlyFinishesTheEdit_data()
    {
        QTest::addColumn<bool>("factoryFile");
        QTest::newRow("factory file there") << true;
        QTest::newRow("no factory file") << false;
    }
    void returnInABoxOnlyFinishesTheEdit()
    {
        QFETCH(bool, factoryFile);
        // With the file there, a Return taken by the button would put 42 and 43 in words 1 and 5
        // and factory values elsewhere. Without the file, it would raise the not-found box.
        if (factoryFile)
            writeIni("cpfm.ini", {{kKeys[1], "42"}, {kKeys[5], "43"}});
        CPFmSettings dialog;
        putRecord(dialog, distinct());
        dialog.loadSettings(QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSpinBox* box = dialog.spinBox(0);
        box->setFocus();
        box->selectAll();
        // 150 replaces the selected text of box 0 before Return is pressed.
        QTest::keyClicks(box, QStringLiteral("150"));
        QTest::keyClick(box, Qt::Key_Return);

        // No box was asked for, so the default button did not run in either case.
        QVERIFY(boxes().shown.isEmpty());
        CPFmCalibration expected = distinct();
        expected[0] = 150;
        QCOMPARE(dialog.record(), expected);
        QCOMPARE(shownBy(dialog), expected);
        // Return did not accept or close the dialog either.
        QVERIFY(dialog.isVisible());
        dialog.reject();
    }

    void defaultTakesTheFactoryValues()
    {
        QMap<QString, QString> keys;
        for (int i = 0; i < 13; ++i)
            keys.insert(kKeys[i], QString::number(distinct()[size_t(i)]));
        writeIni("cpfm.ini", keys);
        CPFmSettings dialog;
        dialog.loadSettings(QString());
        LogCapture log;

        pressDefault(dialog);

        QVERIFY(log.contains("cpfm.ini opened"));
        QVERIFY(boxes().shown.isEmpty());
        // Every word is taken from the file, as written from distinct().
        QCOMPARE(dialog.record(), distinct());
        QCOMPARE(shownBy(dialog), distinct());
        // Chosen by the operator, so every word goes to the meter.
        QVERIFY(dialog.editedWords().all());
        // "./config.ini" is written only at shutdown.
        QVERIFY(!dir->exists("config.ini"));
    }
};

KORVANE_TEST_MAIN(TestCPFmSettings)
#include "tst_cpfmsettings.moc"
