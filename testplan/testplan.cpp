/*
 * A dialog in which the operator takes a test plan, creates one or edits one. A plan is taken
 * either by assembling it from the database for the current injector row, or by reading a plan
 * file listed on one of seven maker pages. Files are read into m_customRows, and taking copies
 * them, marked embedded, into m_steps and m_info. Only a successful take accepts or closes the
 * dialog. New and Edit run TestPlanEditCP in a loop until the plan is saved or cancelled, and
 * writing checks the first step, the name and the step names. It asks before replacing another
 * file and keeps aside the old bytes of a file that was read only in part.
 */
#include "testplan/testplan.h"
#include "ui_testplan.h"

#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "testplan/plandatabase.h"
#include "testplan/planfile.h"
#include "testplan/plantexts.h"
#include "testplan/testplaneditcp.h"
#include "testplan/testplantable.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

namespace {

struct ChooserTexts {
    PlanText filter{"Filter", "Фильтр", "Filtro"};
    PlanText embeddedPage{"Embedded", "Встроенный", "Inserito"};
    PlanText userPage{"User", "Пользовательский", "Utente"};
};

const ChooserTexts kTexts;

// Shown both for an injector database that did not load at construction and for a plan database
// that assemble could not open.
void showNoDatabase()
{
    msg::information(nullptr, QStringLiteral("No db file"), QStringLiteral("No db file"));
}

} // namespace

TestPlan::TestPlan(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::TestPlan)
{
    ui->setupUi(this);

    // The injector list is loaded from the application folder; the dialog still opens after the
    // message when loading fails.
    m_injectors = new TestPlanTable(appPath(QString::fromLatin1(kInjectorDatabaseName)), this);
    if (!m_injectors->loaded())
        showNoDatabase();
    ui->tableView->setModel(m_injectors);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row 0 is made current so OK on the database page takes a row without a click.
    ui->tableView->setCurrentIndex(m_injectors->index(0, 0));

    // Every page except the database page gets its file list here; later saves and filters refill
    // single lists.
    for (Page page : {Page::BoschUser, Page::SiemensEmbedded, Page::SiemensUser, Page::DelphiEmbedded,
                      Page::DelphiUser, Page::DensoEmbedded, Page::DensoUser}) {
        const PlanPage p = planPage(page);
        fillPlanList(p.list, p.folder);
    }

    // Open and Save are run by the other commands, never by the operator.
    for (QPushButton* button : {ui->pushButton_open_tp, ui->pushButton_save_tp, ui->pushButton_open_tp_2,
                                ui->pushButton_save_tp_2, ui->pushButton_open_tp_3, ui->pushButton_save_tp_3,
                                ui->pushButton_open_tp_4, ui->pushButton_save_tp_4, ui->pushButton_open_tp_5,
                                ui->pushButton_save_tp_5, ui->pushButton_open_tp_6, ui->pushButton_save_tp_6,
                                ui->pushButton_open_tp_7, ui->pushButton_save_tp_7})
        button->hide();

    // QDialogButtonBox makes OK the default button when the chooser shows,
    // and a focused default button is pressed by Return and Enter.
    ui->buttonBox->button(QDialogButtonBox::Ok)->installEventFilter(this);
}

TestPlan::~TestPlan()
{
    delete ui;
}

void TestPlan::setLanguage(int language)
{
    // The code is stored even when unknown, so the messages still receive it and fall back to
    // English; only this dialog's own labels are left as they are.
    m_language = language;
    if (!isKnownLanguage(language))
        return;
    ui->label->setText(kTexts.filter.pick(language));
    // Tab 0 of each maker's inner tab widget is the embedded page, tab 1 the user page.
    for (QTabWidget* pages : {ui->tabWidget_bd, ui->tabWidget_bd_2, ui->tabWidget_bd_3, ui->tabWidget_bd_4}) {
        pages->setTabText(0, kTexts.embeddedPage.pick(language));
        pages->setTabText(1, kTexts.userPage.pick(language));
    }
}

void TestPlan::applyFilterText()
{
    ui->lineEdit_filter_id->setText(m_filterText);
}

TestPlan::PlanPage TestPlan::planPage(Page page) const
{
    // DensoUser leaves the switch for the final return, which also covers any value outside the
    // enum; it is the only page whose opened file name is logged.
    switch (page) {
    case Page::BoschUser:
        return {ui->tableWidget_custom_tp, PlanFolder::boschUser, false};
    case Page::SiemensEmbedded:
        return {ui->tableWidget_custom_tp_3, PlanFolder::siemensEmbedded, false};
    case Page::SiemensUser:
        return {ui->tableWidget_custom_tp_2, PlanFolder::siemensUser, false};
    case Page::DelphiEmbedded:
        return {ui->tableWidget_custom_tp_4, PlanFolder::delphiEmbedded, false};
    case Page::DelphiUser:
        return {ui->tableWidget_custom_tp_5, PlanFolder::delphiUser, false};
    case Page::DensoEmbedded:
        return {ui->tableWidget_custom_tp_6, PlanFolder::densoEmbedded, false};
    case Page::DensoUser:
        break;
    }
    return {ui->tableWidget_custom_tp_7, PlanFolder::densoUser, true};
}

// ---- plan lists

void TestPlan::fillPlanList(QTableWidget* list, const char* folder)
{
    const QStringList files = PlanFolder::planFiles(PlanFolder::path(folder));
    // Rows are cleared first so that no item of the previous list survives the refill.
    list->setRowCount(0);
    list->setColumnCount(1);
    list->setRowCount(files.size());
    for (int row = 0; row < files.size(); ++row) {
        auto* item = new QTableWidgetItem(files.at(row));
        // The row stands for this file whatever its cell shows.
        item->setData(Qt::UserRole, files.at(row));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        list->setItem(row, 0, item);
    }
}

void TestPlan::filterPlanList(QTableWidget* list, const char* folder, const QString& text)
{
    fillPlanList(list, folder);
    // Walks from the bottom so that removing a row does not shift rows still to be checked.
    // Matching is a case-sensitive substring test on the file name: "abc" keeps "xabcx.csv" but
    // not "ABC.csv", and empty text keeps every row.
    for (int row = list->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* item = list->item(row, 0);
        if (!item || !item->data(Qt::UserRole).toString().contains(text))
            list->removeRow(row);
    }
    list->viewport()->update();
}

QString TestPlan::selectedPath(const PlanPage& page) const
{
    // currentRow is -1 with no current cell and can point past the end after rows were removed, so
    // both cases give the empty path.
    const int row = page.list->currentRow();
    if (row < 0 || row >= page.list->rowCount())
        return QString();
    const QTableWidgetItem* item = page.list->item(row, 0);
    const QString fileName = item ? item->data(Qt::UserRole).toString() : QString();
    if (fileName.isEmpty())
        return QString();
    return PlanFolder::path(page.folder) + fileName;
}

TestPlan::ReadResult TestPlan::openSelected(const PlanPage& page, QString* pathOut)
{
    const QString path = selectedPath(page);
    // The path is handed back even when reading fails, so the caller can show which file could not
    // be read.
    if (pathOut)
        *pathOut = path;
    if (path.isEmpty())
        return ReadResult::NothingSelected;
    if (page.logsFileName)
        logLine(QStringLiteral("filename: ") + path);
    return loadPlanFile(path) ? ReadResult::Read : ReadResult::Unreadable;
}

bool TestPlan::loadPlanFile(const QString& path)
{
    logLine(QStringLiteral("TestPlan file:  ") + path);
    const std::optional<TestPlanSteps> steps = PlanFile::read(path);
    if (!steps)
        return false;
    logLine(QStringLiteral("Opened"));
    // m_customRows is replaced only on success; a failed read leaves the plan read earlier in
    // place.
    m_customRows = *steps;
    return true;
}

// ---- taking a plan

bool TestPlan::takeCustomPlan()
{
    // The embedded marks are also written into m_customRows, so a later save writes them too.
    const std::optional<TakenPlan> taken = ::takeCustomPlan(m_customRows);
    if (!taken)
        return false;
    m_steps = taken->steps;
    m_info = taken->info;
    return true;
}

bool TestPlan::loadDatabasePlan()
{
    // shownRow maps the view's row into the filtered list and gives nothing when there is no such
    // row.
    const std::optional<TestPlanStep> injector = m_injectors->shownRow(ui->tableView->currentIndex().row());
    if (!injector)
        return false;
    const DatabasePlan plan = PlanDatabase::assemble(*injector, appPath(QString::fromLatin1(kPlanDatabaseName)));
    // The plan is still taken after the message, with whatever assemble returned.
    if (!plan.opened)
        showNoDatabase();
    m_steps = plan.plan.steps;
    m_info = plan.plan.info;
    // The filter text is kept so applyFilterText can put it back into the field later.
    m_filterText = ui->lineEdit_filter_id->text();
    return true;
}

bool TestPlan::takeCustomRowsOrSay()
{
    if (takeCustomPlan())
        return true;
    // Empty rows mean nothing was read; rows that are present but were refused mean the first step
    // is short.
    if (m_customRows.isEmpty())
        PlanMessages::nothingSelected(this, m_language);
    else
        PlanMessages::incomplete(this, m_language);
    return false;
}

bool TestPlan::readAndTake(Page page)
{
    QString path;
    switch (openSelected(planPage(page), &path)) {
    case ReadResult::NothingSelected:
        PlanMessages::nothingSelected(this, m_language);
        return false;
    case ReadResult::Unreadable:
        PlanMessages::unreadable(this, m_language, path);
        return false;
    case ReadResult::Read:
        break;
    }
    // A read succeeded, so a refusal here can only mean the first step is incomplete.
    if (takeCustomPlan())
        return true;
    PlanMessages::incomplete(this, m_language);
    return false;
}

bool TestPlan::takeCurrentPage()
{
    // Maker tab 0 holds the database as its embedded page and the Bosch user files; tabs 1 to 3
    // hold Siemens, Delphi and Denso, each with an embedded and a user page.
    const int maker = ui->tabWidget->currentIndex();
    switch (maker) {
    case 0:
        if (ui->tabWidget_bd->currentIndex() == 0) {
            if (loadDatabasePlan())
                return true;
            PlanMessages::nothingSelected(this, m_language);
            return false;
        }
        // The highlighted row's own file, read anew: a click read it, but the
        // keys move the row without reading, and the read may have failed.
        if (!selectedPath(planPage(Page::BoschUser)).isEmpty())
            return readAndTake(Page::BoschUser);
        // With no row highlighted, the rows read earlier are taken, or the operator is told why
        // not.
        return takeCustomRowsOrSay();
    case 1:
        return readAndTake(ui->tabWidget_bd_2->currentIndex() == 0 ? Page::SiemensEmbedded : Page::SiemensUser);
    case 2:
        return readAndTake(ui->tabWidget_bd_3->currentIndex() == 0 ? Page::DelphiEmbedded : Page::DelphiUser);
    case 3:
        return readAndTake(ui->tabWidget_bd_4->currentIndex() == 0 ? Page::DensoEmbedded : Page::DensoUser);
    default:
        return false;
    }
}

void TestPlan::readTakeAndClose(Page page)
{
    if (readAndTake(page))
        close();
}

void TestPlan::on_buttonBox_clicked(QAbstractButton*)
{
    // The dialog closes only once a plan has been taken: with nothing to
    // take the operator is told so and can choose again.
    if (takeCurrentPage())
        accept();
}

// Empty slot; taking the plan happens in on_buttonBox_clicked before accept.
void TestPlan::on_TestPlan_accepted() {}

// ---- the database page

void TestPlan::on_lineEdit_filter_id_textChanged(const QString& text)
{
    // The current injector is remembered by its row in the full list, since view rows change with
    // the filter.
    const int currentInjector = m_injectors->allRowOf(ui->tableView->currentIndex().row());
    m_injectors->setFilter(text);
    // The injector that was current stays current while it is shown; else
    // the first match becomes current, so OK takes a row that is listed.
    int row = m_injectors->shownRowOf(currentInjector);
    if (row < 0 && m_injectors->shownCount() > 0)
        row = 0;
    if (row >= 0)
        ui->tableView->setCurrentIndex(m_injectors->index(row, 0));
    // The count is of rows the filter shows, not of the whole list.
    ui->label_test->setText(QStringLiteral("pumps: ") + QString::number(m_injectors->shownCount()));
}

void TestPlan::on_tableView_doubleClicked(const QModelIndex&)
{
    logLine(QStringLiteral("Bosch emb tp cliced"));
    // Closes without accept(), unlike OK; a row that yields no plan leaves the dialog open without
    // a message.
    if (loadDatabasePlan())
        close();
}

// ---- opening the selected file

void TestPlan::on_pushButton_open_tp_clicked() { openSelected(planPage(Page::BoschUser)); }
// The numbered buttons follow planPage's lists: _2 is the Siemens user page and _3 the Siemens
// embedded page.
void TestPlan::on_pushButton_open_tp_2_clicked() { openSelected(planPage(Page::SiemensUser)); }
void TestPlan::on_pushButton_open_tp_3_clicked() { openSelected(planPage(Page::SiemensEmbedded)); }
void TestPlan::on_pushButton_open_tp_4_clicked() { openSelected(planPage(Page::DelphiEmbedded)); }
void TestPlan::on_pushButton_open_tp_5_clicked() { openSelected(planPage(Page::DelphiUser)); }
void TestPlan::on_pushButton_open_tp_6_clicked() { openSelected(planPage(Page::DensoEmbedded)); }
void TestPlan::on_pushButton_open_tp_7_clicked() { openSelected(planPage(Page::DensoUser)); }

void TestPlan::on_tableWidget_custom_tp_cellClicked(int, int)
{
    // A single click on the Bosch user list reads the file at once into m_customRows, which OK and
    // Save then use.
    on_pushButton_open_tp_clicked();
}

// ---- double-clicks

void TestPlan::on_tableWidget_custom_tp_doubleClicked(const QModelIndex&)
{
    // The click before it has read the file; OK takes it.
    logLine(QStringLiteral("Bosh user tp cliced"));
}

void TestPlan::on_tableWidget_custom_tp_2_doubleClicked(const QModelIndex&)
{
    // Unlike the Bosch user list, a double-click here reads the highlighted file afresh and closes
    // once it is taken.
    logLine(QStringLiteral("Siemens usr clicked"));
    readTakeAndClose(Page::SiemensUser);
}

void TestPlan::on_tableWidget_custom_tp_3_doubleClicked(const QModelIndex&)
{
    logLine(QStringLiteral("Siemens emb clicked"));
    readTakeAndClose(Page::SiemensEmbedded);
}

// The Delphi and Denso pages behave the same way: read, take and close only on success.
void TestPlan::on_tableWidget_custom_tp_4_doubleClicked(const QModelIndex&) { readTakeAndClose(Page::DelphiEmbedded); }
void TestPlan::on_tableWidget_custom_tp_5_doubleClicked(const QModelIndex&) { readTakeAndClose(Page::DelphiUser); }
void TestPlan::on_tableWidget_custom_tp_6_doubleClicked(const QModelIndex&) { readTakeAndClose(Page::DensoEmbedded); }
void TestPlan::on_tableWidget_custom_tp_7_doubleClicked(const QModelIndex&) { readTakeAndClose(Page::DensoUser); }

// ---- user list filters

void TestPlan::on_lineEdit_filter_id_2_editingFinished()
{
    const PlanPage p = planPage(Page::SiemensUser);
    // The list is filtered when editing finishes, not on every keystroke, and it is rebuilt from
    // the folder each time.
    filterPlanList(p.list, p.folder, ui->lineEdit_filter_id_2->text());
}

void TestPlan::on_lineEdit_filter_id_5_editingFinished()
{
    const PlanPage p = planPage(Page::DelphiUser);
    filterPlanList(p.list, p.folder, ui->lineEdit_filter_id_5->text());
}

void TestPlan::on_lineEdit_filter_id_denso_usr_editingFinished()
{
    const PlanPage p = planPage(Page::DensoUser);
    filterPlanList(p.list, p.folder, ui->lineEdit_filter_id_denso_usr->text());
}

// ---- saving, New and Edit

TestPlan::SaveOutcome TestPlan::savePlanFile(Page page, const QString& editedPath, bool editorReturns)
{
    // The list is refilled whatever the outcome, so a new or replaced file appears at once.
    const PlanPage p = planPage(page);
    const QString folderPath = PlanFolder::path(p.folder);
    const SaveOutcome outcome = writeCustomRows(folderPath, editedPath, editorReturns);
    fillPlanList(p.list, p.folder);
    p.list->viewport()->update();
    return outcome;
}

TestPlan::SaveOutcome TestPlan::writeCustomRows(const QString& folderPath, const QString& editedPath,
                                                bool editorReturns)
{
    // Nothing read or edited: no message is shown and nothing is written.
    if (m_customRows.isEmpty())
        return SaveOutcome::NothingToSave;
    if (!customPlanCounts(m_customRows)) {
        PlanMessages::incompleteFirstStep(this, m_language);
        return SaveOutcome::Failed;
    }
    const QString name = PlanFile::planName(m_customRows);
    if (!PlanFile::isUsableName(name, folderPath)) {
        PlanMessages::unusableName(this, m_language, name, PlanFolder::maxFileNameBytes(folderPath));
        return SaveOutcome::Failed;
    }
    // Index of the first step whose name would break the file, or -1 when every name can be
    // written.
    const int unwritable = PlanFile::unwritableStep(m_customRows);
    if (unwritable >= 0) {
        PlanMessages::unusableStepName(this, m_language, stepField(m_customRows.at(unwritable), PlanField::stepName));
        return SaveOutcome::Failed;
    }
    const QString target = PlanFile::targetPath(folderPath, m_customRows);
    // The operator is asked only when a file already stands at the target and it is not the file
    // being edited, for example when an edited plan is renamed onto another plan's file.
    const bool replacesAnother = QFileInfo(target).isFile()
        && (editedPath.isEmpty() || QFileInfo(target) != QFileInfo(editedPath));
    if (replacesAnother && !PlanMessages::confirmReplace(this, m_language, name))
        return SaveOutcome::Declined;
    // Written over the file it was read from, a plan holds only what the
    // reader took of that file: whatever else the file held is kept first.
    PlanFile::KeptAside aside;
    // Only an edit saved under its own name writes over its source; a new or renamed plan keeps
    // nothing aside.
    if (!editedPath.isEmpty() && QFileInfo(target) == QFileInfo(editedPath)) {
        aside = PlanFile::keepAsideIfNotWhole(target);
        if (aside.needed && !aside.kept) {
            PlanMessages::notKeptAside(this, m_language, target, aside, editorReturns);
            return SaveOutcome::Failed;
        }
    }
    const PlanFile::WriteResult result = PlanFile::write(folderPath, m_customRows);
    if (result == PlanFile::WriteResult::Written) {
        if (aside.kept)
            PlanMessages::keptAside(this, m_language, target, aside.path);
        return SaveOutcome::Saved;
    }
    // The old file stands whole: the copy of it is not needed.
    PlanFile::dropKeptAside(aside);
    // The reason shown comes from reasonText; the path is the full target path.
    PlanMessages::writeFailed(this, m_language, name, target, result, editorReturns);
    return SaveOutcome::Failed;
}

void TestPlan::on_pushButton_save_tp_clicked() { savePlanFile(Page::BoschUser); }
void TestPlan::on_pushButton_save_tp_2_clicked() { savePlanFile(Page::SiemensUser); }
void TestPlan::on_pushButton_save_tp_3_clicked() { savePlanFile(Page::SiemensEmbedded); }
void TestPlan::on_pushButton_save_tp_5_clicked() { savePlanFile(Page::DelphiUser); }
void TestPlan::on_pushButton_save_tp_7_clicked() { savePlanFile(Page::DensoUser); }

void TestPlan::newPlan(Page page)
{
    // A new plan starts from an empty editor with no edited path, so any existing file of its name
    // needs a Yes before it is replaced.
    TestPlanEditCP editor(this);
    editor.setLanguage(m_language);
    editAndSave(editor, page, QString());
}

void TestPlan::editPlan(Page page)
{
    QString path;
    // With no file selected, Edit returns silently, unlike taking a plan.
    switch (openSelected(planPage(page), &path)) {
    case ReadResult::NothingSelected:
        return;
    case ReadResult::Unreadable:
        PlanMessages::unreadable(this, m_language, path);
        return;
    case ReadResult::Read:
        break;
    }
    TestPlanEditCP editor(this);
    editor.setLanguage(m_language);
    editor.setSteps(m_customRows);
    editor.fillStepsTable();
    // A plan given another name is written under it; the old file stays.
    editAndSave(editor, page, path);
}

void TestPlan::editAndSave(TestPlanEditCP& editor, Page page, const QString& editedPath)
{
    // The rows from before editing are put back on cancel, so a plan that was never saved does not
    // stay behind as the chooser's plan.
    const TestPlanSteps before = m_customRows;
    editor.setPlanFolder(PlanFolder::path(planPage(page).folder));
    editor.setModal(true);
    // The operator's plan is not lost to a save that fails, nor to his No
    // to replacing another plan of its name: the editor comes back with it,
    // as it was left, until it is saved or cancelled.
    while (editor.exec() == QDialog::Accepted) {
        m_customRows = editor.steps();
        // A plan OK hands back as it was read is not written: the file stays
        // as it was, also what of it the reader could not take.
        if (!editedPath.isEmpty() && m_customRows == before)
            return;
        const SaveOutcome outcome = savePlanFile(page, editedPath, true);
        // Saved and NothingToSave end the loop; Failed and Declined show the editor again with the
        // steps as they were left.
        if (outcome != SaveOutcome::Failed && outcome != SaveOutcome::Declined)
            return;
    }
    // Cancel or the window's close button keep everything as it was.
    m_customRows = before;
}

void TestPlan::on_pushButton_new_tp_clicked() { newPlan(Page::BoschUser); }
void TestPlan::on_pushButton_new_tp_2_clicked() { newPlan(Page::SiemensUser); }
void TestPlan::on_pushButton_new_tp_5_clicked() { newPlan(Page::DelphiUser); }
void TestPlan::on_pushButton_new_tp_7_clicked() { newPlan(Page::DensoUser); }

void TestPlan::on_pushButton_edit_tp_clicked() { editPlan(Page::BoschUser); }
void TestPlan::on_pushButton_edit_tp_2_clicked() { editPlan(Page::SiemensUser); }
void TestPlan::on_pushButton_edit_tp_5_clicked() { editPlan(Page::DelphiUser); }
void TestPlan::on_pushButton_edit_tp_7_clicked() { editPlan(Page::DensoUser); }

// ---- keys

bool TestPlan::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the OK button: Return and Enter key presses are consumed there, and every other
    // event goes on to QDialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TestPlan::keyPressEvent(QKeyEvent* event)
{
    // The keypad Enter key is swallowed here. Other keys go to QWidget's handler, skipping
    // QDialog's own, so QDialog's handling of Return and Escape is not reached from this path.
    if (event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
