// The CP tester's calibration and display settings dialog: its form, the
// record behind it, the display flags in "./config.ini", the factory values
// of "cptester.ini" with their substitutions, and its texts.

#include "support/testsupport.h"

#include "cptester/cptestersettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>

using namespace korvanetest;

namespace {

// Object names of the twelve calibration spin boxes. Index i here, index i of kWordKeys and index
// i of calibrationWords() all refer to the same word, as everyWordFromItsKey checks. The order
// within each block is low point p1, value p1, high point p2, value p2.
const char* const kWordBoxes[12] = {
    "pressure_cal_dot_p1", "pressure_cal_data_p1", "pressure_cal_dot_p2", "pressure_cal_data_p2",
    "current_1_cal_dot_p1", "current_1_cal_data_p1", "current_1_cal_dot_p2", "current_1_cal_data_p2",
    "current_2_cal_dot_p1", "current_2_cal_data_p1", "current_2_cal_dot_p2", "current_2_cal_data_p2",
};
// Keys in the CPTESTER group of cptester.ini, in the same word order as kWordBoxes. For example,
// index 3 (PRESS_CDATA_P2) fills word 3 and the box "pressure_cal_data_p2".
const char* const kWordKeys[12] = {
    "PRESS_CDOT_P1", "PRESS_CDATA_P1", "PRESS_CDOT_P2", "PRESS_CDATA_P2",
    "CURR1_CDOT_P1", "CURR1_CDATA_P1", "CURR1_CDOT_P2", "CURR1_CDATA_P2",
    "CURR2_CDOT_P1", "CURR2_CDATA_P1", "CURR2_CDOT_P2", "CURR2_CDATA_P2",
};
// Check box names in the order angl, rpms, temp, tank, level, lowpresspump. This order lines up by
// index with kFlagKeys and kFlags. It is not the order used by formTexts.
const char* const kCheckBoxes[6] = {"checkBox_angl", "checkBox_rpms", "checkBox_temp",
                                    "checkBox_tank", "checkBox_level", "checkBox_lowpresspump"};
const char* const kFlagKeys[6] = {"CHECKBOX_ANGL_ON", "CHECKBOX_RPMS_ON", "CHECKBOX_TEMP_ON",
                                  "CHECKBOX_TANK_ON", "CHECKBOX_LEVEL_ON", "CHECKBOX_LOWPRESSPUMP_ON"};

// Pointers to the record's six display flags in kCheckBoxes order, read as r.*kFlags[i], so one
// loop can compare each box with its field.
bool CPTesterSettingsRecord::*const kFlags[6] = {
    &CPTesterSettingsRecord::angl, &CPTesterSettingsRecord::rpms, &CPTesterSettingsRecord::temp,
    &CPTesterSettingsRecord::tank, &CPTesterSettingsRecord::level, &CPTesterSettingsRecord::lowpresspump};

// Builds INI text as a "[group]" header line followed by the given lines, which must carry their
// own trailing newlines. With no lines the result is just the header.
QByteArray ini(const QByteArray& group, const QByteArray& lines)
{
    return "[" + group + "]\n" + lines;
}

// The rows in texts_data name only labels and check boxes. Anything that is not a QLabel is read
// through QAbstractButton, the base of QCheckBox.
QString textOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return qobject_cast<QAbstractButton*>(w)->text();
}

} // namespace

class TestCPTesterSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;

    // Looks a child up by object name. It returns null when no child has that name or type, so
    // asBuilt guards with QVERIFY2 before dereferencing, while other tests assume the widget
    // exists.
    template <class T = QWidget>
    static T* find(QWidget& root, const char* name)
    {
        return root.findChild<T*>(QLatin1String(name));
    }

private slots:
    // Runs before every test function and every data row. Clearing the recorded message boxes
    // means boxes().shown holds only what the current test caused. A fresh TempAppDir gives each
    // test its own cptester.ini and config.ini to write and read back.
    void init()
    {
        boxes().clear();
        dir = std::make_unique<TempAppDir>();
    }

    // Drops the directory after each test so that the next init starts with no files left over.
    void cleanup()
    {
        dir.reset();
    }

    // Checks the defaults of a newly built dialog. All three frequencies are 1000, every
    // calibration word is at its default, and all six flags are off. The PWM boxes accept 1 to
    // 64000 and the word boxes 0 to 64000, so a word above 64000 cannot be shown unclamped (see
    // loadShowsTheRecord).
    void asBuilt()
    {
        CPTesterSettings dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("CPTesterSettings"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CPTester"));
        QCOMPARE(dialog.size(), QSize(706, 669));
        const CPTesterSettingsRecord& r = *dialog.settingsRecord();
        QCOMPARE(r.hpPwm, 1000u);
        QCOMPARE(r.lp1Pwm, 1000u);
        QCOMPARE(r.lp2Pwm, 1000u);
        // An empty-brace calibration is the value-initialised table that a fresh record must
        // equal.
        QCOMPARE(r.calibrationWords(), CPTesterCalibration{});
        // Each pointer-to-member selects one flag of r, so this checks all six are false.
        for (auto flag : kFlags)
            QVERIFY(!(r.*flag));
        for (const char* name : {"hp_pwm_out", "lp1_pwm_out", "lp2_pwm_out"}) {
            auto* box = find<QSpinBox>(dialog, name);
            QVERIFY2(box, name);
            QCOMPARE(box->minimum(), 1);
            QCOMPARE(box->maximum(), 64000);
            QCOMPARE(box->value(), 1000);
        }
        for (const char* name : kWordBoxes) {
            auto* box = find<QSpinBox>(dialog, name);
            QVERIFY2(box, name);
            QCOMPARE(box->minimum(), 0);
            QCOMPARE(box->maximum(), 64000);
            QCOMPARE(box->value(), 0);
        }
        for (const char* name : kCheckBoxes)
            QVERIFY(!find<QCheckBox>(dialog, name)->isChecked());
        // These header labels keep fixed texts. texts() shows that label_angle_45 is still
        // "Pressure" after language switches.
        QCOMPARE(find<QLabel>(dialog, "label_angle_8")->text(), QStringLiteral("HP"));
        QCOMPARE(find<QLabel>(dialog, "label_angle_36")->text(), QStringLiteral("LP1"));
        QCOMPARE(find<QLabel>(dialog, "label_angle_44")->text(), QStringLiteral("LP2"));
        QCOMPARE(find<QLabel>(dialog, "label_angle_45")->text(), QStringLiteral("Pressure"));
        QCOMPARE(find<QLabel>(dialog, "label_angle_46")->text(), QStringLiteral("Current 1"));
        QCOMPARE(find<QLabel>(dialog, "label_angle_47")->text(), QStringLiteral("Current 2"));
        QCOMPARE(find<QPushButton>(dialog, "pushButton_default")->text(), QStringLiteral("default"));
        for (const char* line : {"line", "line_2", "line_3", "line_4"})
            QVERIFY2(find<QFrame>(dialog, line), line);
    }

    // Until the language is set the form's own texts show, with a Latin p.
    void formTexts()
    {
        CPTesterSettings dialog;
        // The three PWM captions share one form text.
        for (const char* caption : {"label_angle_2", "label_angle_6", "label_angle_15"})
            QCOMPARE(find<QLabel>(dialog, caption)->text(), QString::fromUtf8("Частота ШИМ:"));
        const QStringList captions{QString::fromUtf8("Нижняя калиб. точка p1"), QString::fromUtf8("Значение калиб-ки p1"),
                                   QString::fromUtf8("Верхняя калиб. точка p2"), QString::fromUtf8("Значение калиб-ки p2")};
        // Each row lists one block's four caption labels in the same order as captions. The label
        // names are not sequential, e.g. "label_2" is the third caption of the first block.
        const char* const blocks[3][4] = {{"label", "label_4", "label_2", "label_5"},
                                          {"label_3", "label_7", "label_6", "label_8"},
                                          {"label_9", "label_11", "label_10", "label_12"}};
        for (const auto& block : blocks)
            for (int i = 0; i < 4; ++i)
                QCOMPARE(find<QLabel>(dialog, block[i])->text(), captions.at(i));
        // Listed in the order of boxNames below, not kCheckBoxes. The form's angl box reads
        // "Angle", while the English translation in texts_data reads "Pump RPM".
        const QStringList boxTexts{QString::fromUtf8("Обороты"), QString::fromUtf8("Температура"), "Angle",
                                   QString::fromUtf8("Уровень"), QString::fromUtf8("Бак"), "LowPressPump"};
        const char* const boxNames[6] = {"checkBox_rpms", "checkBox_temp", "checkBox_angl",
                                         "checkBox_level", "checkBox_tank", "checkBox_lowpresspump"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(find<QCheckBox>(dialog, boxNames[i])->text(), boxTexts.at(i));
    }

    // Columns: the bytes of cptester.ini, the expected hp, lp1 and lp2 frequencies after pressing
    // "default", a word index into the calibration, and the value expected at that index. A
    // frequency outside 1 to 64000 becomes 1000, and a key absent from the file gives 1000 or 0.
    void factoryValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("frequencies");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("stored");
        // HP 0 is below the minimum and LP1 70000 is above 64000, so both read 1000. LP2 sits
        // exactly on the upper bound and is kept. Word 11 has no key, so it reads 0.
        QTest::newRow("out of range PWM gives 1000")
            << ini("CPTESTER", "HP_PWM=0\nLP1_PWM=70000\nLP2_PWM=64000\n") << QList<int>{1000, 1000, 64000} << 11
            << 0;
        // 1 is the lower bound and is kept. 64001 and -3 fall outside the range and read 1000.
        QTest::newRow("1 is in range") << ini("CPTESTER", "HP_PWM=1\nLP1_PWM=64001\nLP2_PWM=-3\n")
                                       << QList<int>{1, 1000, 1000} << 0 << 0;
        // 70000 does not fit 16 bits: 70000 - 65536 = 4464, so word 11 stores 4464.
        QTest::newRow("words keep their low 16 bits")
            << ini("CPTESTER", "HP_PWM=2000\nLP1_PWM=3000\nLP2_PWM=4000\nCURR2_CDATA_P2=70000\n")
            << QList<int>{2000, 3000, 4000} << 11 << 4464;
        // 32 bits would leave 1 and 2000 of the first two frequencies, in range.
        QTest::newRow("frequencies beyond 32 bits are out of range")
            << ini("CPTESTER", "HP_PWM=4294967297\nLP1_PWM=4294969296\nLP2_PWM=18446744073709551617\n"
                               "CURR2_CDATA_P2=4295032839\n")
            << QList<int>{1000, 1000, 1000} << 11 << 7;
        // Word index 1 is PRESS_CDATA_P1.
        QTest::newRow("a word as written") << ini("CPTESTER", "PRESS_CDATA_P1=1500\n") << QList<int>{1000, 1000, 1000}
                                           << 1 << 1500;
        // A value with trailing garbage reads 0, not its leading digits 12.
        QTest::newRow("damaged word reads 0") << ini("CPTESTER", "PRESS_CDATA_P1=12abc\n")
                                              << QList<int>{1000, 1000, 1000} << 1 << 0;
        // Keys outside the CPTESTER group are not read, so everything falls back to defaults.
        QTest::newRow("another group counts for nothing")
            << ini("TNVD", "HP_PWM=2000\nPRESS_CDOT_P1=5\n") << QList<int>{1000, 1000, 1000} << 0 << 0;
        // An empty but existing file gives plain defaults and, unlike a missing file, no message
        // box.
        QTest::newRow("empty file") << QByteArray() << QList<int>{1000, 1000, 1000} << 0 << 0;
    }
    // Before the click the record is seeded with hpPwm 5 and every word 9. The expected values
    // therefore prove that pressing "default" replaces the whole record, so keys absent from the
    // file reset to 1000 or 0 rather than keeping 9 or 5.
    void factoryValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, frequencies);
        QFETCH(int, word);
        QFETCH(int, stored);
        dir->write("cptester.ini", file);
        CPTesterSettings dialog;
        CPTesterSettingsRecord& r = *dialog.settingsRecord();
        r.hpPwm = 5;
        r.setCalibrationWords({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        QTest::mouseClick(find<QPushButton>(dialog, "pushButton_default"), Qt::LeftButton);
        // No row shows a message box, including the empty file.
        QVERIFY(boxes().shown.isEmpty());
        QCOMPARE((QList<int>{int(r.hpPwm), int(r.lp1Pwm), int(r.lp2Pwm)}), frequencies);
        QCOMPARE(int(r.calibrationWords()[size_t(word)]), stored);
        // The boxes show what the record holds now.
        QCOMPARE(find<QSpinBox>(dialog, "hp_pwm_out")->value(), frequencies.at(0));
        QCOMPARE(find<QSpinBox>(dialog, "lp2_pwm_out")->value(), frequencies.at(2));
        QCOMPARE(find<QSpinBox>(dialog, kWordBoxes[word])->value(), stored);
    }

    // Each key gets a distinct value, 101 + index, so swapping any two keys in the reader would
    // fail here. The field checks tie the named members to indices: word 3 gives 104 for
    // pressCdataP2, and word 6 gives 107 for curr1CdotP2.
    void everyWordFromItsKey()
    {
        QByteArray lines;
        for (int word = 0; word < 12; ++word)
            lines += QByteArray(kWordKeys[word]) + "=" + QByteArray::number(101 + word) + "\n";
        dir->write("cptester.ini", ini("CPTESTER", lines));
        CPTesterSettings dialog;
        QTest::mouseClick(find<QPushButton>(dialog, "pushButton_default"), Qt::LeftButton);
        const CPTesterCalibration words = dialog.settingsRecord()->calibrationWords();
        for (int word = 0; word < 12; ++word) {
            QCOMPARE(int(words[size_t(word)]), 101 + word);
            QCOMPARE(find<QSpinBox>(dialog, kWordBoxes[word])->value(), 101 + word);
        }
        QCOMPARE(dialog.settingsRecord()->pressCdataP2, uint16_t(104));
        QCOMPARE(dialog.settingsRecord()->curr1CdotP2, uint16_t(107));
    }

    // A null file means no cptester.ini is written. The second row's file contains valid-looking
    // keys plus a line QSettings cannot read.
    void missingFactoryFileKeepsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("file");   // null: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("unreadable") << ini("CPTESTER", "HP_PWM=2000\nCURR1_CDATA_P1=5\n" + unreadableIniLine());
    }
    // With no usable factory file, pressing "default" changes no field. lp1Pwm and curr1CdataP1
    // keep the values set here. hpPwm stays at its built default of 1000 even though the
    // unreadable file holds HP_PWM=2000, so none of that file is applied.
    void missingFactoryFileKeepsTheRecord()
    {
        QFETCH(QByteArray, file);
        if (!file.isNull())
            dir->write("cptester.ini", file);
        CPTesterSettings dialog;
        CPTesterSettingsRecord& r = *dialog.settingsRecord();
        r.lp1Pwm = 2500;
        r.curr1CdataP1 = 77;
        QTest::mouseClick(find<QPushButton>(dialog, "pushButton_default"), Qt::LeftButton);
        // Exactly one box, which has no parent widget and offers only Ok.
        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest box = boxes().shown.first().request;
        QCOMPARE(boxes().shown.first().parent, nullptr);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QString::fromUtf8("Конфигурация"));
        QCOMPARE(box.text, QString::fromUtf8("Ошибка чтения файла конфигурации: cptester.ini"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(r.lp1Pwm, 2500u);
        QCOMPARE(r.curr1CdataP1, uint16_t(77));
        QCOMPARE(r.hpPwm, 1000u);
    }

    // Editing a box puts its value into the record when the edit finishes.
    void outputChanged()
    {
        CPTesterSettings dialog;
        // setValue alone leaves the record untouched. Only the editingFinished signal copies the
        // box value into its field.
        auto* box = find<QSpinBox>(dialog, "current_1_cal_data_p2");
        box->setValue(4321);
        QCOMPARE(dialog.settingsRecord()->curr1CdataP2, uint16_t(0));
        emit box->editingFinished();
        QCOMPARE(dialog.settingsRecord()->curr1CdataP2, uint16_t(4321));
        auto* pwm = find<QSpinBox>(dialog, "lp2_pwm_out");
        pwm->setValue(64000);
        emit pwm->editingFinished();
        QCOMPARE(dialog.settingsRecord()->lp2Pwm, 64000u);

        LogCapture log;
        const CPTesterSettingsRecord before = *dialog.settingsRecord();
        // Called directly rather than through a signal, so sender() is null. The slot logs the
        // warning and changes no calibration word.
        dialog.outputChanged();   // no sender
        QVERIFY(log.contains("[Warn] CPTesterSettings: Unknown sender"));
        QCOMPARE(dialog.settingsRecord()->calibrationWords(), before.calibrationWords());
    }

    // Return in a box finishes the edit there and nothing more: the dialog's
    // only push button, "default", must not take the key and replace the
    // whole table (and with it the device's calibration) by the file's.
    void returnInABoxOnlyFinishesTheEdit_data()
    {
        // A null file means no cptester.ini. In that case a press of "default" would show the
        // error box, so an empty boxes().shown also proves the button was not pressed.
        QTest::addColumn<QByteArray>("file");   // null: no file
        QTest::newRow("factory file there") << ini("CPTESTER", "HP_PWM=2000\nPRESS_CDOT_P1=5\nCURR1_CDATA_P1=6\n");
        QTest::newRow("no factory file") << QByteArray();
    }
    void returnInABoxOnlyFinishesTheEdit()
    {
        QFETCH(QByteArray, file);
        if (!file.isNull())
            dir->write("cptester.ini", file);
        CPTesterSettings dialog;
        // Seed the record, then load with an empty path to copy it into the boxes without touching
        // config.ini.
        dialog.settingsRecord()->setCalibrationWords({100, 100, 2000, 2000, 50, 50, 300, 300, 50, 50, 300, 300});
        dialog.loadSettings(QString());
        // The dialog must be shown and exposed so the key clicks reach the focused spin box.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = find<QSpinBox>(dialog, "pressure_cal_dot_p1");
        box->setFocus();
        // Select the old 100 so that typing replaces it instead of appending.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("150"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(boxes().shown.isEmpty());
        const CPTesterCalibration words = dialog.settingsRecord()->calibrationWords();
        // Only word 0 changed. hpPwm keeps 1000 and current_1_cal_data_p1 keeps 50 rather than the
        // file's 2000 and 6, and the dialog is still visible, so Return neither pressed "default"
        // nor accepted the dialog.
        QCOMPARE(words, (CPTesterCalibration{150, 100, 2000, 2000, 50, 50, 300, 300, 50, 50, 300, 300}));
        QCOMPARE(dialog.settingsRecord()->hpPwm, 1000u);
        QCOMPARE(find<QSpinBox>(dialog, "current_1_cal_data_p1")->value(), 50);
        QVERIFY(dialog.isVisible());
        dialog.reject();
    }

    // The board's words go into the boxes; one beyond the box's range shows
    // clamped while the record keeps it until that box is edited.
    void loadShowsTheRecord()
    {
        CPTesterSettings dialog;
        // Word 11 is 65535, above the boxes' maximum of 64000, and hpPwm 0 is below the PWM
        // minimum of 1.
        dialog.settingsRecord()->setCalibrationWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 65535});
        dialog.settingsRecord()->hpPwm = 0;
        dialog.loadSettings(QString());
        for (int word = 0; word < 11; ++word)
            QCOMPARE(find<QSpinBox>(dialog, kWordBoxes[word])->value(), word + 1);
        // The box clamps to 64000, but loading does not write back, so the record still holds
        // 65535.
        QCOMPARE(find<QSpinBox>(dialog, "current_2_cal_data_p2")->value(), 64000);
        QCOMPARE(dialog.settingsRecord()->curr2CdataP2, uint16_t(65535));
        QCOMPARE(dialog.settingsRecord()->hpPwm, 0u);
        // Likewise the box shows its minimum 1 while the record keeps 0.
        QCOMPARE(find<QSpinBox>(dialog, "hp_pwm_out")->value(), 1);
    }

    void displayFlagsFromConfig_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<bool>>("flags");   // angl, rpms, temp, tank, level, lowpresspump
        // "all on" is the only row with every flag true.
        QTest::newRow("all on") << ini("CPTESTER", "CHECKBOX_ANGL_ON=true\nCHECKBOX_RPMS_ON=true\n"
                                                   "CHECKBOX_TEMP_ON=true\nCHECKBOX_TANK_ON=true\n"
                                                   "CHECKBOX_LEVEL_ON=true\nCHECKBOX_LOWPRESSPUMP_ON=true\n")
                                << QList<bool>{true, true, true, true, true, true};
        // Tank has no key and reads false. The test checks the tank box before loading, so this
        // also shows an absent key clears a box.
        QTest::newRow("tank missing") << ini("CPTESTER", "CHECKBOX_ANGL_ON=true\nCHECKBOX_RPMS_ON=false\n"
                                                         "CHECKBOX_TEMP_ON=true\nCHECKBOX_LEVEL_ON=true\n"
                                                         "CHECKBOX_LOWPRESSPUMP_ON=false\n")
                                      << QList<bool>{true, false, true, false, true, false};
        // "yes please" reads false, while "1" and "TRUE" both read true. The last three flags have
        // no key.
        QTest::newRow("damaged reads as missing") << ini("CPTESTER", "CHECKBOX_ANGL_ON=yes please\n"
                                                                     "CHECKBOX_RPMS_ON=1\nCHECKBOX_TEMP_ON=TRUE\n")
                                                  << QList<bool>{false, true, true, false, false, false};
        QTest::newRow("other group") << ini("TNVD", "CHECKBOX_ANGL_ON=true\n")
                                     << QList<bool>{false, false, false, false, false, false};
    }
    void displayFlagsFromConfig()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<bool>, flags);
        // The file goes into the temporary directory, and the dialog loads it through the relative
        // path "./config.ini".
        dir->write("config.ini", file);
        CPTesterSettings dialog;
        // A box checked before the file is read is unchecked by it.
        find<QCheckBox>(dialog, "checkBox_tank")->setChecked(true);
        dialog.loadSettings(QStringLiteral("./config.ini"));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(find<QCheckBox>(dialog, kCheckBoxes[i])->isChecked(), flags.at(i));
            // Each box and its record flag must agree with the file after loading.
            QCOMPARE(dialog.settingsRecord()->*kFlags[i], flags.at(i));
        }
    }

    // A config.ini that QSettings cannot read is never read: the boxes stay.
    // The save keeps it aside whole and writes the flags into a fresh file.
    void unreadableConfigIsKeptAside()
    {
        // The CPTESTER group itself is well formed. The unreadable line in the TNVD group makes
        // QSettings reject the whole file, so CHECKBOX_ANGL_ON=true is not applied.
        dir->write("config.ini", ini("CPTESTER", "CHECKBOX_ANGL_ON=true\n") + ini("TNVD", unreadableIniLine()));
        const QByteArray before = dir->read("config.ini");
        CPTesterSettings dialog;
        find<QCheckBox>(dialog, "checkBox_temp")->setChecked(true);
        dialog.loadSettings(QStringLiteral("./config.ini"));
        QVERIFY(find<QCheckBox>(dialog, "checkBox_temp")->isChecked());
        QVERIFY(!find<QCheckBox>(dialog, "checkBox_angl")->isChecked());
        // The log is captured only around the save.
        LogCapture log;
        dialog.saveSettings(QStringLiteral("./config.ini"));
        QVERIFY(!log.contains("CPTesterSettings: cannot write " + dir->filePath("config.ini")));
        // The rejected file is kept byte for byte under the name with ".unreadable" appended.
        QCOMPARE(dir->read("config.ini.unreadable"), before);
        QSettings saved(dir->filePath("config.ini"), QSettings::IniFormat);
        // The new file holds only the six flags, with angl written false from the box. Neither the
        // old angl value nor the TNVD group is carried over.
        QCOMPARE(saved.allKeys().size(), 6);
        QCOMPARE(saved.value("CPTESTER/CHECKBOX_TEMP_ON").toString(), QStringLiteral("true"));
        QCOMPARE(saved.value("CPTESTER/CHECKBOX_ANGL_ON").toString(), QStringLiteral("false"));
    }

    // Without config.ini, the check box set before loading stays checked. The record follows the
    // box, and loading does not create the file.
    void withoutConfigTheBoxesStay()
    {
        CPTesterSettings dialog;
        find<QCheckBox>(dialog, "checkBox_temp")->setChecked(true);
        dialog.loadSettings(QStringLiteral("./config.ini"));
        QVERIFY(find<QCheckBox>(dialog, "checkBox_temp")->isChecked());
        QVERIFY(dialog.settingsRecord()->temp);
        QVERIFY(!dir->exists("config.ini"));
    }

    // A box changes the record at once; the file changes only on save, and
    // save writes the six flags and nothing else.
    void toggleThenSave()
    {
        // OTHER and the TNVD group stand for keys the dialog does not own. The save must leave
        // them in place.
        dir->write("config.ini", ini("CPTESTER", "CHECKBOX_LEVEL_ON=false\nOTHER=kept\n") + "[TNVD]\nINTERFACE=COM\n");
        CPTesterSettings dialog;
        dialog.loadSettings(QStringLiteral("./config.ini"));
        const QByteArray before = dir->read("config.ini");
        find<QCheckBox>(dialog, "checkBox_level")->setChecked(true);
        QVERIFY(dialog.settingsRecord()->level);
        // Toggling a box changes the record at once but not the file.
        QCOMPARE(dir->read("config.ini"), before);

        dialog.saveSettings(QStringLiteral("./config.ini"));
        QSettings saved(dir->filePath("config.ini"), QSettings::IniFormat);
        saved.beginGroup("CPTESTER");
        for (int i = 0; i < 6; ++i)
            QCOMPARE(saved.value(kFlagKeys[i]).toString(), QString(i == 4 ? "true" : "false"));
        QCOMPARE(saved.value("OTHER").toString(), QStringLiteral("kept"));
        saved.endGroup();
        QCOMPARE(saved.value("TNVD/INTERFACE").toString(), QStringLiteral("COM"));
        // Saving added no group and dropped none.
        QCOMPARE(saved.childGroups(), (QStringList{"CPTESTER", "TNVD"}));
    }

    void texts_data()
    {
        // Texts are listed per language code: 0 English, 1 Russian, 2 Italian, matching the
        // setLanguage codes used in texts().
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        // The object name serves both as the row tag and as the name column.
        const auto row = [](const char* name, const char* en, const char* ru, const char* it) {
            QTest::newRow(name) << name << QStringList{QString::fromUtf8(en), QString::fromUtf8(ru), QString::fromUtf8(it)};
        };
        for (const char* caption : {"label_angle_2", "label_angle_6", "label_angle_15"})
            row(caption, "PWM freq", "частота ШИМ", "Frequenza PWM");
        row("checkBox_rpms", "RPM", "Обороты", "Giri");
        row("checkBox_angl", "Pump RPM", "Обороты насоса", "Giri della pompa");
        row("checkBox_temp", "Temp", "Температура", "Temperatura");
        row("checkBox_level", "Level", "Уровень", "Livelo");
        row("checkBox_tank", "Tank", "Бак", "Serbatoio");
        row("checkBox_lowpresspump", "LowPressPump", "Насос подкачки", "Pompa a bassa pressione");
        for (const char* caption : {"label", "label_3", "label_9"})
            row(caption, "Low calib. point p1", "Нижняя калиб. точка р1", "Punto basso di calibrazione p1");
        for (const char* caption : {"label_4", "label_7", "label_11"})
            row(caption, "Calib. value p1", "Значение калиб-ки р1", "Calib. valore p1");
        for (const char* caption : {"label_2", "label_6", "label_10"})
            row(caption, "Low calib. point p2", "Верхняя калиб. точка р2", "Punto di calibrazione p2");
        for (const char* caption : {"label_5", "label_8", "label_12"})
            row(caption, "Calib. value p2", "Значение калиб-ки р2", "Punto basso di calibrazione p2");
    }
    // Cycles the widget through codes 0 to 2 and checks each text. Because code 2 is set last, it
    // then shows that codes 3 and -1 leave the Italian text in place rather than falling back.
    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        CPTesterSettings dialog;
        QWidget* w = dialog.findChild<QWidget*>(name);
        QVERIFY(w);
        for (int language = 0; language < 3; ++language) {
            dialog.setLanguage(language);
            QCOMPARE(textOf(w), texts.at(language));
        }
        // Unknown codes change nothing.
        for (int language : {3, -1}) {
            dialog.setLanguage(language);
            QCOMPARE(textOf(w), texts.at(2));
        }
        // Language switches leave the window title and the fixed header labels alone.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CPTester"));
        QCOMPARE(dialog.findChild<QLabel*>("label_angle_45")->text(), QStringLiteral("Pressure"));
    }

    // The Russian captions write the point with the Cyrillic "р" (U+0440).
    void russianPointLetter()
    {
        // Code 1 is Russian. Only the first block's four captions are checked.
        CPTesterSettings dialog;
        dialog.setLanguage(1);
        for (const char* caption : {"label", "label_4", "label_2", "label_5"}) {
            const QString text = dialog.findChild<QLabel*>(caption)->text();
            // size() - 2 is the letter just before the final digit, e.g. the "р" in "точка р1". It
            // must be Cyrillic, whereas formTexts shows a Latin p before any language is set.
            QCOMPARE(text.at(text.size() - 2), QChar(0x0440));
        }
    }
};

KORVANE_TEST_MAIN(TestCPTesterSettings)
#include "tst_cptestersettings.moc"
