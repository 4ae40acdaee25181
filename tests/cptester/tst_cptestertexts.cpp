// The CP tester window's texts: every object of its table is in the form
// and shows a text in English, Russian and Italian, each language in its own
// column and told from the others; the texts the README names, and a few
// more, are exact; codes outside 0..2 change nothing; the code reaches the
// settings dialog.

#include "cptesterrig.h"

#include "cptester/cptestersettings.h"
#include "cptester/cptestertexts.h"
#include "link/deviceconfig.h"

#include <QCheckBox>
#include <QRegularExpression>

using namespace korvanetest;
using namespace cptestertest;

namespace {

const char* const kLanguages[3] = {"en", "ru", "it"};

bool hasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return text.contains(cyrillic);
}

// The only objects whose Russian text is not Cyrillic: the HP buttons and
// the kPa units, alike in all three languages.
const QStringList kSharedByAll{"toolButton_HP_Inc", "toolButton_HP_Dec", "label_temperat_13",
                               "label_temperat_19"};
// ... and those whose Italian text is the English one.
const QStringList kItalianAsEnglish = kSharedByAll + QStringList{"toolButton_Stop", "toolButton_Start",
                                                                 "label_angle_3", "label_angle_5", "label_angle_18"};

} // namespace

class TestCPTesterTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<Rig> rig;

    // The objects of that name in the panel's own window; its dialogs have
    // objects of the same names.
    QList<QWidget*> objects(const char* name) const
    {
        QList<QWidget*> own;
        for (QWidget* widget : rig->panel->findChildren<QWidget*>(QLatin1String(name)))
            if (widget->window() == rig->panel->window())
                own << widget;
        return own;
    }
    QString shown(const char* name) const
    {
        const QList<QWidget*> own = objects(name);
        return own.isEmpty() ? QString() : captionOf(own.first());
    }

    // Every object's text as the panel shows it in `language`.
    QStringList everyShownText(int language)
    {
        rig->panel->setLanguage(language);
        QStringList texts;
        for (std::size_t row = 0; row < kCPTesterTextCount; ++row)
            texts << shown(kCPTesterTexts[row].objectName);
        return texts;
    }

private slots:
    void initTestCase()
    {
        sharedDeviceConfig() = DeviceConfig{};
        rig = std::make_unique<Rig>(false, false);
        QVERIFY(rig->panel);
    }

    void cleanupTestCase()
    {
        rig.reset();
    }

    // Each object of the table is one label or button of the window, and the
    // language switch gives it a text of that language: Cyrillic only in
    // Russian, where it is missing only from the few texts all three share.
    void everyObjectShowsItsLanguage_data()
    {
        QTest::addColumn<int>("language");
        for (int language = 0; language < 3; ++language)
            QTest::newRow(kLanguages[language]) << language;
    }
    void everyObjectShowsItsLanguage()
    {
        QFETCH(int, language);
        QVERIFY(kCPTesterTextCount >= 45);
        const QStringList english = everyShownText(0);
        const QStringList texts = everyShownText(language);
        QCOMPARE(rig->panel->languageCode(), language);
        for (std::size_t row = 0; row < kCPTesterTextCount; ++row) {
            const char* name = kCPTesterTexts[row].objectName;
            QCOMPARE(objects(name).size(), 1);
            const QString& text = texts.at(int(row));
            QVERIFY2(!text.trimmed().isEmpty(), name);
            if (language == 1)
                QVERIFY2(hasCyrillic(text) != kSharedByAll.contains(QLatin1String(name)),
                         qPrintable(name + (": " + text)));
            else
                QVERIFY2(!hasCyrillic(text), qPrintable(name + (": " + text)));
        }
    }

    // The three languages' columns are three different lists, so a column
    // shifted onto another or repeated shows; and row by row, English and
    // Italian differ but where the window has always shown one text for
    // both, so an English text in the Italian column shows.
    void theLanguagesDiffer()
    {
        const QStringList english = everyShownText(0);
        const QStringList russian = everyShownText(1);
        const QStringList italian = everyShownText(2);
        QVERIFY(english != russian);
        QVERIFY(english != italian);
        QVERIFY(russian != italian);
        for (std::size_t row = 0; row < kCPTesterTextCount; ++row) {
            const QString name = QLatin1String(kCPTesterTexts[row].objectName);
            const int at = int(row);
            QVERIFY2((english.at(at) == italian.at(at)) == kItalianAsEnglish.contains(name),
                     qPrintable(name + ": " + english.at(at) + " / " + italian.at(at)));
            if (kSharedByAll.contains(name))
                QCOMPARE(russian.at(at), english.at(at));
        }
    }

    // The texts the README names the run's buttons by (its walk through a
    // run and tst_readme compare with them), and a few whose English and
    // Italian lie close enough to be taken for each other: the window shows
    // each exactly so, in the column of its language.
    void theTextsTheReadmeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");   // English, Russian, Italian
        QTest::newRow("Open test plan") << "pushButton_open_tp"
                                        << QStringList{"Open\ntest plan", "Открыть\nтест план",
                                                       "Aprire\n tabella di\ntaratura"};
        QTest::newRow("Start test") << "pushButton_start_tp"
                                    << QStringList{"Start\ntest", "Начать\nтест", "Iniziare\n il test"};
        QTest::newRow("Stop test") << "pushButton_stop_tp"
                                   << QStringList{"Stop\ntest", "Остановить\nтест", "Fermare\n il test"};
        QTest::newRow("Protocol") << "pushButton_prot_tp" << QStringList{"Protocol", "Протокол", "Protocolo"};
        QTest::newRow("Previous test") << "pushButton_tp_prev"
                                       << QStringList{"Previous\ntest", "Предыдущий\nтест", "Test\n precedente"};
        QTest::newRow("Next test") << "pushButton_tp_next"
                                   << QStringList{"Next\ntest", "Следующий\nтест", "Prossimo\n Test"};
        QTest::newRow("Rotation") << "toolButton_Direct" << QStringList{"Rotation", "Вращение", "Rotazione"};
        QTest::newRow("Temperature") << "label_33" << QStringList{"Temperature", "Температура", "Temperatura"};
        QTest::newRow("Input") << "label_t_in" << QStringList{"Input", "Подача в ТНВД", "Enter"};
        QTest::newRow("Pump Rpm") << "label_12" << QStringList{"Pump\nRpm", "Обороты\nнасоса", "Giri\n della Pompa"};
    }
    void theTextsTheReadmeNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        for (int language = 0; language < 3; ++language) {
            rig->panel->setLanguage(language);
            QCOMPARE(shown(qPrintable(name)), texts.at(language));
        }
    }

    // After any language, an unknown code stores itself but leaves every
    // text as it was, in the panel and in its settings dialog.
    void unknownCodesChangeNothing_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("code");
        for (int before = 0; before < 3; ++before)
            for (int code : {3, -1}) {
                QTest::addRow("%d then %d", before, code) << before << code;
            }
    }
    void unknownCodesChangeNothing()
    {
        QFETCH(int, before);
        QFETCH(int, code);
        CPTester& p = *rig->panel;
        const QStringList shownBefore = everyShownText(before);
        const QString dialogText = p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text();
        QCOMPARE(everyShownText(code), shownBefore);
        QCOMPARE(p.languageCode(), code);
        QCOMPARE(p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text(), dialogText);
    }

    void theSettingsDialogFollows_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << 0 << "RPM";
        QTest::newRow("ru") << 1 << "Обороты";
        QTest::newRow("it") << 2 << "Giri";
    }
    void theSettingsDialogFollows()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        CPTester& p = *rig->panel;
        p.setLanguage((language + 1) % 3);
        p.setLanguage(language);
        QCOMPARE(p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text(), text);
    }

    // The Russian current captions carry the Cyrillic А; the flow captions
    // differ in case between the channels; the Italian radio buttons end
    // with a colon.
    void lettersThatMatter()
    {
        CPTester& p = *rig->panel;
        p.setLanguage(1);
        for (const char* name : {"label_angle_4", "label_angle_16", "lp1_current_radioButt", "lp2_current_radioButt"})
            QVERIFY2(shown(name).contains(QChar(0x0410)), name);
        p.setLanguage(0);
        QVERIFY(shown("label_angle_4").contains(QLatin1Char('A')));
        QVERIFY(!shown("label_angle_4").contains(QChar(0x0410)));
        QCOMPARE(shown("label_2"), QStringLiteral("Avg Flow [L/h]:"));
        QCOMPARE(shown("label_5"), QStringLiteral("Avg flow [L/h]:"));
        QCOMPARE(shown("lp1_current_radioButt"), QStringLiteral("Current [A]"));
        p.setLanguage(2);
        QCOMPARE(shown("lp2_skvaj_radioButt"), QStringLiteral("PWM [%]:"));
    }
};

KORVANE_TEST_MAIN(TestCPTesterTexts)
#include "tst_cptestertexts.moc"
