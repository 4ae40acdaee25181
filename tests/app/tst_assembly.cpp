// The main window's assembly of the three panels: which are enabled, their
// tabs and order, the partner buttons, the links of the table made once each
// however often the selection is applied, a disabled panel that keeps its
// own connections, the link and the slots, the language commands, the
// Settings command, fonts and style.

#include "assemblychecks.h"
#include "support/simstand.h"

#include "app/settingsforall.h"
#include "cpfm/cpfm.h"
#include "cptester/cptester.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>

using namespace korvanetest;
using namespace assembly;

namespace {

constexpr int kNoTicks = 600000;

QStringList tabTexts(MainWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.tabWidget()->count(); ++i)
        out << w.tabWidget()->tabText(i);
    return out;
}

QList<QWidget*> tabPages(MainWindow& w)
{
    QList<QWidget*> out;
    for (int i = 0; i < w.tabWidget()->count(); ++i)
        out << w.tabWidget()->widget(i);
    return out;
}

QAction* configAction(MainWindow& w, int index)
{
    return w.menuBar()->actions().at(1)->menu()->actions().at(index);
}

// The device panels constructed so far, the main window's or not.
QList<DevicePanel*> panelsBuilt()
{
    QList<DevicePanel*> out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* panel = qobject_cast<DevicePanel*>(widget))
            out << panel;
    return out;
}

QAction* languageAction(MainWindow& w, int index)
{
    return configAction(w, 4)->menu()->actions().at(index);
}

void quietPanels(MainWindow& w)
{
    for (DevicePanel* p : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel(), w.cptesterPanel()}) {
        p->exchangeTimer()->setInterval(kNoTicks);
        p->disconnectTimer()->setInterval(kNoTicks);
    }
}

// Each distinct signal of the table with the receivers it has beyond the
// table's links: what the panels connect for themselves.
struct SignalCount {
    wiring::Panel sender;
    const char* signal;
    int others;
};
QList<SignalCount> countsBeyondTable(MainWindow& w)
{
    // Removing every link of the table leaves what is not the table's.
    for (wiring::Panel p : {wiring::Panel::CpTester, wiring::Panel::CpFm, wiring::Panel::Tnvd})
        wiring::disconnectFrom(w.panels(), p);
    QList<SignalCount> out;
    for (int i = 0; i < wiring::linkCount; ++i) {
        const wiring::Link& link = wiring::links[i];
        bool seen = false;
        for (const SignalCount& c : out)
            seen = seen || (c.sender == link.sender && qstrcmp(c.signal, link.signal) == 0);
        if (!seen)
            out << SignalCount{link.sender, link.signal, Receivers::of(w.panels()[link.sender], link.signal)};
    }
    return out;
}

bool enabledIn(const SettingsForAll& s, wiring::Panel p)
{
    switch (p) {
    case wiring::Panel::CpTester:
        return s.cptesterWindowOn;
    case wiring::Panel::CpFm:
        return s.cpfmWindowOn;
    case wiring::Panel::Tnvd:
        return s.tnvdWindowOn;
    }
    return false;
}

// Every signal of the table has exactly its links when its sender is
// enabled, and none of them when it is not.
void verifyLinksOnce(MainWindow& w, const QList<SignalCount>& beyond)
{
    for (const SignalCount& c : beyond) {
        const bool on = enabledIn(*w.globalSettings(), c.sender);
        const int expected = c.others + (on ? tableLinks(c.sender, c.signal) : 0);
        QVERIFY2(Receivers::of(w.panels()[c.sender], c.signal) == expected,
                 qPrintable(QStringLiteral("%1 of panel %2: %3 receivers, %4 expected")
                                .arg(QLatin1String(c.signal))
                                .arg(int(c.sender))
                                .arg(Receivers::of(w.panels()[c.sender], c.signal))
                                .arg(expected)));
    }
}

// The Settings command, its dialog changed by `change` and closed with OK
// or Escape.
void runSettingsCommand(MainWindow& w, std::function<void(SettingsForAll*)> change, bool ok)
{
    const ModalHook hook = whenModal<SettingsForAll>([change, ok](SettingsForAll* d) {
        change(d);
        if (ok)
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
    });
    configAction(w, 3)->trigger();
    QVERIFY(hook.hasActed());
}

} // namespace

class TestAssembly : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        boxes().clear();
        sharedDeviceConfig() = DeviceConfig{};
    }

    void combinations_data()
    {
        QTest::addColumn<bool>("tnvd");
        QTest::addColumn<bool>("cpfm");
        QTest::addColumn<bool>("cptester");
        QTest::addColumn<QStringList>("tabs");
        for (int mask = 0; mask < 8; ++mask) {
            const bool cptester = mask & 4, cpfm = mask & 2, tnvd = mask & 1;
            QStringList tabs;
            if (cptester)
                tabs << "CP TESTER";
            if (cpfm)
                tabs << "FLOW METER";
            if (tnvd)
                tabs << "TEST BENCH";
            const QString name = QStringLiteral("%1%2%3").arg(cptester ? "T" : "-", cpfm ? "F" : "-", tnvd ? "B" : "-");
            QTest::newRow(qPrintable(name)) << tnvd << cpfm << cptester << tabs;
        }
    }
    void combinations()
    {
        QFETCH(bool, tnvd);
        QFETCH(bool, cpfm);
        QFETCH(bool, cptester);
        QFETCH(QStringList, tabs);
        StandFolder dir(selection(tnvd, cpfm, cptester));
        MainWindow w;
        quietPanels(w);
        QVERIFY(boxes().shown.isEmpty());

        QCOMPARE(tabTexts(w), tabs);
        QList<QWidget*> pages;
        if (cptester)
            pages << w.cptesterPanel();
        if (cpfm)
            pages << w.cpfmPanel();
        if (tnvd)
            pages << w.tnvdPanel();
        QCOMPARE(tabPages(w), pages);
        QCOMPARE(w.tabWidget()->currentIndex(), tabs.isEmpty() ? -1 : 0);
        // A disabled panel is hidden; an enabled one is a page of its tab.
        if (!cptester)
            QVERIFY(w.cptesterPanel()->isHidden());
        if (!cpfm)
            QVERIFY(w.cpfmPanel()->isHidden());
        if (!tnvd)
            QVERIFY(w.tnvdPanel()->isHidden());

        // Each panel shows a partner's button only for an enabled partner.
        QCOMPARE(w.tnvdPanel()->partnerButton2()->isHidden(), !cpfm);
        QCOMPARE(w.tnvdPanel()->partnerButton3()->isHidden(), !cptester);
        QCOMPARE(w.cpfmPanel()->partnerButton2()->isHidden(), !tnvd);
        QCOMPARE(w.cpfmPanel()->partnerButton3()->isHidden(), !cptester);
        QCOMPARE(w.cptesterPanel()->partnerButton2()->isHidden(), !tnvd);
        QCOMPARE(w.cptesterPanel()->partnerButton3()->isHidden(), !cpfm);

        // Applied again and again, by every road, each link stays once.
        const QList<SignalCount> beyond = countsBeyondTable(w);
        w.applyDeviceSelection();
        verifyLinksOnce(w, beyond);
        for (int i = 0; i < 3; ++i)
            w.applyDeviceSelection();
        languageAction(w, 0)->trigger();
        languageAction(w, 2)->trigger();
        languageAction(w, 1)->trigger();
        runSettingsCommand(w, [](SettingsForAll*) {}, true);
        runSettingsCommand(w, [](SettingsForAll*) {}, false);
        verifyLinksOnce(w, beyond);
        QCOMPARE(tabTexts(w), tabs);

        // One signal, one call: the bench's speed reaches the CP tester once
        // ("SetRPM" per call), its port the flow meter once.
        LogCapture log;
        emit w.tnvdPanel()->rpmChanged(1200);
        emit w.tnvdPanel()->com_cp_fm_nums_changed(QStringLiteral("ttyFM"));
        QCOMPARE(log.count("SetRPM"), tnvd ? 1 : 0);
        QCOMPARE(log.count("CPFM COM ttyFM"), tnvd ? 1 : 0);
        QVERIFY(boxes().shown.isEmpty());
    }

    // Switching a panel off and on again through the Settings command brings
    // its tab back in its place, its links once each, its partners' buttons.
    void disableThenEnable()
    {
        StandFolder dir;
        MainWindow w;
        quietPanels(w);
        const QList<SignalCount> beyond = countsBeyondTable(w);
        w.applyDeviceSelection();

        runSettingsCommand(w, [](SettingsForAll* d) { d->findChild<QCheckBox*>("checkBox_cp_fm")->setChecked(false); },
                           true);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "TEST BENCH"}));
        QVERIFY(w.cptesterPanel()->partnerButton3()->isHidden());
        QVERIFY(w.tnvdPanel()->partnerButton2()->isHidden());
        verifyLinksOnce(w, beyond);

        runSettingsCommand(w, [](SettingsForAll* d) { d->findChild<QCheckBox*>("checkBox_cp_fm")->setChecked(true); },
                           true);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "FLOW METER", "TEST BENCH"}));
        QCOMPARE(w.tabWidget()->currentIndex(), 0);
        QVERIFY(!w.cptesterPanel()->partnerButton3()->isHidden());
        QVERIFY(!w.tnvdPanel()->partnerButton2()->isHidden());
        verifyLinksOnce(w, beyond);

        // Escape after unticking: nothing changes now, but the box stays
        // unticked; the next OK takes it.
        runSettingsCommand(w, [](SettingsForAll* d) { d->findChild<QCheckBox*>("checkBox_tnvd")->setChecked(false); },
                           false);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "FLOW METER", "TEST BENCH"}));
        runSettingsCommand(w, [](SettingsForAll*) {}, true);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "FLOW METER"}));
    }

    // A disabled CP tester is only hidden: its link polls on, its slots still
    // hear the others, and what else its signals reach stays; only the
    // table's links from it go.
    void disabledPanelKeepsItsOwnConnections()
    {
        StandFolder dir(selection(true, true, false));
        SimStand stand(dir);
        QVERIFY2(stand.isValid(), qPrintable(stand.errorString()));
        const int board = stand.plug(CPTester::vendorId, CPTester::productId);
        MainWindow w;
        CPTester* p = w.cptesterPanel();
        QVERIFY(p->isHidden());

        int heard = 0;
        connect(p, &CPTester::cpt_start, this, [&heard] { ++heard; });
        const int destroyedReceivers = Receivers::of(p, "destroyed(QObject*)");
        const int exchangeReceivers = Receivers::of(p->exchangeTimer(), "timeout()");
        const int buttonReceivers = Receivers::of(p->linkButton(), "toggled(bool)");
        for (int i = 0; i < 3; ++i)
            w.applyDeviceSelection();

        emit p->cpt_start();
        QCOMPARE(heard, 1);
        QCOMPARE(w.tnvdPanel()->request().run, uint8_t(0));
        QCOMPARE(Receivers::of(p, "destroyed(QObject*)"), destroyedReceivers);
        QCOMPARE(Receivers::of(p->exchangeTimer(), "timeout()"), exchangeReceivers);
        QCOMPARE(Receivers::of(p->linkButton(), "toggled(bool)"), buttonReceivers);

        // Its link and its polling go on.
        QVERIFY(p->isConnected());
        QVERIFY(p->exchangeTimer()->isActive());
        const int before = stand.reports(board).size();
        QTRY_VERIFY_WITH_TIMEOUT(stand.reports(board).size() > before + 2, 5000);
        // The bench's readings still reach it.
        emit w.tnvdPanel()->rpm_setpoint(1500);
        QCOMPARE(p->graphRpm(), 1500);
        // Its link button still works.
        p->linkButton()->click();
        QVERIFY(p->linkButton()->isChecked());
        QVERIFY(p->isConnected());
        p->linkButton()->click();
        QVERIFY(!p->isConnected());
    }

    // A box about a missing file that the operator reads for a while during
    // start-up: the panels built by then poll under it, before they are
    // wired to each other. Once the window is up, every partner button still
    // shows its connected board.
    void partnersHearTheLinksAfterAStartUpBox_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("boxTitle");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("injector database") << "injectors_bosch.csv" << "No db file";
        QTest::newRow("style sheet") << "style.css" << "Warning";
    }
    void partnersHearTheLinksAfterAStartUpBox()
    {
        QFETCH(QString, missing);
        QFETCH(QString, boxTitle);
        StandFolder dir;
        if (!missing.isEmpty())
            QVERIFY(QFile::remove(dir.filePath(missing)));
        SimStand stand(dir);
        QVERIFY2(stand.isValid(), qPrintable(stand.errorString()));
        stand.plug(Tnvd::vendorId, Tnvd::productId);
        stand.plug(CPFm::vendorId, CPFm::productId);
        stand.plug(CPTester::vendorId, CPTester::productId);

        int readFor = 0;
        boxes().onShow = [&](const ShownBox& box) {
            if (box.request.title != boxTitle)
                return;
            // Read until every panel built so far is past its first refreshes.
            const auto panelsPolledLong = [] {
                const QList<DevicePanel*> built = panelsBuilt();
                return !built.isEmpty() && std::all_of(built.cbegin(), built.cend(), [](DevicePanel* p) {
                    return p->refreshCount() >= 10;
                });
            };
            QVERIFY(QTest::qWaitFor(panelsPolledLong, 30000));
            ++readFor;
        };
        MainWindow w;
        boxes().onShow = nullptr;
        QCOMPARE(readFor, boxTitle.isEmpty() ? 0 : 1);

        const QList<DevicePanel*> panels{w.tnvdPanel(), w.cpfmPanel(), w.cptesterPanel()};
        const auto partnersShown = [&panels] {
            for (DevicePanel* p : panels)
                if (!p->partnerButton2()->isChecked() || !p->partnerButton3()->isChecked())
                    return false;
            return true;
        };
        QVERIFY(QTest::qWaitFor(partnersShown, 20000));
    }

    // A panel switched on in the middle of a session, long after its first
    // refreshes told a partner nobody listened to: the partners' buttons
    // for it come back showing its board as connected.
    void partnersHearAPanelEnabledLater_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("CP tester") << int(wiring::Panel::CpTester) << "checkBox_cp_tester";
        QTest::newRow("flow meter") << int(wiring::Panel::CpFm) << "checkBox_cp_fm";
        QTest::newRow("test bench") << int(wiring::Panel::Tnvd) << "checkBox_tnvd";
    }
    void partnersHearAPanelEnabledLater()
    {
        QFETCH(int, panel);
        QFETCH(QString, checkBox);
        const auto late = wiring::Panel(panel);
        StandFolder dir(selection(late != wiring::Panel::Tnvd, late != wiring::Panel::CpFm,
                                  late != wiring::Panel::CpTester));
        SimStand stand(dir);
        QVERIFY2(stand.isValid(), qPrintable(stand.errorString()));
        stand.plug(Tnvd::vendorId, Tnvd::productId);
        stand.plug(CPFm::vendorId, CPFm::productId);
        stand.plug(CPTester::vendorId, CPTester::productId);
        MainWindow w;
        auto* lateOne = qobject_cast<DevicePanel*>(w.panels()[late]);
        QVERIFY(lateOne->isHidden());
        QVERIFY(QTest::qWaitFor([lateOne] { return lateOne->refreshCount() >= 10; }, 30000));
        QVERIFY(lateOne->isConnected());

        runSettingsCommand(w, [checkBox](SettingsForAll* d) { d->findChild<QCheckBox*>(checkBox)->setChecked(true); },
                           true);
        QVERIFY(tabPages(w).contains(lateOne));

        // The two buttons the other panels show for it.
        QList<QAbstractButton*> buttons;
        switch (late) {
        case wiring::Panel::CpTester:
            buttons << w.tnvdPanel()->partnerButton3() << w.cpfmPanel()->partnerButton3();
            break;
        case wiring::Panel::CpFm:
            buttons << w.tnvdPanel()->partnerButton2() << w.cptesterPanel()->partnerButton3();
            break;
        case wiring::Panel::Tnvd:
            buttons << w.cpfmPanel()->partnerButton2() << w.cptesterPanel()->partnerButton2();
            break;
        }
        for (QAbstractButton* b : buttons)
            QVERIFY(!b->isHidden());
        const auto shown = [&buttons] {
            return std::all_of(buttons.cbegin(), buttons.cend(), [](QAbstractButton* b) { return b->isChecked(); });
        };
        QVERIFY(QTest::qWaitFor(shown, 10000));
        QVERIFY(lateOne->isConnected());
    }

    // A language command changes the texts everywhere and writes
    // LANGUAGE_SET alone: the panels' selection and every other group stay.
    void languageCommandWritesOnlyTheCode_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("fileMenu");
        QTest::newRow("English") << 0 << 0 << "&File";
        QTest::newRow("Russian") << 1 << 1 << "&Файл";
        QTest::newRow("Italian") << 2 << 2 << "&File";
    }
    void languageCommandWritesOnlyTheCode()
    {
        QFETCH(int, action);
        QFETCH(int, code);
        QFETCH(QString, fileMenu);
        StandFolder dir(selection(true, false, true, 7) + "EXTRA=kept\n");
        {
            QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
            ini.setValue("TNVD/SEND_TIMEOUT", 250);
        }
        auto groupOf = [&dir](const QString& name) {
            QSettings ini(dir.filePath("config.ini"), QSettings::IniFormat);
            ini.beginGroup(name);
            QMap<QString, QString> values;
            for (const QString& key : ini.childKeys())
                values[key] = ini.value(key).toString();
            return values;
        };
        MainWindow w;
        quietPanels(w);
        QCOMPARE(w.language(), 7);
        const QMap<QString, QString> tnvdGroup = groupOf("TNVD");
        QMap<QString, QString> expected = groupOf("SETTING_FOR_ALL");
        expected["LANGUAGE_SET"] = QString::number(code);

        languageAction(w, action)->trigger();
        QCOMPARE(groupOf("SETTING_FOR_ALL"), expected);
        QCOMPARE(groupOf("TNVD"), tnvdGroup);
        QCOMPARE(w.globalSettings()->language, code);
        QCOMPARE(w.language(), code);
        QCOMPARE(w.menuBar()->actions().at(0)->text(), fileMenu);
        QCOMPARE(w.tnvdPanel()->languageCode(), code);
        QCOMPARE(w.cpfmPanel()->languageCode(), code);
        QCOMPARE(w.cptesterPanel()->languageCode(), code);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "TEST BENCH"}));
    }

    // The function keys press their tool buttons on the tab shown, in the
    // language set at start and after the operator switches to another:
    // a language's texts never take a key off its button. (F11 and F12
    // open the dial and the settings command; their keys are held by the
    // same rule.)
    void functionKeysSurviveTheLanguage()
    {
        StandFolder dir(selection(true, true, true, 1));
        MainWindow w;
        quietPanels(w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        const char* const cptesterKeys[] = {"toolButton_Stop", "toolButton_Start", "toolButton_Direct",
                                            "toolButton_RpmInc", "toolButton_RpmDec", "toolButton_HP_Inc",
                                            "toolButton_HP_Dec"};
        const char* const tnvdKeys[] = {"toolButton_Stop", "toolButton_Start", "toolButton_Direct",
                                        "toolButton_RpmInc", "toolButton_RpmDec", "toolButton_StartCnt",
                                        "toolButton_StopCnt", "toolButton_CyclInc", "toolButton_CyclDec",
                                        "toolButton_Calibrate"};
        auto pressAll = [&](QWidget* panel, const char* const* names, int count) {
            w.tabWidget()->setCurrentWidget(panel);
            QList<QAbstractButton*> buttons;
            for (int i = 0; i < count; ++i) {
                auto* button = panel->findChild<QAbstractButton*>(names[i]);
                QVERIFY(button);
                // Pressable whatever the motor does, so only the key counts.
                button->setEnabled(true);
                buttons << button;
            }
            for (int i = 0; i < count && !QTest::currentTestFailed(); ++i) {
                QSignalSpy clicks(buttons[i], &QAbstractButton::clicked);
                QTest::keyClick(&w, Qt::Key(Qt::Key_F1 + i));
                QTRY_COMPARE_WITH_TIMEOUT(clicks.size(), 1, 2000);
                for (QAbstractButton* b : buttons)
                    b->setEnabled(true);
            }
        };
        // Russian from the start, then English and Italian by the menu.
        for (int switchTo : {-1, 0, 2}) {
            if (switchTo >= 0)
                languageAction(w, switchTo)->trigger();
            pressAll(w.cptesterPanel(), cptesterKeys, 7);
            pressAll(w.tnvdPanel(), tnvdKeys, 10);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(w.tnvdPanel()->findChild<QAbstractButton*>("toolButton_Limb")->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(w.tnvdPanel()->findChild<QAbstractButton*>("toolButton_Settings")->shortcut(),
                 QKeySequence(Qt::Key_F12));
    }

    // A code no language has: the menus keep the first texts, the panels
    // still get the code.
    void unknownLanguageReachesThePanels()
    {
        StandFolder dir(selection(true, true, true, 7));
        MainWindow w;
        quietPanels(w);
        QCOMPARE(w.menuBar()->actions().at(0)->text(), QStringLiteral("&Файл"));
        QCOMPARE(configAction(w, 0)->statusTip(), QStringLiteral("TEST BENCH"));
        QCOMPARE(w.tnvdPanel()->languageCode(), 7);
        QCOMPARE(w.cpfmPanel()->languageCode(), 7);
        QCOMPARE(w.cptesterPanel()->languageCode(), 7);
    }

    // Without "./config.ini": the settings' box, every tab, Russian.
    void startWithoutConfig()
    {
        TempAppDir dir;
        dir.write("style.css", "");
        dir.write("injectors_bosch.csv", "");
        MainWindow w;
        quietPanels(w);
        // The bench says so for its keys, the global settings for theirs.
        int settingsBoxes = 0;
        for (const ShownBox& shown : boxes().shown)
            settingsBoxes += shown.request.text == QStringLiteral("Ошибка чтения файла конфигурации: ./config.ini");
        QCOMPARE(settingsBoxes, 1);
        QCOMPARE(tabTexts(w), (QStringList{"CP TESTER", "FLOW METER", "TEST BENCH"}));
        QCOMPARE(w.language(), 1);
        QCOMPARE(w.menuBar()->actions().at(0)->text(), QStringLiteral("&Файл"));
    }

    // With every panel off, the Configuration menu still reaches them.
    void allDisabledMenusReachTheHiddenPanels()
    {
        StandFolder dir(selection(false, false, false, 0));
        MainWindow w;
        quietPanels(w);
        QCOMPARE(w.tabWidget()->count(), 0);
        configAction(w, 2)->trigger();
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.last().request.title, QStringLiteral("Calibrations"));
        configAction(w, 1)->trigger();
        QCOMPARE(boxes().shown.size(), 2);
    }

    // The panels take the window's Tahoma 12 bold under a style sheet of
    // their own, each label as its form has it without any sheet, and the
    // one Fusion style of the central widget.
    void fontAndStyle()
    {
        const QByteArray sheet = "QLabel { color: rgb(1, 2, 3); }\nQToolButton { padding: 1px; }";
        StandFolder dir(QByteArray(), sheet);
        MainWindow w;
        quietPanels(w);
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel(), w.cptesterPanel()}) {
            QCOMPARE(p->styleSheet(), QString::fromUtf8(sheet));
            QCOMPARE(p->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(p->font().pointSize(), 12);
            QVERIFY(p->font().bold());
        }
        verifyDesignedFonts<Tnvd>(w.tnvdPanel(), w.font());
        verifyDesignedFonts<CPFm>(w.cpfmPanel(), w.font());
        verifyDesignedFonts<CPTester>(w.cptesterPanel(), w.font());
        // Beneath the sheets lies one Fusion style.
        w.centralWidget()->setStyleSheet(QString());
        QVERIFY(w.centralWidget()->style()->inherits("QFusionStyle"));
        for (DevicePanel* p : std::initializer_list<DevicePanel*>{w.tnvdPanel(), w.cpfmPanel(), w.cptesterPanel()}) {
            p->setStyleSheet(QString());
            QCOMPARE(p->style(), w.centralWidget()->style());
        }
    }

private:
    // Every label of `shown` has the font the same label has in a panel of
    // its kind that sits, without any style sheet, in a widget with the
    // window's font: the form's own fonts on the inherited one.
    template <class Panel>
    void verifyDesignedFonts(Panel* shown, const QFont& windowFont)
    {
        QWidget host;
        host.setFont(windowFont);
        auto* reference = new Panel(nullptr);
        reference->exchangeTimer()->stop();
        reference->disconnectTimer()->stop();
        reference->setParent(&host);
        int compared = 0;
        for (QLabel* label : reference->template findChildren<QLabel*>()) {
            // The panels' dialogs are windows of their own; a label given a
            // sheet in code is styled by its own rules.
            if (label->window() != reference->window() || !label->styleSheet().isEmpty() || label->objectName().isEmpty())
                continue;
            auto* twin = shown->template findChild<QLabel*>(label->objectName());
            QVERIFY(twin);
            const QFont want = label->font();
            const QFont got = twin->font();
            QVERIFY2(got.family() == want.family() && got.pointSize() == want.pointSize() &&
                         got.weight() == want.weight(),
                     qPrintable(label->objectName() + ": " + got.toString() + " for " + want.toString()));
            ++compared;
        }
        QVERIFY(compared > 5);
    }
};

KORVANE_TEST_MAIN(TestAssembly)
#include "tst_assembly.moc"
