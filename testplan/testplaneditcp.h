#pragma once
// The plan editor: a custom test plan as a list of steps, edited one step at
// a time, plus the fields every step of the plan shares (plan name, rotation,
// swap pressure, smooth transition). It reads and writes no files: the
// chooser hands it the steps and takes them back once it closes with OK.

#include "testplan/planeditorstep.h"
#include "testplan/planrecords.h"

#include <QDialog>

namespace Ui {
class TestPlanEditCP;
}

class TestPlanEditCP : public QDialog {
    Q_OBJECT
public:
    explicit TestPlanEditCP(QWidget* parent = nullptr);
    ~TestPlanEditCP() override;

    // Captions for 0 English, 1 Russian, 2 Italian; other codes keep the
    // form's texts (messages then come in English).
    void setLanguage(int language);
    int language() const { return m_language; }

    const TestPlanSteps& steps() const { return m_steps; }
    void setSteps(const TestPlanSteps& steps) { m_steps = steps; }

    // The folder the plan will be saved into: OK refuses a plan name whose
    // file name is too long for it.
    void setPlanFolder(const QString& folderPath) { m_planFolder = folderPath; }

    // Lists the steps' names and loads the plan-wide fields from the last
    // complete step (the last step when none is complete); tells the
    // operator which steps are incomplete. No step changes.
    void fillStepsTable();
    // A new step from the form.
    TestPlanStep makeStepRow() const;
    // Loads step `i` into the form; a position outside the steps loads
    // nothing. The step changes only when the operator changes a value. An
    // incomplete step shows the plan's own values in the fields every step
    // shares.
    void showStep(int i);

private slots:
    void on_pushButton_add_step_clicked();
    void on_tableWidget_steps_cellClicked(int row, int column);
    void on_pushButton_delete_clicked();
    void on_pushButton_rewrite_clicked();
    void on_pushButton_rotation_clicked();
    void on_buttonBox_accepted();
    void on_pushButton_rotation_toggled(bool checked);
    void on_lineEdit_pump_name_editingFinished();
    void on_lineEdit_pump_formula_editingFinished();
    void on_tableWidget_steps_cellDoubleClicked(int row, int column);
    void on_lineEdit_name_textChanged(const QString& text);
    void on_spinBox_rpm_valueChanged(int value);
    void on_spinBox_temp_valueChanged(int value);
    void on_spinBox_time_valueChanged(int value);
    void on_doubleSpinBox_lp1_valueChanged(double value);
    void on_doubleSpinBox_lp2_valueChanged(double value);
    void on_spinBox_hp_valueChanged(int value);
    void on_doubleSpinBox_flow1_avg_valueChanged(double value);
    void on_doubleSpinBox_flow1_dif_valueChanged(double value);
    void on_doubleSpinBox_flow2_avg_valueChanged(double value);
    void on_doubleSpinBox_flow2_dif_valueChanged(double value);
    void on_spinBox_press_valueChanged(int value);
    void on_checkBox_smooth_toggled(bool checked);
    void on_checkBox_smooth_stateChanged(int state);

private:
    EditorStepValues shownValues() const;
    // The plan's own values stand in its last complete step (an operator's
    // change to a field every step shares reaches every complete step at
    // once); nothing without one.
    const TestPlanStep* lastCompleteStep() const;
    // The values of that step; what the form shows when no step is complete.
    EditorStepValues planValues() const;
    void showValues(const EditorStepValues& values);
    void showRotation(bool right);
    // The table's current row when it stands for a step, else -1.
    int currentStep() const;
    void rewriteCurrentStep();
    // Sets a plan-wide field in every complete step; an incomplete step is
    // left as it is until the operator edits it.
    void setEveryStep(int position, const QString& value);
    void setCellText(int row, const QString& text);
    // fillStepsTable() without telling the operator anything.
    void listSteps();
    void tellDamagedSteps();
    // False (and the operator told) for a step name the plan file cannot hold.
    bool acceptStepName(const QString& name);
    // False (and the operator told why) for a plan that cannot be saved.
    bool acceptPlan();
    void onCurrentRowChanged(int row);

    Ui::TestPlanEditCP* ui;
    TestPlanSteps m_steps;
    int m_language = 0;
    // While the form is filled from the steps, the widgets' handlers change
    // no step: only the operator's own changes do.
    bool m_loading = false;
    // The operator changed the shown step since it was loaded.
    bool m_currentEdited = false;
    // A step's row is being taken out of the table; the step is gone already.
    bool m_removingRow = false;
    QString m_planFolder;
    // The step name shown last that the plan file can hold.
    QString m_acceptedStepName;
};
