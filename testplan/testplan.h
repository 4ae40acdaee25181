#pragma once
// The test plan chooser: one tab per pump maker, each with an Embedded and a
// User page. The Bosch Embedded page lists the injector database with a
// part-number filter; every other page lists the plan files of one folder.
// The operator takes a plan with OK or a double-click; the chooser then
// holds its steps and summary until the next plan is taken.
//
// The CP tester opens it like this:
//     chooser->setLanguage(language);
//     chooser->setFilterText(rememberedFilter);
//     chooser->applyFilterText();
//     chooser->exec();
//     rememberedFilter = chooser->filterText();
//     steps = chooser->steps();
//     info = chooser->info();
// Closing without taking a plan hands back the plan taken before.

#include "testplan/planrecords.h"

#include <QDialog>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QModelIndex;
class QTableWidget;
class TestPlanEditCP;
class TestPlanTable;

namespace Ui {
class TestPlan;
}

class TestPlan : public QDialog {
    Q_OBJECT
public:
    explicit TestPlan(QWidget* parent = nullptr);
    ~TestPlan() override;

    // The filter caption and the page titles for 0 English, 1 Russian,
    // 2 Italian; other codes change no text (messages then come in English).
    void setLanguage(int language);
    int language() const { return m_language; }

    // The plan taken last, kept across openings.
    const TestPlanSteps& steps() const { return m_steps; }
    const TestPlanInfo& info() const { return m_info; }

    // The part-number filter in effect when a database plan was last taken.
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text) { m_filterText = text; }
    // Puts filterText() into the filter field, which filters the database.
    void applyFilterText();

    // The custom plan read or made last.
    const TestPlanSteps& customRows() const { return m_customRows; }
    // Reads a plan file into customRows(); false (and customRows() as they
    // were) when it cannot be opened.
    bool loadPlanFile(const QString& path);

    TestPlanTable* injectorTable() const { return m_injectors; }

public slots:
    // The keypad's Enter is swallowed; other keys get the plain widget
    // handling, so Return and Escape neither take a plan nor close.
    void keyPressEvent(QKeyEvent* event) override;

protected:
    // Return and Enter on the focused OK button do not press it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_lineEdit_filter_id_textChanged(const QString& text);
    void on_tableView_doubleClicked(const QModelIndex& index);
    void on_pushButton_new_tp_clicked();
    void on_TestPlan_accepted();
    void on_pushButton_save_tp_clicked();
    void on_pushButton_open_tp_clicked();
    void on_pushButton_edit_tp_clicked();
    void on_tableWidget_custom_tp_cellClicked(int row, int column);
    void on_pushButton_new_tp_2_clicked();
    void on_pushButton_edit_tp_2_clicked();
    void on_pushButton_save_tp_2_clicked();
    void on_pushButton_open_tp_2_clicked();
    void on_pushButton_save_tp_3_clicked();
    void on_pushButton_open_tp_3_clicked();
    void on_pushButton_open_tp_4_clicked();
    void on_pushButton_new_tp_5_clicked();
    void on_pushButton_edit_tp_5_clicked();
    void on_pushButton_save_tp_5_clicked();
    void on_pushButton_open_tp_5_clicked();
    void on_pushButton_open_tp_6_clicked();
    void on_pushButton_new_tp_7_clicked();
    void on_pushButton_edit_tp_7_clicked();
    void on_pushButton_save_tp_7_clicked();
    void on_pushButton_open_tp_7_clicked();
    void on_tableWidget_custom_tp_4_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_5_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_7_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_6_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_2_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_3_doubleClicked(const QModelIndex& index);
    void on_tableWidget_custom_tp_doubleClicked(const QModelIndex& index);
    void on_lineEdit_filter_id_denso_usr_editingFinished();
    void on_lineEdit_filter_id_5_editingFinished();
    void on_lineEdit_filter_id_2_editingFinished();

private:
    // The plan lists and their folders.
    enum class Page { BoschUser, SiemensEmbedded, SiemensUser, DelphiEmbedded, DelphiUser, DensoEmbedded, DensoUser };
    struct PlanPage {
        QTableWidget* list;
        const char* folder;
        bool logsFileName;   // the Denso user page logs the file it reads
    };
    PlanPage planPage(Page page) const;

    enum class ReadResult { Read, NothingSelected, Unreadable };

    void fillPlanList(QTableWidget* list, const char* folder);
    void filterPlanList(QTableWidget* list, const char* folder, const QString& text);
    // The file the list's current row stands for; empty when there is none.
    QString selectedPath(const PlanPage& page) const;
    ReadResult openSelected(const PlanPage& page, QString* path = nullptr);

    bool takeCustomPlan();
    bool loadDatabasePlan();
    // Takes the plan the OK button stands for on the current page; says why
    // when there is nothing to take.
    bool takeCurrentPage();
    bool readAndTake(Page page);
    bool takeCustomRowsOrSay();
    void readTakeAndClose(Page page);

    enum class SaveOutcome { Saved, NothingToSave, Declined, Failed };
    // Writes customRows() into the page's folder and lists it anew.
    // `editedPath` is the file being edited, which may be replaced without
    // asking (its old bytes kept aside first, and the operator told, when it
    // was not read whole); any other file of the plan's name is replaced
    // only on a yes. A plan that cannot be written is Failed, and the
    // operator told why.
    SaveOutcome savePlanFile(Page page, const QString& editedPath = QString(), bool editorReturns = false);
    SaveOutcome writeCustomRows(const QString& folderPath, const QString& editedPath, bool editorReturns);
    void newPlan(Page page);
    void editPlan(Page page);
    // Runs the editor and saves what it hands back, unless that is the
    // edited file's plan unchanged; a plan that could not be saved, or that
    // the operator would not let replace another, comes back in the editor
    // as he left it.
    void editAndSave(TestPlanEditCP& editor, Page page, const QString& editedPath);

    Ui::TestPlan* ui;
    TestPlanSteps m_steps;
    TestPlanInfo m_info;
    QString m_filterText;
    TestPlanTable* m_injectors = nullptr;
    TestPlanSteps m_customRows;
    int m_language = 0;
};
