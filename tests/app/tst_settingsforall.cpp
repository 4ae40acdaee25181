// The global settings: what "./config.ini" gives the three panel flags and the
// language code, what OK stores, and that any other way out stores nothing.

#include "support/testsupport.h"

#include "app/settingsforall.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>

using namespace korvanetest;

namespace {

struct Flags {
    bool tnvd;
    bool cpfm;
    bool cptester;
    int language;
};

Flags flagsOf(const SettingsForAll& s)
{
    return {s.tnvdWindowOn, s.cpfmWindowOn, s.cptesterWindowOn, s.language};
}

QCheckBox* box(SettingsForAll& s, const char* name)
{
    return s.findChild<QCheckBox*>(QLatin1String(name));
}

// The check boxes as "tnvd cpfm cptester", 1 ticked.
QString boxesOf(SettingsForAll& s)
{
    return QStringLiteral("%1%2%3")
        .arg(int(box(s, "checkBox_tnvd")->isChecked()))
        .arg(int(box(s, "checkBox_cp_fm")->isChecked()))
        .arg(int(box(s, "checkBox_cp_tester")->isChecked()));
}

QMap<QString, QString> group(const QString& path, const QString& name)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(name);
    QMap<QString, QString> values;
    for (const QString& key : ini.childKeys())
        values[key] = ini.value(key).toString();
    return values;
}

} // namespace

Q_DECLARE_METATYPE(Flags)

class TestSettingsForAll : public QObject {
    Q_OBJECT
private slots:
    void init() { boxes().clear(); }

    void form()
    {
        TempAppDir dir;
        dir.write("config.ini", "");
        SettingsForAll s;
        QCOMPARE(s.objectName(), QStringLiteral("SettingsForAll"));
        QCOMPARE(s.windowTitle(), QStringLiteral("Configuration"));
        QCOMPARE(s.size(), QSize(400, 301));
        QCOMPARE(box(s, "checkBox_cp_tester")->text(), QStringLiteral("CP-Tester"));
        QCOMPARE(box(s, "checkBox_cp_fm")->text(), QStringLiteral("Flow Meter"));
        QCOMPARE(box(s, "checkBox_tnvd")->text(), QStringLiteral("Test Bench"));
        QVERIFY(box(s, "checkBox_cp_tester")->y() < box(s, "checkBox_cp_fm")->y());
        QVERIFY(box(s, "checkBox_cp_fm")->y() < box(s, "checkBox_tnvd")->y());
        auto* buttons = s.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    }

    void readConfig_data()
    {
        QTest::addColumn<QByteArray>("ini");   // "-": no file at all
        QTest::addColumn<Flags>("expected");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<int>("shownBoxes");
        // No file: the box, every panel on, Russian.
        QTest::newRow("no file") << QByteArray("-") << Flags{true, true, true, 1} << "111" << 1;
        // A file from before the group existed: every panel on, the language
        // as without a file.
        QTest::newRow("empty file") << QByteArray("") << Flags{true, true, true, 1} << "111" << 0;
        QTest::newRow("other groups only")
            << QByteArray("[TNVD]\nSEND_TIMEOUT=300\n[CPFM]\nFLOW1_IMP=500\n") << Flags{true, true, true, 1} << "111"
            << 0;
        QTest::newRow("some keys missing")
            << QByteArray("[SETTING_FOR_ALL]\nCPFM_WINDOW_ON=false\nLANGUAGE_SET=2\n") << Flags{true, false, true, 2}
            << "101" << 0;
        QTest::newRow("explicit values")
            << QByteArray("[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=false\nCPTESTER_WINDOW_ON=true\n"
                          "CPFM_WINDOW_ON=false\nLANGUAGE_SET=0\n")
            << Flags{false, false, true, 0} << "001" << 0;
        QTest::newRow("all off")
            << QByteArray("[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=false\nCPTESTER_WINDOW_ON=false\n"
                          "CPFM_WINDOW_ON=false\nLANGUAGE_SET=1\n")
            << Flags{false, false, false, 1} << "000" << 0;
        // A code no language has is kept as it is; the main window then
        // changes none of its texts.
        QTest::newRow("language 7") << QByteArray("[SETTING_FOR_ALL]\nLANGUAGE_SET=7\n") << Flags{true, true, true, 7}
                                    << "111" << 0;
        // What reads as no number or no boolean is the default: 0, false.
        QTest::newRow("unreadable values")
            << QByteArray("[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=maybe\nCPTESTER_WINDOW_ON=1\nLANGUAGE_SET=russian\n")
            << Flags{false, true, true, 0} << "011" << 0;
        // A damaged line that Qt would read as a stored object: the file
        // counts as missing, whatever else it says.
        QTest::newRow("stored object")
            << QByteArray("[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=false\nLANGUAGE_SET=2\n" + unreadableIniLine())
            << Flags{true, true, true, 1} << "111" << 1;
    }
    void readConfig()
    {
        QFETCH(QByteArray, ini);
        QFETCH(Flags, expected);
        QFETCH(QString, ticked);
        QFETCH(int, shownBoxes);
        TempAppDir dir;
        if (ini != "-")
            dir.write("config.ini", ini);
        SettingsForAll s;
        const Flags got = flagsOf(s);
        QCOMPARE(got.tnvd, expected.tnvd);
        QCOMPARE(got.cpfm, expected.cpfm);
        QCOMPARE(got.cptester, expected.cptester);
        QCOMPARE(got.language, expected.language);
        QCOMPARE(boxesOf(s), ticked);
        QCOMPARE(boxes().shown.size(), shownBoxes);
        if (shownBoxes) {
            const ShownBox shown = boxes().shown.first();
            QCOMPARE(shown.parent, static_cast<QWidget*>(nullptr));
            QCOMPARE(shown.request.icon, QMessageBox::Information);
            QCOMPARE(shown.request.title, QStringLiteral("Конфигурация"));
            QCOMPARE(shown.request.text, QStringLiteral("Ошибка чтения файла конфигурации: ./config.ini"));
            QCOMPARE(shown.request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            // Reading never makes or changes the file.
            if (ini == "-")
                QVERIFY(!dir.exists("config.ini"));
            else
                QCOMPARE(dir.read("config.ini"), ini);
        }
    }

    // OK takes the boxes, keeps the language, writes the four keys and leaves
    // every other group and key; a second reader gets the same.
    void okStoresTheFourKeys()
    {
        TempAppDir dir;
        dir.write("config.ini", "[TNVD]\nSEND_TIMEOUT=300\n[SETTING_FOR_ALL]\nLANGUAGE_SET=2\nOTHER=kept\n");
        SettingsForAll s;
        box(s, "checkBox_tnvd")->setChecked(false);
        box(s, "checkBox_cp_tester")->setChecked(false);
        const ModalHook hook = whenModal<SettingsForAll>([](SettingsForAll* d) {
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(s.exec(), int(QDialog::Accepted));
        QCOMPARE(s.tnvdWindowOn, false);
        QCOMPARE(s.cpfmWindowOn, true);
        QCOMPARE(s.cptesterWindowOn, false);
        QCOMPARE(s.language, 2);

        const QMap<QString, QString> written = group(dir.filePath("config.ini"), "SETTING_FOR_ALL");
        QCOMPARE(written, (QMap<QString, QString>{{"TNVD_WINDOW_ON", "false"},
                                                  {"CPTESTER_WINDOW_ON", "false"},
                                                  {"CPFM_WINDOW_ON", "true"},
                                                  {"LANGUAGE_SET", "2"},
                                                  {"OTHER", "kept"}}));
        QCOMPARE(group(dir.filePath("config.ini"), "TNVD").value("SEND_TIMEOUT"), QStringLiteral("300"));

        SettingsForAll again;
        QCOMPARE(again.tnvdWindowOn, false);
        QCOMPARE(again.cpfmWindowOn, true);
        QCOMPARE(again.cptesterWindowOn, false);
        QCOMPARE(again.language, 2);
        QCOMPARE(boxesOf(again), QStringLiteral("010"));
    }

    // Without a file, OK makes one holding the four keys.
    void okWithoutFileCreatesIt()
    {
        TempAppDir dir;
        SettingsForAll s;
        QCOMPARE(boxes().shown.size(), 1);
        const ModalHook hook = whenModal<SettingsForAll>([](SettingsForAll* d) {
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        s.exec();
        QCOMPARE(group(dir.filePath("config.ini"), "SETTING_FOR_ALL"),
                 (QMap<QString, QString>{{"TNVD_WINDOW_ON", "true"},
                                         {"CPTESTER_WINDOW_ON", "true"},
                                         {"CPFM_WINDOW_ON", "true"},
                                         {"LANGUAGE_SET", "1"}}));
    }

    // Escape (or the window's close button) stores nothing; the box stays as
    // the operator left it for the next showing.
    void escapeStoresNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }
    void escapeStoresNothing()
    {
        QFETCH(bool, escape);
        TempAppDir dir;
        const QByteArray ini = "[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=true\nCPTESTER_WINDOW_ON=true\n"
                               "CPFM_WINDOW_ON=true\nLANGUAGE_SET=0\n";
        dir.write("config.ini", ini);
        SettingsForAll s;
        const ModalHook hook = whenModal<SettingsForAll>([escape](SettingsForAll* d) {
            d->findChild<QCheckBox*>("checkBox_cp_fm")->setChecked(false);
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        QCOMPARE(s.exec(), int(QDialog::Rejected));
        QCOMPARE(s.cpfmWindowOn, true);
        QCOMPARE(dir.read("config.ini"), ini);
        QVERIFY(!box(s, "checkBox_cp_fm")->isChecked());
    }

    // A file that could hold a stored object is never read, nor written
    // over: the first save keeps it aside whole and starts a fresh file,
    // which the next save then writes into.
    void anUnreadableFileIsKeptAsideOnSave()
    {
        TempAppDir dir;
        const QByteArray content = "[SETTING_FOR_ALL]\nLANGUAGE_SET=1\n" + unreadableIniLine();
        dir.write("config.ini", content);
        SettingsForAll s;
        s.language = 2;
        s.saveLanguage();
        QCOMPARE(dir.read("config.ini.unreadable"), content);
        QCOMPARE(group(dir.filePath("config.ini"), "SETTING_FOR_ALL"),
                 (QMap<QString, QString>{{"LANGUAGE_SET", "2"}}));
        box(s, "checkBox_cp_fm")->setChecked(false);
        const ModalHook hook = whenModal<SettingsForAll>([](SettingsForAll* d) {
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        s.exec();
        QCOMPARE(dir.read("config.ini.unreadable"), content);
        QVERIFY(!dir.exists("config.ini.unreadable.2"));
        QCOMPARE(group(dir.filePath("config.ini"), "SETTING_FOR_ALL"),
                 (QMap<QString, QString>{{"TNVD_WINDOW_ON", "true"},
                                         {"CPTESTER_WINDOW_ON", "true"},
                                         {"CPFM_WINDOW_ON", "false"},
                                         {"LANGUAGE_SET", "2"}}));
    }

    void saveLanguageWritesOnlyTheCode()
    {
        TempAppDir dir;
        dir.write("config.ini", "[SETTING_FOR_ALL]\nTNVD_WINDOW_ON=false\nCPFM_WINDOW_ON=true\nLANGUAGE_SET=1\n");
        SettingsForAll s;
        box(s, "checkBox_cp_fm")->setChecked(false);
        s.language = 2;
        s.saveLanguage();
        QCOMPARE(group(dir.filePath("config.ini"), "SETTING_FOR_ALL"),
                 (QMap<QString, QString>{{"TNVD_WINDOW_ON", "false"},
                                         {"CPFM_WINDOW_ON", "true"},
                                         {"LANGUAGE_SET", "2"}}));
    }
};

KORVANE_TEST_MAIN(TestSettingsForAll)
#include "tst_settingsforall.moc"
