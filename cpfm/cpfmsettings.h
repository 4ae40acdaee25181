#pragma once
// The flow meter's calibration dialog ("FlowMeter"): the 13 calibration
// words in spin boxes, the factory values from "cpfm.ini" on its "default"
// button, the words kept across runs in the group CPFM of "./config.ini",
// and its captions in English, Russian and Italian.

#include "base/operatoredits.h"
#include "cpfm/cpfmcalibration.h"

#include <QDialog>

class QSpinBox;

namespace Ui {
class CPFmSettings;
}

class CPFmSettings : public QDialog {
    Q_OBJECT
public:
    explicit CPFmSettings(QWidget* parent = nullptr);
    ~CPFmSettings() override;

    // The record, value 0 first (13 consecutive words). The panel puts the
    // meter's words here before loadSettings("") shows them.
    uint16_t* settingsRecord() { return m_record.data(); }
    const CPFmCalibration& record() const { return m_record; }

    // With a path: reads the group CPFM of that INI file (in the application
    // folder when relative) into the record, each word falling back to its
    // default. Then, with or without a path, shows the record in the spin
    // boxes. A word its box cannot show is shown at the nearest end of the
    // box's range and kept in the record as it is until the operator changes
    // that box. Either way the record counts as unedited from here on.
    void loadSettings(const QString& path);
    // Writes the record to the group CPFM (through the one settings writer);
    // a failed write is logged and the operator told. False when it failed.
    bool saveSettings(const QString& path);

    // The words the operator set since the last loadSettings: each box he
    // changed (typed into, even the value it showed, or stepped) and then
    // left or confirmed, or all of them after "default".
    CPFmEditedWords editedWords() const { return m_edited; }

    // 0 English, 1 Russian, 2 Italian; any other code changes nothing.
    void setLanguage(int language);

    QSpinBox* spinBox(int index) const { return m_spinBoxes[size_t(index)]; }

private slots:
    void outputChanged();
    void on_pushButton_default_clicked();

private:
    void showRecord();
    // Where a settings path given as "./config.ini" lives.
    static QString resolvedPath(const QString& path);

    Ui::CPFmSettings* ui;
    CPFmCalibration m_record = defaultCalibration();
    CPFmEditedWords m_edited;
    // Tells the operator's changes from the focus merely leaving a box.
    OperatorEdits m_operatorEdits;
    std::array<QSpinBox*, kCPFmCalibrationWords> m_spinBoxes{};
};
