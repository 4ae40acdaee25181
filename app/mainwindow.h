#pragma once
// Korvane's main window: the form with its tab widget, the File,
// Configuration and Help menus in three languages, the start-up status
// message, the about box, Open, Save, Print and the reflash command. It
// builds the three device panels, wires their signals to each other, gives
// each enabled one its tab and applies the global settings (enabled panels,
// language).

#include "app/panelwiring.h"

#include <QMainWindow>
#include <memory>

class QAction;
class CPFm;
class CPTester;
class QMenu;
class QStyle;
class SettingsForAll;
class Tnvd;

namespace Ui {
class MainWindow;
}

extern const char* const kKorvaneVersion;   // "11-02-2020"

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sets the menus' texts for 0 English, 1 Russian, 2 Italian; any other
    // code changes no text. The code is passed on to the panels either way.
    void setLanguage(int language);
    int language() const { return m_language; }

    // The style sheet "<appdir>/<name>" up to its first zero byte; empty
    // with a warning box when it cannot be read.
    QString loadStyleSheet(QWidget* parent, const QString& name);

    // Open and Save work on a file name only: the window has no document.
    void loadFile(const QString& name);
    bool saveFile(const QString& name);

    QTabWidget* tabWidget() const;
    Tnvd* tnvdPanel() const { return tnvd; }
    CPFm* cpfmPanel() const { return cpfm; }
    CPTester* cptesterPanel() const { return cptester; }
    SettingsForAll* globalSettings() const { return settingsForAll; }
    wiring::Panels panels() const;

    // Rebuilds the tabs, the partner buttons and the panels' outgoing links
    // from the global settings as they stand, and sets their language. Run
    // at start-up, after the global settings dialog and after each language
    // command; running it again changes nothing.
    void applyDeviceSelection();

    // However the program ends: a run that is on ends as "Stop test" ends
    // it, and the bench and the CP tester get one last request with their
    // driving outputs off (the bench's motor stopped with no speed set
    // point, its fuel pump off, the pressure modules at rest; the CP
    // tester's HP set point, LP currents, duties and PWM frequencies at 0),
    // over the link they were driven on, opened anew for a board left
    // driving when its link went down. A board whose last request went
    // unanswered while it may still be driving is named in a box (in the
    // log, while nobody is at the screen). Runs once (after an end signal,
    // once more as the window goes); the destructor, every immediate exit,
    // the display gone, an end signal and the bench's settings command come
    // here.
    void bringStandToRest();

private slots:
    void open();
    bool save();
    void print();
    void about();
    void reflash();

private:
    // The Configuration menu's commands. Plain members, connected by member
    // pointer: as slots their "on_" names would send the form's by-name
    // wiring looking for objects that do not exist.
    void on_actSettingsTnvd_Clicked(bool checked);
    void on_actSettingsCPFM_Clicked(bool checked);
    void on_actSettingsCPTester_Clicked(bool checked);
    void on_actSettingsForAll(bool checked);
    void on_actSettingsEn_Clicked(bool checked);
    void on_actSettingsRus_Clicked(bool checked);
    void on_actSettingsItl_Clicked(bool checked);

private:
    // The ends that destroy nothing (the reflash command, the bench's
    // settings command, the display gone): the stand brought to rest, and
    // every panel's settings group saved as the destructor has them saved.
    void endWithoutDestructor();
    void savePanelSettings();
    // The box (the log line while nobody is at the screen) naming the
    // boards a last request did not reach: they may still be driving.
    void tellNotAtRest(const QString& boards);
    // The same for a board a stop could not reach, unless the program's
    // end is under way (it names the boards itself).
    void tellStopNotReached(const QString& board);
    void createActions();
    void createMenus();
    bool saveAs();
    void keepUnreadableConfigAside();
    void createPanels();
    void setFusionStyle();
    void insertTabs();
    void loadPanelSettings();
    // The links of the CP tester's, the flow meter's and the bench's signals.
    void connectCpTesterSignals();
    void connectCpFmSignals();
    void connectTnvdSignals();
    void switchLanguage(int language);
    // A panel among `linkedPanels` (those with their links made) is being
    // switched off while a run is on: the run ends first.
    void endRunBeforeUnlinking(const QList<QWidget*>& linkedPanels);

    Ui::MainWindow* ui;

    QMenu* fileMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* openAct = nullptr;
    QAction* saveAct = nullptr;
    QAction* printAct = nullptr;
    QAction* exitAct = nullptr;
    QAction* actSettingsTnvd = nullptr;
    QAction* actSettingsCPFM = nullptr;
    QAction* actSettingsCPTester = nullptr;
    QAction* actSettingsForAll = nullptr;
    QAction* aboutAct = nullptr;
    QAction* reflashAct = nullptr;
    QAction* actSettingsEn = nullptr;
    QAction* actSettingsRus = nullptr;
    QAction* actSettingsItl = nullptr;
    QMenu* languageMenu = nullptr;
    QMenu* configMenu = nullptr;

    // The device panels: made without a parent, then owned by the tab
    // widget's page stack, which keeps them while their tab is away.
    Tnvd* tnvd = nullptr;
    CPFm* cpfm = nullptr;
    CPTester* cptester = nullptr;
    SettingsForAll* settingsForAll = nullptr;
    // The Fusion style of the central widget and the panels; a widget does
    // not own its style, so it goes only after everything that uses it.
    std::unique_ptr<QStyle> m_fusion;

    // The language of the texts shown; until the global settings exist,
    // the one they start with.
    int m_language = 1;
    bool m_standAtRest = false;
};
