// The CP tester window's texts: every object in English, Russian and
// Italian compared exactly, codes outside 0..2 changing nothing, and the
// code reaching the settings dialog.

#include "cptesterrig.h"

#include "cptester/cptestersettings.h"
#include "link/deviceconfig.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

using namespace korvanetest;
using namespace cptestertest;

namespace {

struct Row {
    const char* name;
    const char* texts[3];
};

// As the window must show them, typos and blanks included.
const Row kRows[] = {
    {"toolButton_Stop", {"Stop", "Стоп", "Stop"}},
    {"toolButton_Start", {"Start", "Старт", "Start"}},
    {"toolButton_RpmInc", {"RPM +", "Обороты +", "GIRI +"}},
    {"toolButton_RpmDec", {"RPM -", "Обороты -", "GIRI -"}},
    {"toolButton_HP_Inc", {"HP +", "HP +", "HP +"}},
    {"toolButton_HP_Dec", {"HP -", "HP -", "HP -"}},
    {"toolButton_Direct", {"Rotation", "Вращение", "Rotazione"}},
    {"label_angle_9", {"Pressuare [bar]:", "Давление [бар]:", "Pressione [bar]:"}},
    {"label_angle_3", {"PWM HP [%]:", "Скважность [%]:", "PWM HP [%]:"}},
    {"pushButton", {"Plot HP", "График HP", "Grafico HP"}},
    {"label", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_2", {"Avg Flow [L/h]:", "Средний поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_4", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_5", {"Avg flow [L/h]:", "Средний поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_angle_4", {"Current [A]:", "Ток [А]:", "Corrente [A]:"}},
    {"label_angle_5", {"PWM [%]:", "Скважность [%]:", "PWM [%]:"}},
    {"label_angle_16", {"Current [A]:", "Ток [А]:", "Corrente [A]:"}},
    {"label_angle_18", {"PWM [%]:", "Скважность [%]:", "PWM [%]:"}},
    {"label_33", {"Temperature", "Температура", "Temperatura"}},
    {"label_11", {"Rpm", "Обороты", "Giri"}},
    {"label_12", {"Pump\nRpm", "Обороты\nнасоса", "Giri\n della Pompa"}},
    {"lp1_current_radioButt", {"Current [A]", "Ток [А]", "Corrente [A]:"}},
    {"lp1_skvaj_radioButt", {"PWM [%]", "Скважность [%]", "PWM [%]:"}},
    {"lp2_current_radioButt", {"Current [A]", "Ток [А]", "Corrente [A]:"}},
    {"lp2_skvaj_radioButt", {"PWM [%]", "Скважность [%]", "PWM [%]:"}},
    {"pushButton_data_client", {"Customer\ninfo", "Данные\nклиента", "Informazione\ndel cliente"}},
    {"pushButton_prot_tp", {"Protocol", "Протокол", "Protocolo"}},
    {"pushButton_tp_next", {"Next\ntest", "Следующий\nтест", "Prossimo\n Test"}},
    {"pushButton_tp_prev", {"Previous\ntest", "Предыдущий\nтест", "Test\n precedente"}},
    {"pushButton_open_tp", {"Open\ntest plan", "Открыть\nтест план", "Aprire\n tabella di\ntaratura"}},
    {"pushButton_close_tp", {"Close\ntest plan", "Закрыть\nтест план", "Chiudere\n tabella di\n taratura"}},
    {"pushButton_start_tp", {"Start\ntest", "Начать\nтест", "Iniziare\n il test"}},
    {"pushButton_stop_tp", {"Stop\ntest", "Остановить\nтест", "Fermare\n il test"}},
    {"label_tank", {"Tank", "Бак", "Serbatoio"}},
    {"label_34", {"Bench", "Стенд", "Banco"}},
    {"label_39", {"Pressure", "Давление", "Pressione"}},
    {"label_37", {"Temperature", "Температура", "Temperatura"}},
    {"label_44", {"Temperature", "Температура", "Temperatura"}},
    {"label_42", {"Pressure", "Давление", "Pressione"}},
    {"label_temperat_13", {"kPa", "kPa", "kPa"}},
    {"label_temperat_19", {"kPa", "kPa", "kPa"}},
    {"label_t_in", {"Input", "Подача в ТНВД", "Enter"}},
    {"label_t_out", {"Overflow", "Обратный слив из ТНВД", "Flusso di ritorno dalla pompa"}},
    {"butt_fuel", {"Low pressuare\n pump", "Подкачивающий насос\n низкого давления", "Pompa bassa\n pressione"}},
    {"label_10", {"Low pressuare\n pump", "Подкачивающий насос\n низкого давления", "Pompa bassa\n pressione"}},
};

QString textOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return qobject_cast<QAbstractButton*>(w)->text();
}

} // namespace

class TestCPTesterTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<Rig> rig;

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

    void everyText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const char* const languages[3] = {"en", "ru", "it"};
        for (int language = 0; language < 3; ++language)
            for (const Row& row : kRows)
                QTest::addRow("%s %s", languages[language], row.name)
                    << language << row.name << QString::fromUtf8(row.texts[language]);
    }
    void everyText()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(int(std::size(kRows)), 45);
        rig->panel->setLanguage(language);
        QWidget* w = rig->panel->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(textOf(w), text);
        QCOMPARE(rig->panel->languageCode(), language);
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
        p.setLanguage(before);
        QStringList shown;
        for (const Row& row : kRows)
            shown << textOf(p.findChild<QWidget*>(row.name));
        const QString dialogText = p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text();
        p.setLanguage(code);
        QCOMPARE(p.languageCode(), code);
        QStringList after;
        for (const Row& row : kRows)
            after << textOf(p.findChild<QWidget*>(row.name));
        QCOMPARE(after, shown);
        QCOMPARE(p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text(), dialogText);
    }

    void theSettingsDialogFollows()
    {
        CPTester& p = *rig->panel;
        p.setLanguage(1);
        QCOMPARE(p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text(), QString::fromUtf8("Обороты"));
        p.setLanguage(2);
        QCOMPARE(p.settingsDialog()->findChild<QCheckBox*>("checkBox_rpms")->text(), QStringLiteral("Giri"));
    }

    // The Russian current captions carry the Cyrillic А; the flow captions
    // differ in case between the channels; the Italian radio buttons end
    // with a colon.
    void lettersThatMatter()
    {
        CPTester& p = *rig->panel;
        p.setLanguage(1);
        for (const char* name : {"label_angle_4", "label_angle_16", "lp1_current_radioButt", "lp2_current_radioButt"})
            QVERIFY2(textOf(p.findChild<QWidget*>(name)).contains(QChar(0x0410)), name);
        p.setLanguage(0);
        QVERIFY(textOf(p.findChild<QWidget*>("label_angle_4")).contains(QLatin1Char('A')));
        QVERIFY(!textOf(p.findChild<QWidget*>("label_angle_4")).contains(QChar(0x0410)));
        QCOMPARE(textOf(p.findChild<QWidget*>("label_2")), QStringLiteral("Avg Flow [L/h]:"));
        QCOMPARE(textOf(p.findChild<QWidget*>("label_5")), QStringLiteral("Avg flow [L/h]:"));
        QCOMPARE(textOf(p.findChild<QWidget*>("lp1_current_radioButt")), QStringLiteral("Current [A]"));
        p.setLanguage(2);
        QCOMPARE(textOf(p.findChild<QWidget*>("lp2_skvaj_radioButt")), QStringLiteral("PWM [%]:"));
    }
};

KORVANE_TEST_MAIN(TestCPTesterTexts)
#include "tst_cptestertexts.moc"
