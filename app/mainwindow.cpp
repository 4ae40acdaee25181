#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/print.h"
#include "app/settingsforall.h"

#include "base/configfile.h"
#include "base/messagebox.h"
#include "base/platform.h"
#include "base/seams.h"
#include "base/windowtexts.h"
#include "base/textfile.h"
#include "cpfm/cpfm.h"
#include "cpfm/cpfmsettings.h"
#include "cptester/cptester.h"
#include "cptester/cptestersettings.h"
#include "link/connection.h"
#include "link/deviceconfig.h"
#include "tnvd/tnvd.h"

#include <QAction>
#include "base/log.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <functional>

const char* const kKorvaneVersion = "11-02-2020";

namespace {

QString versionText()
{
    return QString::fromLatin1(kKorvaneVersion);
}

// One row per text the language switch replaces: English, Russian, Italian.
using Texts = LanguageText;

struct MainWindowTexts {
    Texts fileMenu{"&File", "&Файл", "&File"};
    Texts configMenu{"&Settings", "&Настройки", "&Impostazioni"};
    Texts helpMenu{"&About", "&Справка", "&Informazioni"};
    Texts languageMenu{"&Language", "&Язык", "&Lingua"};
    Texts open{"&Open...", "&Открыть...", "&Aprire..."};
    Texts openTip{"Open Existing File", "Открыть существующий файл", "Apri file esistente"};
    Texts save{"&Save", "&Сохранить", "&Salvare"};
    Texts saveTip{"Save on disk", "Сохранить документ на диск", "Salva su disco"};
    Texts print{"&Print", "&Печать", "Stam&pa"};
    Texts printTip{"Print doc", "Печать документа", "Stampa il documento"};
    Texts exit{"E&xit", "В&ыход", "&Uscire"};
    Texts exitTip{"Close application", "Закрыть приложение", "Chiudere applicazione"};
    Texts tnvd{"&TEST BENCH", "&TEST BENCH", "&TEST BENCH"};
    Texts tnvdTip{"Setting of TEST BENCH", "TEST BENCH", "TEST BENCH"};
    Texts cpfm{"FLOW METER", "FLOW METER", "FLOW METER"};
    Texts cpfmTip{"Settings of FLOW METER", "FLOW METER", "FLOW METER"};
    Texts cptester{"CP TESTER", "CP TESTER", "CP TESTER"};
    Texts cptesterTip{"Settings of CP TESTER", "CP TESTER", "CP TESTER"};
    Texts settings{"&Configuration", "&Конфигурация", "&Configurazione"};
    Texts settingsTip{"Configuration", "Конфигурация", "Configurazione"};
    Texts about{"&Info", "&О программе", "&Info"};
    Texts aboutTip{"Application info", "Информация о приложении", "Informzione dell'applicazione"};
    Texts flasherFailed{"Cannot start the flasher:\n%1", "Не могу запустить программу прошивки:\n%1",
                        "Impossibile avviare il programma di aggiornamento:\n%1"};
    // A board whose last request went unanswered as Korvane ends.
    Texts standNotAtRestTitle{"Stand not at rest", "Стенд не остановлен", "Banco non fermo"};
    Texts standNotAtRest{"The last request did not reach %1: it may still be driving. Switch it off at the stand.",
                         "Последний запрос не дошёл до %1: он может продолжать работу. Выключите его на стенде.",
                         "L'ultima richiesta non ha raggiunto %1: potrebbe essere ancora in funzione. "
                         "Spegnerlo sul banco."};
};

const MainWindowTexts kTexts;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives `widget` and everything in it the font it would inherit from a
// parent with `inherited`, keeping what the form sets of its own. Under a
// style sheet Qt hands a widget the application's font instead of its
// parent's, so the panels would lose the window's Tahoma 12 bold; a font
// set on each widget holds. A dialog of a panel inherits no font from it;
// one whose form gives it a font hands that to its own widgets, which the
// style sheet would likewise replace.
void pinInheritedFonts(QWidget* widget, const QFont& inherited)
{
    const QFont font = widget->testAttribute(Qt::WA_SetFont) ? widget->font().resolve(inherited) : inherited;
    widget->setFont(font);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        if (!w->isWindow())
            pinInheritedFonts(w, font);
        else if (w->testAttribute(Qt::WA_SetFont))
            pinInheritedFonts(w, w->font());
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Korvane ver: ") + versionText());
    keepUnreadableConfigAside();

    createActions();
    createMenus();
    createPanels();

    const QString styleSheet = loadStyleSheet(this, QStringLiteral("style.css"));
    tnvd->setStyleSheet(styleSheet);
    cptester->setStyleSheet(styleSheet);
    cpfm->setStyleSheet(styleSheet);
    ui->centralWidget->setStyleSheet(styleSheet);
    setFusionStyle();
    connectCpTesterSignals();
    connectCpFmSignals();
    connectTnvdSignals();
    for (DevicePanel* panel : {static_cast<DevicePanel*>(tnvd), static_cast<DevicePanel*>(cpfm),
                               static_cast<DevicePanel*>(cptester)})
        panel->restartStartReports();
    insertTabs();

    statusBar()->showMessage(utf8("Запуск программы. Версия ") + versionText(),
                             sharedDeviceConfig().statusBarTimeout);

    loadPanelSettings();
    settingsForAll = new SettingsForAll(this);
    applyDeviceSelection();
    // The reflash command and the bench's settings command end the program
    // at once, without the destructor.
    setBeforeExit([this] { endWithoutDestructor(); });
    // A library's exit() (the X display gone) runs no destructor either, and
    // there is no screen left to show a box on.
    setAtProcessExit([this] {
        setNobodyAtTheScreen(true);
        endWithoutDestructor();
    });
}

MainWindow::~MainWindow()
{
    // An end signal brought the stand to rest from inside the event loop,
    // where what was still due in that pass (a key's delayed click, the
    // exchange after it) could set something going again. Nothing runs any
    // more now: the last requests go once more.
    if (closingForEndSignal())
        m_standAtRest = false;
    bringStandToRest();
    setBeforeExit({});
    setAtProcessExit({});
    // The panels and the central widget go first: they use the style, and
    // the panels save their settings groups as they go.
    delete takeCentralWidget();
    delete ui;
}

void MainWindow::bringStandToRest()
{
    if (m_standAtRest)
        return;
    m_standAtRest = true;
    // While the panels' links to each other still exist: the bench hears
    // the run's stop. The bench is told directly as well, for a CP tester
    // panel switched off has no links to it.
    cptester->takeOutputsOff();
    tnvd->takeOutputsOff();
    // The flow meter drives nothing.
    QStringList stillDriving;
    if (!tnvd->sendLastRequest())
        stillDriving << QStringLiteral("TEST BENCH");
    if (!cptester->sendLastRequest())
        stillDriving << QStringLiteral("CP TESTER");
    if (!stillDriving.isEmpty())
        tellNotAtRest(stillDriving.join(QStringLiteral(", ")));
}

void MainWindow::tellNotAtRest(const QString& boards)
{
    logLine(QStringLiteral("[WARN] last request not answered, may still be driving: ") + boards);
    msg::warning(nullptr, kTexts.standNotAtRestTitle.pick(m_language),
                 kTexts.standNotAtRest.pick(m_language).arg(boards));
}

void MainWindow::tellStopNotReached(const QString& board)
{
    // The program's end tries once more and names what it could not reach.
    if (!m_standAtRest)
        tellNotAtRest(board);
}

void MainWindow::endWithoutDestructor()
{
    bringStandToRest();
    // What the panels' destructors would have saved.
    savePanelSettings();
}

void MainWindow::savePanelSettings()
{
    for (DevicePanel* panel : {static_cast<DevicePanel*>(tnvd), static_cast<DevicePanel*>(cpfm),
                               static_cast<DevicePanel*>(cptester)})
        panel->saveSettingsGroup();
}

wiring::Panels MainWindow::panels() const
{
    wiring::Panels p;
    p.cptester = cptester;
    p.cpfm = cpfm;
    p.tnvd = tnvd;
    return p;
}

QTabWidget* MainWindow::tabWidget() const
{
    return ui->tabWidget;
}

void MainWindow::createActions()
{
    openAct = new QAction(QIcon(QStringLiteral(":/new/icon/pics/open.png")), utf8("&Открыть..."), this);
    openAct->setShortcuts(QKeySequence::Open);
    openAct->setStatusTip(utf8("Открыть существующий файл"));
    connect(openAct, SIGNAL(triggered()), this, SLOT(open()));

    saveAct = new QAction(QIcon(QStringLiteral(":/new/icon/pics/save.png")), utf8("&Сохранить"), this);
    saveAct->setShortcuts(QKeySequence::Save);
    saveAct->setStatusTip(utf8("Сохранить документ на диск"));
    connect(saveAct, SIGNAL(triggered()), this, SLOT(save()));

    printAct = new QAction(QIcon(QStringLiteral(":/new/icon/pics/print.png")), utf8("&Печать"), this);
    printAct->setShortcuts(QKeySequence::Print);
    printAct->setStatusTip(utf8("Печать документа"));
    connect(printAct, SIGNAL(triggered()), this, SLOT(print()));

    exitAct = new QAction(utf8("В&ыход"), this);
    exitAct->setShortcuts(QKeySequence::Quit);
    exitAct->setStatusTip(utf8("Закрыть приложение"));
    connect(exitAct, SIGNAL(triggered()), this, SLOT(close()));

    actSettingsTnvd = new QAction(QStringLiteral("&TEST BENCH"), this);
    actSettingsTnvd->setStatusTip(QStringLiteral("TEST BENCH"));
    connect(actSettingsTnvd, &QAction::triggered, this, &MainWindow::on_actSettingsTnvd_Clicked);

    actSettingsCPFM = new QAction(QStringLiteral("&FLOW METER"), this);
    actSettingsCPFM->setStatusTip(QStringLiteral("FLOW METER"));
    connect(actSettingsCPFM, &QAction::triggered, this, &MainWindow::on_actSettingsCPFM_Clicked);

    actSettingsCPTester = new QAction(QStringLiteral("&CP TESTER"), this);
    actSettingsCPTester->setStatusTip(QStringLiteral("CP TESTER"));
    connect(actSettingsCPTester, &QAction::triggered, this, &MainWindow::on_actSettingsCPTester_Clicked);

    actSettingsForAll = new QAction(QStringLiteral("&Settings"), this);
    actSettingsForAll->setStatusTip(QStringLiteral("Settings"));
    connect(actSettingsForAll, &QAction::triggered, this, &MainWindow::on_actSettingsForAll);

    actSettingsEn = new QAction(QStringLiteral("&English"), this);
    connect(actSettingsEn, &QAction::triggered, this, &MainWindow::on_actSettingsEn_Clicked);
    actSettingsRus = new QAction(utf8("&Русский"), this);
    connect(actSettingsRus, &QAction::triggered, this, &MainWindow::on_actSettingsRus_Clicked);
    actSettingsItl = new QAction(QStringLiteral("&Italiano"), this);
    connect(actSettingsItl, &QAction::triggered, this, &MainWindow::on_actSettingsItl_Clicked);

    aboutAct = new QAction(utf8("&О программе"), this);
    aboutAct->setStatusTip(utf8("Информация о приложении"));
    connect(aboutAct, SIGNAL(triggered()), this, SLOT(about()));

    reflashAct = new QAction(QStringLiteral("&reflash"), this);
    connect(reflashAct, SIGNAL(triggered()), this, SLOT(reflash()));
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(utf8("&Файл"));
    fileMenu->addAction(openAct);
    fileMenu->addAction(saveAct);
    fileMenu->addAction(printAct);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);

    configMenu = menuBar()->addMenu(utf8("&Конфигурация"));
    configMenu->addAction(actSettingsTnvd);
    configMenu->addAction(actSettingsCPFM);
    configMenu->addAction(actSettingsCPTester);
    configMenu->addAction(actSettingsForAll);
    languageMenu = configMenu->addMenu(QStringLiteral("&Language"));
    languageMenu->addAction(actSettingsEn);
    languageMenu->addAction(actSettingsRus);
    languageMenu->addAction(actSettingsItl);

    menuBar()->addSeparator();

    helpMenu = menuBar()->addMenu(utf8("&Справка"));
    helpMenu->addAction(aboutAct);
    helpMenu->addAction(reflashAct);
}

void MainWindow::setLanguage(int language)
{
    m_language = language;
    if (language >= 0 && language <= 2) {
        // The menus are reached as the menu bar holds them: File at 0,
        // Configuration at 1, Help at 3 (2 is the separator), and the
        // Language submenu as the Configuration menu's fifth entry.
        const QList<QAction*> bar = menuBar()->actions();
        const auto& t = kTexts;
        if (bar.size() > 3) {
            bar.at(0)->setText(t.fileMenu.pick(language));
            bar.at(1)->setText(t.configMenu.pick(language));
            bar.at(3)->setText(t.helpMenu.pick(language));
            const QList<QAction*> config = bar.at(1)->menu() ? bar.at(1)->menu()->actions() : QList<QAction*>();
            if (config.size() > 4)
                config.at(4)->setText(t.languageMenu.pick(language));
        }
        auto apply = [language](QAction* action, const Texts& text, const Texts& tip) {
            action->setText(text.pick(language));
            action->setStatusTip(tip.pick(language));
        };
        apply(openAct, t.open, t.openTip);
        apply(saveAct, t.save, t.saveTip);
        apply(printAct, t.print, t.printTip);
        apply(exitAct, t.exit, t.exitTip);
        apply(actSettingsTnvd, t.tnvd, t.tnvdTip);
        apply(actSettingsCPFM, t.cpfm, t.cpfmTip);
        apply(actSettingsCPTester, t.cptester, t.cptesterTip);
        apply(actSettingsForAll, t.settings, t.settingsTip);
        apply(aboutAct, t.about, t.aboutTip);
    }
    // The panels take the code in every case.
    if (tnvd)
        tnvd->setLanguage(language);
    if (cptester)
        cptester->setLanguage(language);
    if (cpfm)
        cpfm->setLanguage(language);
}

QString MainWindow::loadStyleSheet(QWidget* parent, const QString& name)
{
    const QString path = appPath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msg::warning(parent, QStringLiteral("Warning"), utf8("Ошибка загрузки таблицы стилей ") + path);
        return QString();
    }
    const QString text = utf8UpToFirstZero(file.readAll());
    file.close();
    return text;
}

void MainWindow::open()
{
    const QString name = QFileDialog::getOpenFileName(this);
    if (!name.isEmpty())
        loadFile(name);
}

void MainWindow::loadFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        msg::warning(this, QStringLiteral("Error"),
                     utf8("Не могу открыть файл %1\nПричина: %2.").arg(name, file.errorString()));
        return;
    }
    file.close();
}

bool MainWindow::save()
{
    return saveAs();
}

bool MainWindow::saveAs()
{
    const QString name = QFileDialog::getSaveFileName(this);
    if (name.isEmpty())
        return false;
    return saveFile(name);
}

bool MainWindow::saveFile(const QString& name)
{
    // The window has nothing to write: open without truncating, so choosing
    // an existing file never wipes it.
    QFile file(name);
    if (!file.open(QFile::WriteOnly | QFile::Append | QFile::Text)) {
        msg::warning(this, QStringLiteral("Error"),
                     utf8("Не могу сохранить файл %1\nПричина: %2.").arg(name, file.errorString()));
        return false;
    }
    file.close();
    return true;
}

void MainWindow::print()
{
    const QPixmap picture = grab(QRect(20, 155, 900, 400));
    Print dialog(nullptr);
    dialog.setPicture(picture);
    dialog.exec();
}

void MainWindow::about()
{
    const QString title = m_language == 0 ? QStringLiteral("About") : utf8("О программе");
    msg::about(this, title, QStringLiteral("Korvane ver: ") + versionText());
}

void MainWindow::reflash()
{
    logLine(QStringLiteral("reflash hitted"));
    const QString folder = appDir();
    const QString program = platform::flasherPath(folder);
    logLine(QStringLiteral("strrrrrrr: ") + program);
    if (!platform::startFlasher(folder)) {
        msg::critical(this, QStringLiteral("Error"), kTexts.flasherFailed.pick(m_language).arg(program));
        return;
    }
    // Only a flasher that started ends us, at once.
    exitNow(0);
}

void MainWindow::on_actSettingsTnvd_Clicked(bool checked)
{
    tnvd->on_Settings_Clicked(checked);
}

void MainWindow::on_actSettingsCPFM_Clicked(bool checked)
{
    cpfm->openCalibrations(checked);
}

void MainWindow::on_actSettingsCPTester_Clicked(bool checked)
{
    cptester->openCalibrations(checked);
}

void MainWindow::on_actSettingsForAll(bool)
{
    // However the dialog closed, the selection is applied as it stands.
    settingsForAll->exec();
    applyDeviceSelection();
}

void MainWindow::on_actSettingsEn_Clicked(bool)
{
    switchLanguage(0);
}

void MainWindow::on_actSettingsRus_Clicked(bool)
{
    switchLanguage(1);
}

void MainWindow::on_actSettingsItl_Clicked(bool)
{
    switchLanguage(2);
}

void MainWindow::switchLanguage(int language)
{
    settingsForAll->language = language;
    applyDeviceSelection();
    settingsForAll->saveLanguage();
}

// Before anything reads "./config.ini": a file the panels' saves would turn
// into one no later start reads is kept aside whole and a fresh file (every
// setting at its default) put in its place, so the readers find a file and
// the saves of this session a file to write into; the operator is told once
// what came of it.
void MainWindow::keepUnreadableConfigAside()
{
    replaceUnrewritableConfig(appPath(QStringLiteral("config.ini")), m_language);
}

void MainWindow::createPanels()
{
    // Each panel connects and starts polling while it is constructed. The
    // bench comes first: it reads "./config.ini" into the shared record the
    // others take their periods from.
    tnvd = new Tnvd(nullptr);
    cpfm = new CPFm(nullptr);
    cptester = new CPTester(nullptr);
    cptester->setFlowMeterExchangePeriod(CPFm::exchangePeriodMs);
    cptester->setBenchExchangePeriod(sharedDeviceConfig().sendTimeout);
    // A stop (of a run, or by hand) that could not reach a board left
    // driving over a link that went down says so then, not only at the end.
    connect(tnvd, &DevicePanel::lastRequestUnanswered, this,
            [this] { tellStopNotReached(QStringLiteral("TEST BENCH")); });
    connect(cptester, &DevicePanel::lastRequestUnanswered, this,
            [this] { tellStopNotReached(QStringLiteral("CP TESTER")); });
    for (QWidget* panel : {static_cast<QWidget*>(tnvd), static_cast<QWidget*>(cpfm), static_cast<QWidget*>(cptester)})
        pinInheritedFonts(panel, font());
}

void MainWindow::setFusionStyle()
{
    m_fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!m_fusion)
        return;
    cptester->setStyle(m_fusion.get());
    cpfm->setStyle(m_fusion.get());
    tnvd->setStyle(m_fusion.get());
    ui->centralWidget->setStyle(m_fusion.get());
}

void MainWindow::connectCpTesterSignals()
{
    wiring::connectFrom(panels(), wiring::Panel::CpTester);
}

void MainWindow::connectCpFmSignals()
{
    wiring::connectFrom(panels(), wiring::Panel::CpFm);
}

void MainWindow::connectTnvdSignals()
{
    wiring::connectFrom(panels(), wiring::Panel::Tnvd);
}

void MainWindow::insertTabs()
{
    // CP TESTER, FLOW METER, TEST BENCH is the order of the tabs.
    ui->tabWidget->insertTab(0, cptester, QStringLiteral("CP TESTER"));
    ui->tabWidget->insertTab(1, cpfm, QStringLiteral("FLOW METER"));
    ui->tabWidget->insertTab(2, tnvd, QStringLiteral("TEST BENCH"));
    ui->tabWidget->setCurrentIndex(0);
}

void MainWindow::loadPanelSettings()
{
    tnvd->connection()->loadSettings(QStringLiteral("./config.ini"));
    tnvd->announceComPorts();
    // Read before anything can save it: the panel writes the group back
    // when it is destroyed.
    cpfm->settingsDialog()->loadSettings(QStringLiteral("./config.ini"));
    cpfm->announceComPorts();
    cptester->settingsDialog()->loadSettings(QStringLiteral("./config.ini"));
    cptester->announceComPorts();
}

void MainWindow::endRunBeforeUnlinking(const QList<QWidget*>& linkedPanels)
{
    const bool unlinking = (linkedPanels.contains(cptester) && !settingsForAll->cptesterWindowOn)
        || (linkedPanels.contains(cpfm) && !settingsForAll->cpfmWindowOn)
        || (linkedPanels.contains(tnvd) && !settingsForAll->tnvdWindowOn);
    if (!unlinking || !cptester->isRunOn())
        return;
    // The run drives the bench and reads the flow meter through these links:
    // it ends while they still exist, and leaves no LP regulator with a
    // frequency.
    cptester->takeOutputsOff();
}

void MainWindow::applyDeviceSelection()
{
    setLanguage(settingsForAll->language);
    // A panel without a tab was switched off: the link state it reported
    // meanwhile reached no partner.
    QList<QWidget*> pagesBefore;
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        pagesBefore << ui->tabWidget->widget(i);
    endRunBeforeUnlinking(pagesBefore);
    ui->tabWidget->clear();

    // One panel by its flag: its tab after those already in, its partners'
    // buttons for it, and its own outgoing links. A disabled panel keeps its
    // link, its timers and the links that reach it; only its tab, its
    // partners' buttons and the links it sends go.
    struct Selection {
        bool enabled;
        DevicePanel* panel;
        const char* tab;
        wiring::Panel links;
        std::function<void(bool)> showPartnerButtons;
    };
    const Selection selections[] = {
        {settingsForAll->cptesterWindowOn, cptester, "CP TESTER", wiring::Panel::CpTester,
         [this](bool on) {
             tnvd->setCpTesterButtonVisible(on);
             cpfm->setCpTesterButtonVisible(on);
         }},
        {settingsForAll->cpfmWindowOn, cpfm, "FLOW METER", wiring::Panel::CpFm,
         [this](bool on) {
             tnvd->setCpFmButtonVisible(on);
             cptester->setCpFmButtonVisible(on);
         }},
        {settingsForAll->tnvdWindowOn, tnvd, "TEST BENCH", wiring::Panel::Tnvd,
         [this](bool on) {
             cpfm->setTnvdButtonVisible(on);
             cptester->setTnvdButtonVisible(on);
         }},
    };
    for (const Selection& s : selections) {
        s.showPartnerButtons(s.enabled);
        if (s.enabled) {
            s.panel->show();
            ui->tabWidget->addTab(s.panel, QString::fromLatin1(s.tab));
            wiring::connectFrom(panels(), s.links);
            // Its next refreshes tell the partners again that its board is
            // there; the code 1 of a link already open is not repeated.
            if (!pagesBefore.contains(s.panel))
                s.panel->restartStartReports();
        } else {
            s.panel->hide();
            wiring::disconnectFrom(panels(), s.links);
        }
    }
    ui->tabWidget->setCurrentIndex(0);
}
