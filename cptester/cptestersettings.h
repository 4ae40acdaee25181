#pragma once
// The CP tester's calibration and display settings dialog: the board's
// calibration table (two points each for the rail pressure and the two
// regulator currents), three PWM frequencies, and six boxes that choose which
// groups of the CP tester window are shown. The panel fills the record from
// the board's status before the dialog opens and sends the words back after
// it closes; the display flags live in the group CPTESTER of "./config.ini";
// the "default" button takes factory values from "cptester.ini".

#include "cptester/cptesterblocks.h"

#include <QDialog>
#include <cstdint>

namespace Ui {
class CPTesterSettings;
}

struct CPTesterSettingsRecord {
    uint32_t hpPwm = 1000;      // Hz
    uint32_t lp1Pwm = 1000;
    uint32_t lp2Pwm = 1000;
    // The calibration words 0 to 11, in the board's order.
    uint16_t pressCdotP1 = 0;
    uint16_t pressCdataP1 = 0;
    uint16_t pressCdotP2 = 0;
    uint16_t pressCdataP2 = 0;
    uint16_t curr1CdotP1 = 0;
    uint16_t curr1CdataP1 = 0;
    uint16_t curr1CdotP2 = 0;
    uint16_t curr1CdataP2 = 0;
    uint16_t curr2CdotP1 = 0;
    uint16_t curr2CdataP1 = 0;
    uint16_t curr2CdotP2 = 0;
    uint16_t curr2CdataP2 = 0;
    // Which groups of the CP tester window are shown.
    bool angl = false;          // pump speed
    bool rpms = false;          // bench speed
    bool temp = false;          // temperature
    bool level = false;         // tank level
    bool tank = false;          // tank
    bool lowpresspump = false;  // low-pressure pump

    CPTesterCalibration calibrationWords() const;
    void setCalibrationWords(const CPTesterCalibration& words);
};

class CPTesterSettings : public QDialog {
    Q_OBJECT
public:
    explicit CPTesterSettings(QWidget* parent = nullptr);
    ~CPTesterSettings() override;

    // The panel reads and writes the record directly.
    CPTesterSettingsRecord* settingsRecord() { return &m_record; }

    // 0 English, 1 Russian, 2 Italian; other codes change nothing.
    void setLanguage(int language);

    // The record into the spin boxes, then the display boxes from
    // "./config.ini" when it exists. The argument is not used.
    void loadSettings(const QString& path);
    // The six display flags, as the boxes show them, into the group
    // CPTESTER of the INI file at `path` (relative to the application folder);
    // a failed write is logged and the operator told.
    void saveSettings(const QString& path);

public slots:
    // The spin box that finished editing puts its value into the record.
    void outputChanged();

private slots:
    void on_checkBox_rpms_toggled(bool on);
    void on_checkBox_temp_toggled(bool on);
    void on_checkBox_angl_toggled(bool on);
    void on_checkBox_level_toggled(bool on);
    void on_checkBox_tank_toggled(bool on);
    void on_checkBox_lowpresspump_toggled(bool on);
    void on_pushButton_default_clicked();

private:
    void showRecord();

    Ui::CPTesterSettings* ui;
    CPTesterSettingsRecord m_record;
};
