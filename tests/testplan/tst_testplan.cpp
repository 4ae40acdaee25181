// The plan chooser over real plan folders and databases in a temporary
// application folder: the lists and their order, taking a plan from every
// page, the database filter, New and Edit with the editor, the names and
// files it refuses, and the keys that must not close it.

#include "support/testsupport.h"
#include "support/unwritablefolder.h"

#include "base/seams.h"
#include "chooserdriver.h"
#include "planfixtures.h"
#include "testplan/testplan.h"
#include "testplan/testplaneditcp.h"
#include "testplan/testplantable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <memory>
#include <unistd.h>

using namespace chooserdriver;
using namespace korvanetest;
using namespace planfixtures;

namespace {

// Looks up one of the chooser's plan lists by its object name; planPages() holds the seven names
// the tests use.
QTableWidget* list(QWidget& chooser, const QString& name)
{
    return child<QTableWidget>(chooser, name);
}

// Collects the column-0 text of every row in row order. A row with no item gives an empty string,
// so each position still matches its row, and rowOf relies on that.
QStringList listed(QTableWidget* table)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << (table->item(row, 0) ? table->item(row, 0)->text() : QString());
    return out;
}

// Gives the row whose column-0 text is exactly fileName, such as "Chosen.csv", or -1 when it is
// not listed. The tests look rows up by name because the lists are ordered by file size, not by
// name.
int rowOf(QTableWidget* table, const QString& fileName)
{
    return listed(table).indexOf(fileName);
}

// One page of the chooser: its place in the tabs, its list and folder.
struct ListPage {
    // Index of the outer maker tab in "tabWidget", 0 to 3.
    int maker;
    // Index of the inner tab within that maker: 0 is the page titled Embedded and 1 the page
    // titled User, as pageTitlesFollowTheLanguage checks.
    int page;
    QString listName;   // empty for the database page
    // Path of the page's plan folder, relative to the temporary application folder.
    QString folder;
};

// Lists the seven list pages. Maker 0 has only its user page here, because its page 0 holds the
// injector database view ("tableView"). The order matters: data rows such as listDoubleClicks_data
// refer to these entries by index 0 to 6. The list is built once, so the references handed out
// stay valid.
const QList<ListPage>& planPages()
{
    static const QList<ListPage> pages{
        {0, 1, "tableWidget_custom_tp", "custom_tp/bosch"},
        {1, 0, "tableWidget_custom_tp_3", "custom_tp/siemens_emb"},
        {1, 1, "tableWidget_custom_tp_2", "custom_tp/siemens_usr"},
        {2, 0, "tableWidget_custom_tp_4", "custom_tp/delphi_emb"},
        {2, 1, "tableWidget_custom_tp_5", "custom_tp/delphi_usr"},
        {3, 0, "tableWidget_custom_tp_6", "custom_tp/denso_emb"},
        {3, 1, "tableWidget_custom_tp_7", "custom_tp/denso_usr"},
    };
    return pages;
}

// Sends a single click before the double click, as a real double click does, so the cell is
// current when the double-click event arrives.
void doubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = cellCentre(view, index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Builds the steps the chooser is expected to return after it takes a plan from a list page: the
// same steps with the embeddedMark field set to this literal. The steps are taken by value, so the
// caller's copy is not changed.
TestPlanSteps markedPlan(TestPlanSteps steps)
{
    for (TestPlanStep& step : steps)
        step[PlanField::embeddedMark] = QStringLiteral("embeddded");
    return steps;
}

// Writes a plan of `steps` steps named planName to folder/planName.csv and returns the path
// dir.write gives back. For example, ("custom_tp/siemens_usr", "Kept", 2) gives a two-step
// Kept.csv. Tests use that path to delete the file and to match it in message texts.
QString writePlan(const TempAppDir& dir, const QString& folder, const QString& planName, int steps)
{
    return dir.write(folder + "/" + planName + ".csv", planBytes(editorPlan(planName, steps)));
}

// A database of three injectors and a plan database for them.
void writeDatabases(const TempAppDir& dir)
{
    // Injectors 11, 22 and 33 appear at database rows 0, 1 and 2, as the filter and selection
    // tests expect.
    dir.write("injectors_bosch.csv", injectorDatabase({injectorRow("11", "0445010011", "CP1"),
                                                       injectorRow("22", "0445020022", "CR/CP2 L"),
                                                       injectorRow("33", "0986440033", "HP0")}));
    // Plan rows are keyed by injector id, and "22 33" applies to both ids. Taking injector 22
    // gives steps "both" then "b22", and injector 11 gives "a11" then "c11", in the order the rows
    // appear in the file.
    dir.write("testplans_bosch.csv", planDatabase({planRow("11", "a11", "400", "210"), planRow("22 33", "both"),
                                                   planRow("22", "b22", "500", "220"), planRow("11", "c11")}));
}

// Gives each step's stepName field in step order, so a taken plan can be compared by its step
// names alone.
QStringList stepNames(const TestPlanSteps& steps)
{
    QStringList out;
    for (const TestPlanStep& step : steps)
        out << stepField(step, PlanField::stepName);
    return out;
}

// Runs `edit` on the plan editor when it opens next, within the guard's
// life; an editor left open is cancelled, so the test ends.
[[nodiscard]] ModalHook whenEditorOpens(std::function<void(TestPlanEditCP*)> edit)
{
    // The edit runs first and may itself close the editor with OK or Cancel; the isVisible check
    // rejects only an editor the edit left open.
    return whenModal<TestPlanEditCP>(
        [edit](TestPlanEditCP* editor) {
            edit(editor);
            if (editor->isVisible())
                editor->reject();
        },
        30000);
}

// Clicks the chooser's `button` and runs `edit` on the plan editor it
// opens. An editor left open (a failed check inside `edit`) is cancelled,
// so the test ends.
void editThrough(TestPlan& chooser, const char* button, std::function<void(TestPlanEditCP*)> edit)
{
    // The hook is armed before the click, because the click opens the modal editor and does not
    // return until the editor closes. hasActed then shows that the editor opened at all.
    const ModalHook hook = whenEditorOpens(std::move(edit));
    QTest::mouseClick(child<QPushButton>(chooser, QString::fromLatin1(button)), Qt::LeftButton);
    QVERIFY(hook.hasActed());
}

void clickEditorButton(TestPlanEditCP* editor, const char* name)
{
    // Presses a button in the editor by its object name. The editor must still be open.
    QTest::mouseClick(child<QAbstractButton>(*editor, QString::fromLatin1(name)), Qt::LeftButton);
}

void editorOk(TestPlanEditCP* editor)
{
    // Presses the editor's OK button. Whether the editor then closes depends on the checks it runs
    // on save, as several tests below show.
    QTest::mouseClick(child<QDialogButtonBox>(*editor, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void editorCancel(TestPlanEditCP* editor)
{
    QTest::mouseClick(child<QDialogButtonBox>(*editor, "buttonBox")->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
}

// Gives the plan a name as the operator does (the name reaches every step
// when the field is left) and presses OK.
void renameAndOk(TestPlanEditCP* editor, const QString& name)
{
    // setText does not emit editingFinished, so the signal is emitted by hand. Without it the new
    // name would never reach the steps, and OK would save under the old name.
    QLineEdit* field = child<QLineEdit>(*editor, "lineEdit_pump_name");
    field->setText(name);
    emit field->editingFinished();
    editorOk(editor);
}

// Cancels a dialog each time it shows again, for as long as it lives: an
// editor that comes back after a refused save then ends at once.
class CancelWhenShownAgain : public QObject {
public:
    explicit CancelWhenShownAgain(QDialog* dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
    }
    // The reject is queued with a zero timer so it runs once the dialog's own event loop is
    // running again. Returning false lets the Show go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, static_cast<QDialog*>(watched), &QDialog::reject);
        return false;
    }
};

QPoint rowCentre(QTableWidget* table, int row)
{
    return table->visualItemRect(table->item(row, 0)).center();
}

// Moves the editor's highlighted step from row 0 to row `to` the way `how`
// names.
void moveToStep(QTableWidget* table, const QString& how, int to)
{
    // Each branch starts with row 0 current. "keys" presses Down `to` times, and any other name,
    // "program" in the data, sets the current cell with no input event at all.
    QWidget* area = table->viewport();
    if (how == QLatin1String("left drag")) {
        QTest::mousePress(area, Qt::LeftButton, {}, rowCentre(table, 0));
        // The move event is built by hand so that it carries the held left button between the
        // press on row 0 and the release on row `to`.
        QMouseEvent move(QEvent::MouseMove, rowCentre(table, to), area->mapToGlobal(rowCentre(table, to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, rowCentre(table, to));
    } else if (how == QLatin1String("right click")) {
        // A right click on the target row; the test checks that the form follows the current row
        // however it was reached.
        QTest::mouseClick(area, Qt::RightButton, {}, rowCentre(table, to));
    } else if (how == QLatin1String("middle click")) {
        QTest::mouseClick(area, Qt::MiddleButton, {}, rowCentre(table, to));
    } else if (how == QLatin1String("keys")) {
        // Each Down press moves the current row by one, so `to` presses move from row 0 to row
        // `to`.
        for (int row = 0; row < to; ++row)
            QTest::keyClick(table, Qt::Key_Down);
    } else {
        table->setCurrentCell(to, 0);
    }
}

} // namespace

class TestChooser : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Empties the record of shown message boxes before each test, so each test's box counts
        // and first()/last() refer only to its own boxes.
        boxes().clear();
    }

    // Checks the chooser as built with both databases present, before it is shown.
    void formAtConstruction()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        QCOMPARE(chooser.windowTitle(), QStringLiteral("TestPlan"));
        QCOMPARE(chooser.size(), QSize(796, 489));
        QTabWidget* makers = child<QTabWidget>(chooser, "tabWidget");
        QCOMPARE(makers->count(), 4);
        QCOMPARE(makers->currentIndex(), 0);
        QCOMPARE(makers->iconSize(), QSize(100, 70));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!makers->tabIcon(i).isNull());
            QCOMPARE(makers->tabText(i), QString());
        }
        // Starting inner page for each maker: makers 0 and 1 start on page 0, and makers 2 and 3
        // on page 1.
        const QList<int> currentPages{0, 0, 1, 1};
        for (int maker = 0; maker < 4; ++maker) {
            // The first maker's inner tab widget has no suffix, and the others end in _2 to _4;
            // for example, maker 2 gives "tabWidget_bd_3".
            const QString name = maker == 0 ? QStringLiteral("tabWidget_bd") : QStringLiteral("tabWidget_bd_%1").arg(maker + 1);
            QTabWidget* pages = child<QTabWidget>(chooser, name);
            QCOMPARE(pages->currentIndex(), currentPages.at(maker));
            QCOMPARE(pages->iconSize(), QSize(50, 30));
            QVERIFY(!pages->tabIcon(0).isNull() && !pages->tabIcon(1).isNull());
        }
        // The open and save buttons of all seven list pages start hidden; unusableNamesAreRefused
        // still presses one from code.
        for (const char* suffix : {"", "_2", "_3", "_4", "_5", "_6", "_7"}) {
            QVERIFY(child<QPushButton>(chooser, QStringLiteral("pushButton_open_tp") + suffix)->isHidden());
            QVERIFY(child<QPushButton>(chooser, QStringLiteral("pushButton_save_tp") + suffix)->isHidden());
        }
        // Suffixes _3, _4 and _6 belong to the three embedded list pages in planPages(), where New
        // and Edit are disabled.
        for (const char* suffix : {"_3", "_4", "_6"}) {
            QVERIFY(!child<QPushButton>(chooser, QStringLiteral("pushButton_new_tp") + suffix)->isEnabled());
            QVERIFY(!child<QPushButton>(chooser, QStringLiteral("pushButton_edit_tp") + suffix)->isEnabled());
        }
        QCOMPARE(child<QLabel>(chooser, "label_test")->text(), QStringLiteral("-"));
        QTableView* view = child<QTableView>(chooser, "tableView");
        // The database view starts with row 0 current, so OK right after opening takes injector
        // 11, as returnNeverPressesOk relies on.
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->font().pointSize(), 16);
        QCOMPARE(view->horizontalHeader()->defaultSectionSize(), 230);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Three rows, one for each injector that writeDatabases writes.
        QCOMPARE(chooser.injectorTable()->rowCount(), 3);
        QVERIFY(boxes().shown.isEmpty());
    }

    void missingInjectorDatabaseIsReported()
    {
        // No database is written in this folder, so building the chooser alone must show exactly
        // one box, with no parent.
        TempAppDir dir;
        TestPlan chooser;
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().parent, nullptr);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Information);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("No db file"));
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("No db file"));
        QCOMPARE(chooser.injectorTable()->rowCount(), 0);
    }

    void listOrder_data()
    {
        // One data row per list page, named after its folder and holding its index in planPages().
        QTest::addColumn<int>("page");
        for (int i = 0; i < planPages().size(); ++i)
            QTest::newRow(qPrintable(planPages().at(i).folder)) << i;
    }

    void listOrder()
    {
        QFETCH(int, page);
        const ListPage target = planPages().at(page);
        TempAppDir dir;
        // File sizes are 30, 10, 10 and 20 bytes; the hidden file has 25, a link points to a.csv,
        // and a subfolder sits beside them.
        dir.write(target.folder + "/a.csv", QByteArray(30, 'x'));
        dir.write(target.folder + "/b.csv", QByteArray(10, 'x'));
        dir.write(target.folder + "/c.csv", QByteArray(10, 'x'));
        dir.write(target.folder + "/d.csv", QByteArray(20, 'x'));
        dir.write(target.folder + "/.hidden.csv", QByteArray(25, 'x'));
        QVERIFY(QFile::link(dir.filePath(target.folder + "/a.csv"), dir.filePath(target.folder + "/link.csv")));
        QDir().mkpath(dir.filePath(target.folder + "/sub"));
        // The result is c, b (both 10 bytes, in reverse name order), then d (20), .hidden (25) and
        // a (30). The hidden file is listed, while the link and the subfolder are not.
        TestPlan chooser;
        // Smallest first, equal sizes in reverse order of their names.
        QCOMPARE(listed(list(chooser, target.listName)), (QStringList{"c.csv", "b.csv", "d.csv", ".hidden.csv", "a.csv"}));
        // The other six lists stay empty, so each page reads only its own folder.
        for (const ListPage& other : planPages())
            if (other.listName != target.listName)
                QCOMPARE(list(chooser, other.listName)->rowCount(), 0);
    }

    void listsAreNotEditable()
    {
        TempAppDir dir;
        // One single-step plan P.csv on every page, so each list has an item at row 0 to inspect.
        for (const ListPage& target : planPages())
            writePlan(dir, target.folder, "P", 1);
        TestPlan chooser;
        for (const ListPage& target : planPages()) {
            QTableWidget* table = list(chooser, target.listName);
            QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
            QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
            QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
    }

    void okTakesThePlanOfEveryPage_data()
    {
        QTest::addColumn<int>("page");
        for (int i = 0; i < planPages().size(); ++i)
            QTest::newRow(qPrintable(planPages().at(i).folder)) << i;
    }

    // Every page also gets a four-step "Other" plan, so taking a plan from the wrong page or row
    // would show up as a wrong step count.
    void okTakesThePlanOfEveryPage()
    {
        QFETCH(int, page);
        const ListPage target = planPages().at(page);
        TempAppDir dir;
        writeDatabases(dir);
        for (const ListPage& other : planPages())
            writePlan(dir, other.folder, "Other", 4);
        writePlan(dir, target.folder, "Chosen", 2);
        TestPlan chooser;
        // A filter text set beforehand must come through unchanged, because taking a plan from a
        // list page does not touch the database filter.
        chooser.setFilterText("kept");
        chooser.show();
        showPage(chooser, target.maker, target.page);
        QTableWidget* table = list(chooser, target.listName);
        // Chosen has two steps and Other four, so their sizes set their order; the row is found by
        // name so the test does not depend on it.
        const int row = rowOf(table, "Chosen.csv");
        if (target.maker == 0)
            clickCell(table, row);   // the Bosch user page reads on a click
        else
            table->setCurrentCell(row, 0);
        clickOk(chooser);

        QVERIFY(boxes().shown.isEmpty());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QVERIFY(!chooser.isVisible());
        // info() holds label and value pairs, so the values sit at odd indices: value(1) is the
        // part number and value(5) the step count.
        QCOMPARE(chooser.steps(), markedPlan(editorPlan("Chosen", 2)));
        QCOMPARE(chooser.info(), (TestPlanInfo{"\nPart number", "Chosen", "\nTest type", "L", "\nSteps", "2",
                                               "\nSwap pressuare, kPa", "500"}));
        QCOMPARE(chooser.filterText(), QStringLiteral("kept"));
        // Taking does not change the file.
        QCOMPARE(dir.read(target.folder + "/Chosen.csv"), planBytes(editorPlan("Chosen", 2)));
    }

    void okOnTheDatabasePage()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        // Row 1 is injector 22 (0445020022), so its plan is "both" then "b22" from the plan
        // database.
        child<QTableView>(chooser, "tableView")->setCurrentIndex(chooser.injectorTable()->index(1, 0));
        clickOk(chooser);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(stepNames(chooser.steps()), (QStringList{"both", "b22"}));
        QCOMPARE(chooser.info(), (TestPlanInfo{"\nPart number", "0445020022", "\nTest type", "CR/CP2 L", "\nSteps", "2",
                                               "\nSwap pressuare, kPa", "500", "\nReverse pressuare, kPa", "220"}));
        // No filter was typed, so the filter text stays empty.
        QCOMPARE(chooser.filterText(), QString());
    }

    void okWithNothingToTakeSaysSo_data()
    {
        QTest::addColumn<int>("maker");
        QTest::addColumn<int>("page");
        // On maker 0's user page OK needs a plan read by a click, so showing the page without
        // clicking leaves nothing to take; the other six pages simply have no current row.
        QTest::newRow("Bosch user, nothing read") << 0 << 1;
        for (const ListPage& target : planPages())
            if (target.maker > 0)
                QTest::newRow(qPrintable(target.folder + ", no current row")) << target.maker << target.page;
    }

    void okWithNothingToTakeSaysSo()
    {
        QFETCH(int, maker);
        QFETCH(int, page);
        TempAppDir dir;
        writeDatabases(dir);
        for (const ListPage& target : planPages())
            writePlan(dir, target.folder, "P", 1);
        TestPlan chooser;
        // Language 1 gives the Russian box texts compared below.
        chooser.setLanguage(1);
        chooser.show();
        // A plan taken before, to be kept.
        child<QTableView>(chooser, "tableView")->setCurrentIndex(chooser.injectorTable()->index(0, 0));
        clickOk(chooser);
        const TestPlanSteps before = chooser.steps();
        QCOMPARE(before.size(), 2);
        // The earlier OK closed the chooser, so it is shown again before the second try.
        chooser.show();

        showPage(chooser, maker, page);
        clickOk(chooser);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.title, QString::fromUtf8("Нет тест плана"));
        QCOMPARE(boxes().shown.first().request.text, QString::fromUtf8("Тест план не выбран."));
        QVERIFY(chooser.isVisible());
        QCOMPARE(chooser.steps(), before);
    }

    void okWithAnUnusablePlanSaysSo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // A three-field first line put before a complete plan, so only the first step is short.
        const QByteArray shortPlan = QByteArray("a,b,c,\n") + planBytes(editorPlan("P", 1));
        QTest::newRow("first step too short") << shortPlan << QStringLiteral("The test plan has no complete first step");
        // A 119-field step counts as incomplete, while damagedPlanFilesEditSafely shows that a
        // 125-field first step is taken.
        QTest::newRow("119 fields") << planBytes({numberedStep(119)}) << QStringLiteral("The test plan has no complete first step");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("The test plan has no complete first step");
        QTest::newRow("only a blank line") << QByteArray("\r\n") << QStringLiteral("The test plan has no complete first step");
    }

    void okWithAnUnusablePlanSaysSo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TempAppDir dir;
        writeDatabases(dir);
        // The only file on maker 2's user page, so it is row 0 there.
        dir.write("custom_tp/delphi_usr/bad.csv", bytes);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 2, 1);
        list(chooser, "tableWidget_custom_tp_5")->setCurrentCell(0, 0);
        clickOk(chooser);
        QCOMPARE(boxes().shown.size(), 1);
        // Only the start of the text is compared; on failure the whole text is printed.
        QVERIFY2(boxes().shown.first().request.text.startsWith(text), qPrintable(boxes().shown.first().request.text));
        QVERIFY(chooser.isVisible());
        QVERIFY(chooser.steps().isEmpty());
        QVERIFY(chooser.info().isEmpty());
    }

    void aFileGoneSinceListingIsReported()
    {
        TempAppDir dir;
        writeDatabases(dir);
        const QString path = writePlan(dir, "custom_tp/denso_emb", "Gone", 1);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 3, 0);
        list(chooser, "tableWidget_custom_tp_6")->setCurrentCell(0, 0);
        // The file is deleted after the list was built and before OK, so the row still names it.
        QVERIFY(QFile::remove(path));
        clickOk(chooser);
        QCOMPARE(boxes().shown.size(), 1);
        // The box names the full path that dir.write returned.
        QCOMPARE(boxes().shown.first().request.text, "The test plan file cannot be read:\n" + path);
        QVERIFY(chooser.isVisible());
    }

    void theListedFileIsTheOneTaken()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // The listed plan has three steps and the other-folder plan one, so the step count shows
        // which file was read.
        writePlan(dir, "custom_tp/siemens_usr", "Listed", 3);
        writePlan(dir, "custom_tp/bosch", "Elsewhere", 1);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 1, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp_2");
        // Whatever a cell comes to show, the row stands for its file.
        table->item(0, 0)->setText("../bosch/Elsewhere.csv");
        table->setCurrentCell(0, 0);
        clickOk(chooser);
        QCOMPARE(chooser.steps().size(), 3);
        // value(1) is the part number, which for a list plan is the plan's name.
        QCOMPARE(chooser.info().value(1), QStringLiteral("Listed"));
    }

    void databaseFilterCountsPumps()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        QLineEdit* filter = child<QLineEdit>(chooser, "lineEdit_filter_id");
        QLabel* count = child<QLabel>(chooser, "label_test");
        // Each pair is a key typed into the filter and the count expected after it. "0" leaves all
        // three part numbers; "04" to "04450" leave 0445010011 and 0445020022; "044502" leaves
        // only 0445020022; a final "9" leaves none.
        const QList<QPair<char, QString>> keystrokes{{'0', "pumps: 3"}, {'4', "pumps: 2"}, {'4', "pumps: 2"},
                                                    {'5', "pumps: 2"}, {'0', "pumps: 2"}, {'2', "pumps: 1"},
                                                    {'9', "pumps: 0"}};
        for (const auto& key : keystrokes) {
            QTest::keyClick(filter, key.first);
            QCOMPARE(count->text(), key.second);
            // The label's number starts after the 7 characters of "pumps: ", and it must equal the
            // table's row count.
            QCOMPARE(chooser.injectorTable()->rowCount(), key.second.mid(7).toInt());
        }
        // Backspace removes the "9", leaving "044502" and the single injector 0445020022 at row 0.
        QTest::keyClick(filter, Qt::Key_Backspace);
        QCOMPARE(count->text(), QStringLiteral("pumps: 1"));
        QCOMPARE(chooser.injectorTable()->data(chooser.injectorTable()->index(0, 0)).toString(),
                 QStringLiteral("0445020022"));
    }

    void okAfterAFilterTakesAShownInjector()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        QTableView* view = child<QTableView>(chooser, "tableView");
        // Row 2 is 0986440033 before any filter is applied.
        view->setCurrentIndex(chooser.injectorTable()->index(2, 0));   // 0986440033
        QLineEdit* filter = child<QLineEdit>(chooser, "lineEdit_filter_id");
        QTest::keyClicks(filter, "0986");
        // Filtering keeps the same injector current even though its row number changes from 2 to
        // 0.
        QCOMPARE(view->currentIndex().row(), 0);   // the same injector, now the only row
        filter->clear();
        // Clearing the filter brings all three rows back, and the same injector is current again
        // at row 2.
        QCOMPARE(view->currentIndex().row(), 2);
        QTest::keyClicks(filter, "0445");
        // It is no longer shown: the first match is current.
        QCOMPARE(view->currentIndex().row(), 0);
        clickOk(chooser);
        QCOMPARE(chooser.info().value(1), QStringLiteral("0445010011"));
        QCOMPARE(stepNames(chooser.steps()), (QStringList{"a11", "c11"}));
        // A successful OK stores the filter text that was in use.
        QCOMPARE(chooser.filterText(), QStringLiteral("0445"));

        // A filter that shows nothing leaves nothing to take.
        chooser.show();
        // The field now reads "0445x", which matches nothing.
        QTest::keyClicks(filter, "x");
        QCOMPARE(chooser.injectorTable()->rowCount(), 0);
        clickOk(chooser);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("No test plan is selected."));
        QCOMPARE(chooser.info().value(1), QStringLiteral("0445010011"));
        // The failed OK keeps both the earlier plan and the stored filter text "0445", even though
        // the field shows "0445x".
        QCOMPARE(chooser.filterText(), QStringLiteral("0445"));
    }

    void applyFilterTextFiltersTheDatabase()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // Not shown: applyFilterText works on the stored filter text alone.
        TestPlan chooser;
        // Only 0986440033 matches, so the count label reads "pumps: 1".
        chooser.setFilterText("0986");
        chooser.applyFilterText();
        QCOMPARE(child<QLineEdit>(chooser, "lineEdit_filter_id")->text(), QStringLiteral("0986"));
        QCOMPARE(child<QLabel>(chooser, "label_test")->text(), QStringLiteral("pumps: 1"));
    }

    void databaseDoubleClickTakesAndCloses()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        // "0445" leaves 0445010011 and 0445020022, in that order.
        QTest::keyClicks(child<QLineEdit>(chooser, "lineEdit_filter_id"), "0445");
        LogCapture log;
        QTableView* view = child<QTableView>(chooser, "tableView");
        // Row 1, column 1 of the filtered view is injector 0445020022; any column of the row takes
        // the plan.
        doubleClickCell(view, chooser.injectorTable()->index(1, 1));
        QVERIFY(log.contains("Bosch emb tp cliced"));
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.info().value(1), QStringLiteral("0445020022"));
        // Injector 22 gets two steps, "both" and "b22".
        QCOMPARE(chooser.steps().size(), 2);
        QCOMPARE(chooser.filterText(), QStringLiteral("0445"));
    }

    void missingPlanDatabaseTakesAnEmptyPlan()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // Only the plan database is removed; the injector database still fills the table.
        QFile::remove(dir.filePath("testplans_bosch.csv"));
        TestPlan chooser;
        chooser.show();
        // OK on the database page with row 0 current finds no plan database, says so in a box and
        // takes an empty plan.
        clickOk(chooser);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("No db file"));
        QVERIFY(chooser.steps().isEmpty());
        // value(5) is the step count, "0" for the empty plan.
        QCOMPARE(chooser.info().value(5), QStringLiteral("0"));
    }

    void listDoubleClicks_data()
    {
        // page is an index into planPages(). logLine is the start of a line expected in the log,
        // and an empty one skips that check. closes tells whether the double click takes the plan
        // and closes the chooser.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("closes");
        // Only maker 0's user page reads the plan without taking it or closing.
        QTest::newRow("Bosch user") << 0 << "Bosh user tp cliced" << false;
        QTest::newRow("Siemens embedded") << 1 << "Siemens emb clicked" << true;
        QTest::newRow("Siemens user") << 2 << "Siemens usr clicked" << true;
        QTest::newRow("Delphi embedded") << 3 << "" << true;
        QTest::newRow("Delphi user") << 4 << "" << true;
        QTest::newRow("Denso embedded") << 5 << "" << true;
        QTest::newRow("Denso user") << 6 << "filename: " << true;
    }

    void listDoubleClicks()
    {
        QFETCH(int, page);
        QFETCH(QString, logLine);
        QFETCH(bool, closes);
        const ListPage target = planPages().at(page);
        TempAppDir dir;
        writeDatabases(dir);
        // Small has one step and Large three, so the step count shows which plan was read.
        writePlan(dir, target.folder, "Small", 1);
        writePlan(dir, target.folder, "Large", 3);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, target.maker, target.page);
        QTableWidget* table = list(chooser, target.listName);
        LogCapture log;
        doubleClickCell(table, table->model()->index(rowOf(table, "Large.csv"), 0));
        if (!logLine.isEmpty()) {
            // Any log line may start with the expected prefix; on failure all lines are printed,
            // joined by "|".
            const bool found = std::any_of(log.lines().cbegin(), log.lines().cend(),
                                           [&](const QString& line) { return line.startsWith(logLine); });
            QVERIFY2(found, qPrintable(log.lines().join('|')));
        }
        QCOMPARE(!chooser.isVisible(), closes);
        QCOMPARE(chooser.steps().size(), closes ? 3 : 0);
        // On every page the double click reads Large's three steps into customRows, whether or not
        // it takes them.
        QCOMPARE(chooser.customRows().size(), 3);
        if (!closes) {
            // OK takes what the click read.
            clickOk(chooser);
            QCOMPARE(chooser.steps().size(), 3);
        }
    }

    void userListFilters()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // Four names: "cp1" tests upper and lower case, and "CP3" tests a name that shares only
        // part of the filter.
        for (const char* name : {"CP1-left", "CP1-right", "CP3", "cp1"})
            writePlan(dir, "custom_tp/delphi_usr", QString::fromLatin1(name), 1);
        TestPlan chooser;
        chooser.show();
        QLineEdit* filter = child<QLineEdit>(chooser, "lineEdit_filter_id_5");
        // The text is set directly and Return applies it, so Return on this field filters the list
        // without closing the chooser.
        filter->setText("CP1");
        QTest::keyClick(filter, Qt::Key_Return);
        QStringList shown = listed(list(chooser, "tableWidget_custom_tp_5"));
        // Sorted because the order in the list follows file size, not name.
        shown.sort();
        QCOMPARE(shown, (QStringList{"CP1-left.csv", "CP1-right.csv"}));
        QVERIFY(chooser.isVisible());
    }

    void newPlanIsWritten()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        // Language 2, which must also reach the editor.
        chooser.setLanguage(2);
        chooser.show();
        showPage(chooser, 0, 1);
        int editorLanguage = -1;
        // No name is typed, so the new plan is saved as Pump1.csv with the two steps added.
        editThrough(chooser, "pushButton_new_tp", [&](TestPlanEditCP* editor) {
            editorLanguage = editor->language();
            clickEditorButton(editor, "pushButton_add_step");
            clickEditorButton(editor, "pushButton_add_step");
            editorOk(editor);
        });
        QCOMPARE(editorLanguage, 2);
        QVERIFY(boxes().shown.isEmpty());
        const std::optional<TestPlanSteps> written = PlanFile::read(dir.filePath("custom_tp/bosch/Pump1.csv"));
        QVERIFY(written.has_value());
        QCOMPARE(written->size(), 2);
        // After a save, customRows holds exactly the steps that were written.
        QCOMPARE(*written, chooser.customRows());
        // The list is read again after the save and now shows the new file.
        QCOMPARE(listed(list(chooser, "tableWidget_custom_tp")), QStringList{"Pump1.csv"});
        QVERIFY(chooser.isVisible());
    }

    void newPlanMakesItsMissingFolder()
    {
        // writeDatabases makes no plan folder, so maker 3's user folder does not exist until New
        // saves into it.
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 3, 1);
        editThrough(chooser, "pushButton_new_tp_7", [](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            // A name in Cyrillic letters, which must come through into the file name unchanged.
            renameAndOk(editor, QString::fromUtf8("Насос"));
        });
        QVERIFY(dir.exists(QString::fromUtf8("custom_tp/denso_usr/Насос.csv")));
        QCOMPARE(listed(list(chooser, "tableWidget_custom_tp_7")), QStringList{QString::fromUtf8("Насос.csv")});
    }

    void cancelledEditorSavesNothing()
    {
        TempAppDir dir;
        writeDatabases(dir);
        const QString path = writePlan(dir, "custom_tp/siemens_usr", "Kept", 2);
        // Bytes kept so the file can be compared after the cancelled Edit.
        const QByteArray before = dir.read("custom_tp/siemens_usr/Kept.csv");
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 1, 1);
        editThrough(chooser, "pushButton_new_tp_2", [](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            editorCancel(editor);
        });
        // A cancelled New writes no file, not even under the default name Pump1.
        QVERIFY(!dir.exists("custom_tp/siemens_usr/Pump1.csv"));
        QVERIFY(chooser.customRows().isEmpty());

        // The one listed file, Kept.csv, is made current so Edit opens it.
        list(chooser, "tableWidget_custom_tp_2")->setCurrentCell(0, 0);
        editThrough(chooser, "pushButton_edit_tp_2", [](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            child<QSpinBox>(*editor, "spinBox_press")->setValue(900);
            editorCancel(editor);
        });
        QCOMPARE(dir.read("custom_tp/siemens_usr/Kept.csv"), before);
        // After a cancelled Edit, customRows equals the file as it is on disk.
        QCOMPARE(chooser.customRows(), PlanFile::read(path).value());
        QVERIFY(boxes().shown.isEmpty());
    }

    void newPlanAsksBeforeReplacing_data()
    {
        QTest::addColumn<int>("answer");
        // The answer queued for the replace question: No or Yes.
        QTest::newRow("no keeps the old plan") << int(QMessageBox::No);
        QTest::newRow("yes replaces it") << int(QMessageBox::Yes);
    }

    void newPlanAsksBeforeReplacing()
    {
        QFETCH(int, answer);
        TempAppDir dir;
        writeDatabases(dir);
        // A five-step Pump1 already exists, and New's default name is also Pump1, so OK runs into
        // it.
        writePlan(dir, "custom_tp/delphi_usr", "Pump1", 5);
        const QByteArray old = dir.read("custom_tp/delphi_usr/Pump1.csv");
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 2, 1);
        // The next question box returns this answer instead of waiting for the operator.
        boxes().queueAnswer(answer);
        editThrough(chooser, "pushButton_new_tp_5", [](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            // After No the editor comes back; here it is cancelled.
            new CancelWhenShownAgain(editor);
            editorOk(editor);
        });
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Question);
        QCOMPARE(boxes().shown.first().request.text, QStringLiteral("A plan named \"Pump1\" already exists.\nReplace it?"));
        const QByteArray now = dir.read("custom_tp/delphi_usr/Pump1.csv");
        if (answer == QMessageBox::Yes)
            QCOMPARE(PlanFile::parse(now).size(), 1);
        else
            QCOMPARE(now, old);
    }

    void editRewritesTheFileAndRenameKeepsTheOld()
    {
        TempAppDir dir;
        writeDatabases(dir);
        writePlan(dir, "custom_tp/bosch", "Pump1", 2);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp");
        // The only row, Pump1.csv.
        table->setCurrentCell(0, 0);

        // Edited under its own name: written again without a question.
        editThrough(chooser, "pushButton_edit_tp", [](TestPlanEditCP* editor) {
            QCOMPARE(editor->steps().size(), 2);
            clickEditorButton(editor, "pushButton_add_step");
            editorOk(editor);
        });
        QVERIFY(boxes().shown.isEmpty());
        // The two steps plus the one added make three.
        QCOMPARE(PlanFile::read(dir.filePath("custom_tp/bosch/Pump1.csv"))->size(), 3);

        // Given a new name: a second file, the first stays.
        table->setCurrentCell(0, 0);
        // The rename emits editingFinished, so every step carries the new name, as the loop below
        // checks.
        editThrough(chooser, "pushButton_edit_tp", [](TestPlanEditCP* editor) { renameAndOk(editor, "Pump2"); });
        QVERIFY(boxes().shown.isEmpty());
        QCOMPARE(PlanFile::read(dir.filePath("custom_tp/bosch/Pump1.csv"))->size(), 3);
        const TestPlanSteps renamed = PlanFile::read(dir.filePath("custom_tp/bosch/Pump2.csv")).value();
        QCOMPARE(renamed.size(), 3);
        for (const TestPlanStep& step : renamed)
            QCOMPARE(step.at(PlanField::planName), QStringLiteral("Pump2"));
        QStringList files = listed(table);
        files.sort();
        QCOMPARE(files, (QStringList{"Pump1.csv", "Pump2.csv"}));
    }

    void renameOntoAnotherPlanAsks()
    {
        TempAppDir dir;
        writeDatabases(dir);
        writePlan(dir, "custom_tp/denso_usr", "A", 1);
        writePlan(dir, "custom_tp/denso_usr", "B", 2);
        const QByteArray b = dir.read("custom_tp/denso_usr/B.csv");
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 3, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp_7");
        // Found by name because A (one step) and B (two steps) are ordered by size.
        table->setCurrentCell(rowOf(table, "A.csv"), 0);
        boxes().queueAnswer(QMessageBox::No);
        editThrough(chooser, "pushButton_edit_tp_7", [](TestPlanEditCP* editor) {
            // Attached before OK, so after the No the returning editor is cancelled at once.
            new CancelWhenShownAgain(editor);
            renameAndOk(editor, "B");
        });
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Question);
        // The No leaves B's bytes as they were.
        QCOMPARE(dir.read("custom_tp/denso_usr/B.csv"), b);
    }

    // No to replacing another plan of the name keeps the operator's plan:
    // the editor comes back with it as he left it, the other file stays, and
    // he can give the plan another name or cancel.
    void noToReplacingBringsTheEditorBack_data()
    {
        QTest::addColumn<bool>("renamed");   // an existing plan given the other's name, else a new plan
        QTest::addColumn<bool>("saveAgain");   // in the editor back: another name and OK, else Cancel
        QTest::newRow("new plan, saved under another name") << false << true;
        QTest::newRow("new plan, cancelled") << false << false;
        QTest::newRow("renamed plan, saved under another name") << true << true;
        QTest::newRow("renamed plan, cancelled") << true << false;
    }

    // A renamed plan is Mine renamed to Taken. A new plan keeps its default name Pump1, which is
    // already taken. Either way the replace question comes up and is answered No.
    void noToReplacingBringsTheEditorBack()
    {
        QFETCH(bool, renamed);
        QFETCH(bool, saveAgain);
        TempAppDir dir;
        writeDatabases(dir);
        const QString folder = dir.filePath("custom_tp/delphi_usr");
        const QString taken = renamed ? QStringLiteral("Taken") : QStringLiteral("Pump1");
        writePlan(dir, "custom_tp/delphi_usr", taken, 5);
        writePlan(dir, "custom_tp/delphi_usr", "Mine", 2);
        const QByteArray takenBytes = dir.read("custom_tp/delphi_usr/" + taken + ".csv");
        const QByteArray mineBytes = dir.read("custom_tp/delphi_usr/Mine.csv");
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 2, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp_5");
        table->setCurrentCell(rowOf(table, "Mine.csv"), 0);
        // The steps read when Mine was made current, expected back when a new plan is cancelled.
        const TestPlanSteps before = chooser.customRows();
        boxes().queueAnswer(QMessageBox::No);

        // Shared pointers, so the values written inside the editor hooks remain readable after the
        // lambdas are gone.
        auto handedIn = std::make_shared<TestPlanSteps>();
        auto cameBack = std::make_shared<TestPlanSteps>();
        auto nameShown = std::make_shared<QString>();
        // Declared out here and captured by reference, so the second hook outlives the first
        // editor's lambda and is still armed when the editor comes back.
        ModalHook cameBackHook;   // kept past the first editor's end
        const ModalHook editing = whenEditorOpens([=, &cameBackHook](TestPlanEditCP* editor) {
            // A new plan starts empty and gets two steps here; Mine already has two and gets a
            // third, so handedIn has 2 or 3 steps.
            if (!renamed)
                clickEditorButton(editor, "pushButton_add_step");
            clickEditorButton(editor, "pushButton_add_step");
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 1));
            // A changed value on step 1, which must survive the refused save.
            child<QSpinBox>(*editor, "spinBox_rpm")->setValue(1234);
            // Armed before OK, because the editor comes back during OK's handling of the No.
            cameBackHook = whenEditorOpens([=](TestPlanEditCP* again) {
                *cameBack = again->steps();
                *nameShown = child<QLineEdit>(*again, "lineEdit_pump_name")->text();
                if (saveAgain)
                    renameAndOk(again, "Other");
                else
                    editorCancel(again);
            });
            QLineEdit* name = child<QLineEdit>(*editor, "lineEdit_pump_name");
            name->setText(taken);
            // Sends the taken name to every step before the steps are recorded.
            emit name->editingFinished();
            *handedIn = editor->steps();
            editorOk(editor);
        });
        QTest::mouseClick(child<QPushButton>(chooser, renamed ? "pushButton_edit_tp_5" : "pushButton_new_tp_5"),
                          Qt::LeftButton);

        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Question);
        QCOMPARE(boxes().shown.first().request.text,
                 QStringLiteral("A plan named \"%1\" already exists.\nReplace it?").arg(taken));
        // Three steps for the renamed Mine, or two for the new plan.
        QCOMPARE(handedIn->size(), renamed ? 3 : 2);
        // The returning editor holds exactly the steps handed in, including step 1's rpm of 1234
        // and the taken name on every step.
        QCOMPARE(*cameBack, *handedIn);
        QCOMPARE(*nameShown, taken);
        QCOMPARE(cameBack->at(1).at(PlanField::rpm), QStringLiteral("1234"));
        for (const TestPlanStep& step : *cameBack)
            QCOMPARE(step.at(PlanField::planName), taken);
        QCOMPARE(dir.read("custom_tp/delphi_usr/" + taken + ".csv"), takenBytes);
        QCOMPARE(dir.read("custom_tp/delphi_usr/Mine.csv"), mineBytes);

        // All plain files now in the folder: Taken or Pump1, Mine, and Other after a second save.
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        if (saveAgain) {
            const TestPlanSteps saved = PlanFile::read(folder + "/Other.csv").value_or(TestPlanSteps());
            QCOMPARE(saved.size(), handedIn->size());
            QCOMPARE(saved.at(1).at(PlanField::rpm), QStringLiteral("1234"));
            QCOMPARE(chooser.customRows(), saved);
            QVERIFY(files.contains("Other.csv"));
            QCOMPARE(files.size(), 3);
        } else {
            QCOMPARE(files.size(), 2);
            // A cancelled rename leaves customRows as Mine's file; a cancelled New leaves the rows
            // read before it.
            QCOMPARE(chooser.customRows(), renamed ? PlanFile::read(folder + "/Mine.csv").value() : before);
        }
    }

    void editWithoutSelectionDoesNothing()
    {
        TempAppDir dir;
        writeDatabases(dir);
        writePlan(dir, "custom_tp/bosch", "P", 1);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        // No row is current, so Edit has nothing to open.
        QTest::mouseClick(child<QPushButton>(chooser, "pushButton_edit_tp"), Qt::LeftButton);
        // No modal widget means no editor was opened, and no box came up either.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(boxes().shown.isEmpty());
    }

    void damagedPlanFilesEditSafely_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The number of steps OK then takes from the file.
        QTest::addColumn<int>("takenSteps");   // 0: not taken, and the operator is told
        QTest::addColumn<int>("boxCount");     // the editor names damaged steps, OK says why it took nothing
        QTest::newRow("short steps") << QByteArray("a,b,c,\nd,\n") << 0 << 2;
        // The length 12 is given because the literal holds a zero byte, and without it the array
        // would end at that byte.
        QTest::newRow("zero byte and CRLF") << QByteArray("x,y,\0z,\r\n\r\n", 12) << 0 << 2;
        QTest::newRow("blank lines only") << QByteArray("\n\n\n") << 0 << 1;
        // A full 125-field first step followed by a one-field step: OK takes both, and only the
        // editor's box is shown.
        QTest::newRow("long first step, short later")
            << planBytes({numberedStep(125), TestPlanStep{"s"}}) << 2 << 1;
    }

    void damagedPlanFilesEditSafely()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, takenSteps);
        QFETCH(int, boxCount);
        TempAppDir dir;
        writeDatabases(dir);
        // The only file in maker 0's user folder, so it is row 0.
        dir.write("custom_tp/bosch/damaged.csv", bytes);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        list(chooser, "tableWidget_custom_tp")->setCurrentCell(0, 0);
        editThrough(chooser, "pushButton_edit_tp", [](TestPlanEditCP* editor) {
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            // Each row is clicked so the form shows every damaged step once.
            for (int row = 0; row < steps->rowCount(); ++row) {
                QTest::mouseClick(steps->viewport(), Qt::LeftButton, {},
                                  steps->visualItemRect(steps->item(row, 0)).center());
            }
            editorCancel(editor);
        });
        // Showing the steps and cancelling leaves the file's bytes as they were.
        QCOMPARE(dir.read("custom_tp/bosch/damaged.csv"), bytes);
        clickOk(chooser);
        QCOMPARE(chooser.steps().size(), takenSteps);
        QCOMPARE(boxes().shown.size(), boxCount);
    }

    // Plan files the reader does not take whole, and one it does but whose
    // last step is cut off.
    void damagedPlanFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("damagedBoxes");   // the editor names incomplete steps when it opens
        QTest::addColumn<bool>("whole");         // the reader takes every byte

        // Three steps, each with "R" in rotation and pumpFormula and "650" as its swap pressure.
        TestPlanSteps plan = editorPlan("Right", 3);
        for (TestPlanStep& step : plan) {
            step[PlanField::rotation] = step[PlanField::pumpFormula] = QStringLiteral("R");
            step[PlanField::swapPressure] = QStringLiteral("650");
        }
        const QByteArray clean = planBytes(plan);
        TestPlanSteps cut = plan;
        // Keeps the first 60 fields of step 2. The reader still takes the bytes whole, but the
        // editor reports the step.
        cut[2] = cut[2].mid(0, 60);
        QTest::newRow("a cut-off last step") << planBytes(cut) << 1 << true;
        // "этап 1" as a spreadsheet on a Russian Windows machine saves it.
        QTest::newRow("a step name in Windows-1251")
            << QByteArray(clean).replace("step 1", "\xfd\xf2\xe0\xef 1") << 0 << false;
        QTest::newRow("a zero byte in a step name")
            << QByteArray(clean).replace("step 1", QByteArray("st\0ep 1", 7)) << 1 << false;
        // Every line gets text after its last comma.
        QTest::newRow("a 121st field after the last comma")
            << QByteArray(clean).replace(",\n", ",121st\n") << 0 << false;
    }

    // Opened with Edit and closed with OK untouched, a plan is not written:
    // its file stays byte for byte, also what the reader could not take,
    // and nothing is kept aside.
    void editAndOkWithoutAChangeKeepsTheFile_data() { damagedPlanFiles_data(); }
    // Whatever the bytes, an editor opened and confirmed with no change writes nothing and makes
    // no unreadable folder. The only boxes are the editor's reports of damaged steps.
    void editAndOkWithoutAChangeKeepsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, damagedBoxes);
        TempAppDir dir;
        writeDatabases(dir);
        dir.write("custom_tp/delphi_usr/Right.csv", bytes);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 2, 1);
        list(chooser, "tableWidget_custom_tp_5")->setCurrentCell(0, 0);
        editThrough(chooser, "pushButton_edit_tp_5", [](TestPlanEditCP* editor) { editorOk(editor); });
        QCOMPARE(dir.read("custom_tp/delphi_usr/Right.csv"), bytes);
        QVERIFY(!dir.exists("custom_tp/delphi_usr/unreadable"));
        QCOMPARE(boxes().shown.size(), damagedBoxes);
    }

    // An edited plan written over a file the reader did not take whole: the
    // file's old bytes are kept first, beside it where the chooser does not
    // list them, and the operator is told where. The plan then saved reads
    // whole, so its next edit keeps nothing more.
    void anEditOfAFileNotReadWholeKeepsItsOldBytes_data() { damagedPlanFiles_data(); }
    // Each case is opened with Edit and step 0's rpm is changed, so OK must write the file.
    void anEditOfAFileNotReadWholeKeepsItsOldBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, damagedBoxes);
        QFETCH(bool, whole);
        TempAppDir dir;
        writeDatabases(dir);
        const QString path = dir.write("custom_tp/bosch/Right.csv", bytes);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp");
        // Makes row 0 current, shows step 0, sets its rpm to `rpm` and presses OK.
        const auto changeFirstStep = [&](int rpm) {
            table->setCurrentCell(0, 0);
            editThrough(chooser, "pushButton_edit_tp", [rpm](TestPlanEditCP* editor) {
                QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
                QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 0));
                child<QSpinBox>(*editor, "spinBox_rpm")->setValue(rpm);
                editorOk(editor);
            });
        };

        changeFirstStep(1234);
        QCOMPARE(PlanFile::read(path)->at(0).at(PlanField::rpm), QStringLiteral("1234"));
        // A file not read whole adds one box, the Warning checked below.
        QCOMPARE(boxes().shown.size(), damagedBoxes + (whole ? 0 : 1));
        if (whole) {
            QVERIFY(!dir.exists("custom_tp/bosch/unreadable"));
            return;
        }
        // The old bytes are kept exactly, in the subfolder "unreadable" beside the plan.
        QCOMPARE(dir.read("custom_tp/bosch/unreadable/Right.csv"), bytes);
        const MessageRequest& box = boxes().shown.last().request;
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Plan saved"));
        QCOMPARE(box.text, QStringLiteral("The plan file\n%1\ncould not be read whole (bytes that are not UTF-8 "
                                          "text, a zero byte, or text after the last comma of a line), so the plan "
                                          "now saved in it lacks what could not be read.\nThe file's old bytes are "
                                          "kept as\n%2")
                               .arg(QDir::toNativeSeparators(path),
                                    QDir::toNativeSeparators(dir.filePath("custom_tp/bosch/unreadable/Right.csv"))));
        // The kept copy is not listed, because it sits in a subfolder.
        QCOMPARE(listed(table), QStringList{"Right.csv"});

        // Clears the boxes so the second edit's count stands alone.
        boxes().clear();
        changeFirstStep(2345);
        QCOMPARE(PlanFile::read(path)->at(0).at(PlanField::rpm), QStringLiteral("2345"));
        QVERIFY(PlanFile::readsWhole(dir.read("custom_tp/bosch/Right.csv")));
        // No second "Plan saved" Warning comes up, because the file now reads whole.
        QCOMPARE(boxes().shown.size(), damagedBoxes);
        // The second edit keeps nothing new, so the folder still holds the one copy.
        QCOMPARE(QDir(dir.filePath("custom_tp/bosch/unreadable")).entryList(QDir::Files), QStringList{"Right.csv"});
    }

    // The old bytes cannot be kept (a file has the name of their folder):
    // the plan is not written, the file stays as it was, the operator is
    // told why, and the editor comes back with the plan.
    void anEditWhoseOldBytesCannotBeKeptIsNotWritten()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // Non-UTF-8 bytes put in the name of step 1, so the file is not read whole.
        const QByteArray bytes = QByteArray(planBytes(editorPlan("P", 2))).replace("step 1", "\xfd\xf2\xe0\xef 1");
        const QString path = dir.write("custom_tp/denso_usr/P.csv", bytes);
        // A plain file named "unreadable" stands where the folder for the old bytes would be made.
        dir.write("custom_tp/denso_usr/unreadable", "a file");
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 3, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp_7");
        table->setCurrentCell(rowOf(table, "P.csv"), 0);
        auto cameBack = std::make_shared<bool>(false);
        ModalHook again;
        editThrough(chooser, "pushButton_edit_tp_7", [&again, cameBack](TestPlanEditCP* editor) {
            // Armed inside the first editor, before OK, because the editor comes back while OK is
            // being handled.
            again = whenEditorOpens([cameBack](TestPlanEditCP* back) {
                *cameBack = back->steps().at(0).at(PlanField::rpm) == QStringLiteral("1234");
                editorCancel(back);
            });
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 0));
            child<QSpinBox>(*editor, "spinBox_rpm")->setValue(1234);
            editorOk(editor);
        });
        // The returning editor still has step 0's rpm of 1234, so the operator's change was not
        // lost.
        QVERIFY(*cameBack);
        QCOMPARE(dir.read("custom_tp/denso_usr/P.csv"), bytes);
        // The blocking file is left as it was.
        QCOMPARE(dir.read("custom_tp/denso_usr/unreadable"), QByteArray("a file"));
        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest& box = boxes().shown.first().request;
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Plan not saved"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The plan file\n%1\ncould not be read whole, and its old bytes "
                                                    "could not be kept as\n%2\nThe folder for it is missing and "
                                                    "cannot be made (a file may stand in its place).\nThe plan was "
                                                    "not saved; the file was left as it was.\nThe plan is shown again")
                                         .arg(QDir::toNativeSeparators(path),
                                              QDir::toNativeSeparators(dir.filePath("custom_tp/denso_usr/unreadable/P.csv")))),
                 qPrintable(box.text));
    }

    // A cut-off step has no plan name, rotation or smooth flag: shown, it
    // leaves the plan's own in the fields every step shares, so the next
    // end of editing there (the focus leaving the plan name for a complete
    // step) writes the plan's name, not an empty one, and OK saves the plan.
    void anIncompleteStepKeepsThePlansSharedFields_data()
    {
        // When set, the plan name field is clicked between showing step 1 and going back to step
        // 0.
        QTest::addColumn<bool>("throughPlanName");   // the plan name field clicked between the two steps
        QTest::newRow("step after step") << false;
        QTest::newRow("by way of the plan name field") << true;
    }

    void anIncompleteStepKeepsThePlansSharedFields()
    {
        QFETCH(bool, throughPlanName);
        TempAppDir dir;
        writeDatabases(dir);
        TestPlanSteps plan = editorPlan("Real", 3);
        for (TestPlanStep& step : plan) {
            step[PlanField::rotation] = step[PlanField::pumpFormula] = QStringLiteral("R");
            step[PlanField::swapPressure] = QStringLiteral("650");
            // "1" in smooth on every step, which the cut-off step loses.
            step[PlanField::smooth] = QStringLiteral("1");
        }
        // Step 1 keeps its first 60 fields, and its swap pressure is then set to 90.
        plan[1] = plan[1].mid(0, 60);
        plan[1][PlanField::swapPressure] = QStringLiteral("90");
        const QByteArray bytes = planBytes(plan);
        dir.write("custom_tp/bosch/Real.csv", bytes);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        list(chooser, "tableWidget_custom_tp")->setCurrentCell(0, 0);
        // Clears the boxes from before the edit, so the count below is only the editor's report at
        // opening.
        boxes().clear();
        struct Shown {
            QString name;
            QString formula;
            bool right = false;
            int swap = -1;
            bool smooth = false;
            QString stepName;
        };
        auto shown = std::make_shared<Shown>();
        auto accepted = std::make_shared<bool>(false);
        // Any OK that left the editor open would leave *accepted false.
        editThrough(chooser, "pushButton_edit_tp", [=](TestPlanEditCP* editor) {
            // Active, so the clicks move the focus as the operator's do.
            editor->activateWindow();
            // Waits until the window is active before clicking, since focus changes only reach an
            // active window.
            QVERIFY(QTest::qWaitFor([editor] { return editor->isActiveWindow(); }));
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            QLineEdit* planName = child<QLineEdit>(*editor, "lineEdit_pump_name");
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 1));
            *shown = {planName->text(), child<QLineEdit>(*editor, "lineEdit_pump_formula")->text(),
                      child<QPushButton>(*editor, "pushButton_rotation")->isChecked(),
                      child<QSpinBox>(*editor, "spinBox_press")->value(),
                      child<QCheckBox>(*editor, "checkBox_smooth")->isChecked(),
                      child<QLineEdit>(*editor, "lineEdit_name")->text()};
            if (throughPlanName)
                QTest::mouseClick(planName, Qt::LeftButton);
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 0));
            editorOk(editor);
            *accepted = editor->result() == QDialog::Accepted;
        });
        QCOMPARE(shown->name, QStringLiteral("Real"));
        QCOMPARE(shown->formula, QStringLiteral("R"));
        QVERIFY(shown->right);
        QCOMPARE(shown->swap, 650);
        QVERIFY(shown->smooth);
        QCOMPARE(shown->stepName, QStringLiteral("step 1"));
        QVERIFY(*accepted);
        QCOMPARE(boxes().shown.size(), 1);   // the damaged step named at opening
        // Nothing was changed, so the file is not written.
        QCOMPARE(dir.read("custom_tp/bosch/Real.csv"), bytes);
    }

    // The Bosch user page's OK takes the highlighted row's own file, read
    // anew, never a plan read before.
    void boschUserOkTakesTheHighlightedRow_data()
    {
        QTest::addColumn<bool>("removeHighlighted");
        QTest::newRow("row moved to with the keys") << false;
        QTest::newRow("highlighted file gone") << true;
    }

    void boschUserOkTakesTheHighlightedRow()
    {
        QFETCH(bool, removeHighlighted);
        TempAppDir dir;
        writeDatabases(dir);
        writePlan(dir, "custom_tp/bosch", "First", 1);
        // The path to Second, deleted in one case before OK.
        const QString second = writePlan(dir, "custom_tp/bosch", "Second", 2);
        writePlan(dir, "custom_tp/siemens_usr", "Other", 3);
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 1, 1);
        // A plan from another maker's page is read first, so that OK taking an earlier read would
        // show its three steps.
        clickCell(list(chooser, "tableWidget_custom_tp_2"), 0);   // another maker's plan read
        showPage(chooser, 0, 1);
        QTableWidget* table = list(chooser, "tableWidget_custom_tp");
        // First is read by a click, but the row made current after it is Second.
        clickCell(table, rowOf(table, "First.csv"));
        if (removeHighlighted)
            QVERIFY(QFile::remove(second));
        // Made current with no click, so Second is never read before OK.
        table->setCurrentCell(rowOf(table, "Second.csv"), 0);
        clickOk(chooser);

        if (removeHighlighted) {
            QCOMPARE(boxes().shown.size(), 1);
            QCOMPARE(boxes().shown.first().request.text, "The test plan file cannot be read:\n" + second);
            QVERIFY(chooser.isVisible());
            // Neither First nor the other maker's plan is taken instead.
            QVERIFY(chooser.steps().isEmpty());
        } else {
            QVERIFY(boxes().shown.isEmpty());
            QCOMPARE(chooser.steps(), markedPlan(editorPlan("Second", 2)));
        }
    }

    void unusableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        // Each name goes with the language in which its box title is given.
        QTest::newRow("empty") << "" << 0 << "Plan name";
        QTest::newRow("slash") << "a/b" << 1 << QString::fromUtf8("Название тест плана");
        QTest::newRow("backslash") << "a\\b" << 2 << "Nome della prova";
        QTest::newRow("colon") << "C:x" << 0 << "Plan name";
        QTest::newRow("dot dot") << ".." << 0 << "Plan name";
    }

    void unusableNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, language);
        QFETCH(QString, title);
        TempAppDir dir;
        writeDatabases(dir);
        TestPlanSteps plan = editorPlan("x", 1);
        // The plan's stored name inside the file, not the file's own name.
        plan[0][PlanField::planName] = name;
        dir.write("custom_tp/bosch/stored.csv", planBytes(plan));
        TestPlan chooser;
        chooser.setLanguage(language);
        chooser.show();
        showPage(chooser, 0, 1);
        // Reading the plan by a click on its row gives the save button something to save.
        clickCell(list(chooser, "tableWidget_custom_tp"), 0);
        // The save button is hidden, so it is pressed from code.
        child<QPushButton>(chooser, "pushButton_save_tp")->click();

        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
        QCOMPARE(boxes().shown.first().request.title, title);
        // Only stored.csv exists, counting hidden files.
        QCOMPARE(QDir(dir.filePath("custom_tp/bosch")).entryList(QDir::Files | QDir::Hidden), QStringList{"stored.csv"});
        // No other folder was made under custom_tp, such as one for a name that contains a slash.
        QCOMPARE(QDir(dir.filePath("custom_tp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"bosch"});
        // No file reached the application folder itself.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"injectors_bosch.csv", "testplans_bosch.csv"}));
    }

    void editorRefusesAnUnusableName()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.setLanguage(0);
        chooser.show();
        showPage(chooser, 0, 1);
        editThrough(chooser, "pushButton_new_tp", [](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            // A name that leads out of the plan folder.
            renameAndOk(editor, "../escape");
            // Still open after the message: the operator cancels.
            QVERIFY(editor->isVisible());
            editorCancel(editor);
        });
        QCOMPARE(boxes().shown.size(), 1);
        QVERIFY(boxes().shown.first().request.text.contains("../escape"));
        // The plan folder was never made, and nothing was written beside it.
        QVERIFY(!dir.exists("custom_tp"));
        QVERIFY(!dir.exists("escape.csv"));
    }

    void failedWriteIsReported()
    {
        TempAppDir dir;
        writeDatabases(dir);
        // A file in the place of the folder, so the folder cannot be made.
        dir.write("custom_tp/siemens_usr", "a file where the folder belongs");
        TestPlan chooser;
        chooser.setLanguage(0);
        chooser.show();
        showPage(chooser, 1, 1);
        // Kept past the first editor's end: the editor comes back after it.
        ModalHook cameBackHook;
        editThrough(chooser, "pushButton_new_tp_2", [&cameBackHook](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            // The editor comes back with the plan; the operator gives up.
            cameBackHook = whenEditorOpens([](TestPlanEditCP* again) { editorCancel(again); });
            editorOk(editor);
        });
        // The editor came back after the failed save, and was cancelled there.
        QVERIFY(cameBackHook.hasActed());
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Critical);
        QCOMPARE(boxes().shown.first().request.title, QStringLiteral("Plan not saved"));
        QVERIFY(boxes().shown.first().request.text.contains("The plan folder is missing and cannot be made"));
        // The file that blocks the folder keeps its bytes.
        QCOMPARE(dir.read("custom_tp/siemens_usr"), QByteArray("a file where the folder belongs"));
        // Nothing was saved, so customRows stays empty.
        QVERIFY(chooser.customRows().isEmpty());
    }

    // However the operator moves to another step, the form shows it before
    // anything is changed: the change belongs to that step alone, and no
    // step is copied over another in the file.
    void aChangeReachesOnlyTheHighlightedStep_data()
    {
        QTest::addColumn<QString>("how");
        // One data row for each way moveToStep knows.
        for (const char* how : {"left drag", "right click", "middle click", "keys", "program"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void aChangeReachesOnlyTheHighlightedStep()
    {
        QFETCH(QString, how);
        TempAppDir dir;
        writeDatabases(dir);
        const TestPlanSteps plan = editorPlan("Pump1", 3);   // steps 0 to 2 at 100, 200, 300 rpm
        dir.write("custom_tp/bosch/Pump1.csv", planBytes(plan));
        TestPlan chooser;
        chooser.show();
        showPage(chooser, 0, 1);
        list(chooser, "tableWidget_custom_tp")->setCurrentCell(0, 0);
        auto shown = std::make_shared<QStringList>();
        const ModalHook editing = whenEditorOpens([how, shown](TestPlanEditCP* editor) {
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            // Step 0 is shown first, so the move starts from it.
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 0));
            moveToStep(steps, how, 2);
            *shown << QString::number(steps->currentRow()) << child<QLineEdit>(*editor, "lineEdit_name")->text()
                   << QString::number(child<QSpinBox>(*editor, "spinBox_rpm")->value());
            // The one change, made only after the move.
            child<QSpinBox>(*editor, "spinBox_temp")->setValue(77);
            editorOk(editor);
        });
        QTest::mouseClick(child<QPushButton>(chooser, "pushButton_edit_tp"), Qt::LeftButton);

        // Row 2 is current, and the form shows step 2's name and its 300 rpm.
        QCOMPARE(*shown, (QStringList{"2", "step 2", "300"}));
        TestPlanSteps expected = plan;
        // Only step 2's temperature differs; steps 0 and 1 are written back unchanged.
        expected[2][PlanField::temperature] = QStringLiteral("77");
        QCOMPARE(PlanFile::read(dir.filePath("custom_tp/bosch/Pump1.csv")).value(), expected);
    }

    // A name whose file name is too long for the plan folder's file system
    // (255 bytes with ".csv" here) is refused at the editor's OK, while the
    // operator can still change it.
    void overlongNamesAreRefusedAtOk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // The byte count is the name plus the 4 bytes of ".csv": 300 ASCII letters give 304. 130
        // Cyrillic letters at 2 UTF-8 bytes each give 264. 251 letters give exactly 255.
        QTest::newRow("300 ASCII") << QString(300, 'p') << true;
        QTest::newRow("130 Cyrillic") << QString::fromUtf8("ж").repeated(130) << true;
        QTest::newRow("251 ASCII: 255 bytes") << QString(251, 'p') << false;
    }

    void overlongNamesAreRefusedAtOk()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        TempAppDir dir;
        // The byte limit tested depends on the file system, so the test runs only where names are
        // limited to 255.
        if (pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX) != 255)
            QSKIP("the temporary folder's file system has another limit on names");
        writeDatabases(dir);
        TestPlan chooser;
        chooser.setLanguage(1);
        chooser.show();
        showPage(chooser, 2, 1);
        auto stillOpen = std::make_shared<bool>(false);
        const ModalHook editing = whenEditorOpens([name, stillOpen](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            // Attached in case a refused save brings the editor back.
            new CancelWhenShownAgain(editor);
            renameAndOk(editor, name);
            *stillOpen = editor->isVisible();
            if (*stillOpen)
                editorCancel(editor);
        });
        QTest::mouseClick(child<QPushButton>(chooser, "pushButton_new_tp_5"), Qt::LeftButton);

        const QStringList written = QDir(dir.filePath("custom_tp/delphi_usr")).entryList(QDir::Files);
        if (refused) {
            QVERIFY(*stillOpen);
            QCOMPARE(boxes().shown.size(), 1);
            QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
            QCOMPARE(boxes().shown.first().request.title, QString::fromUtf8("Название тест плана"));
            QVERIFY2(boxes().shown.first().request.text.contains(QString::fromUtf8("не больше 255 байт")),
                     qPrintable(boxes().shown.first().request.text));
            QCOMPARE(written, QStringList());
        } else {
            QVERIFY(!*stillOpen);
            QVERIFY(boxes().shown.isEmpty());
            // The accepted name becomes a file of exactly 255 bytes.
            QCOMPARE(written, QStringList{name + ".csv"});
        }
    }

    // A save that fails anyway does not lose the operator's plan: the box
    // says why and the editor comes back with the plan as it was left.
    void aFailedSaveBringsTheEditorBack_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "No file can be written in the plan folder (it may be read-only).";
        QTest::newRow("a folder in the way") << "folder in the way"
                                             << "A folder of that name stands where the file belongs.";
    }

    void aFailedSaveBringsTheEditorBack()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        TempAppDir dir;
        writeDatabases(dir);
        const QString folder = dir.filePath("custom_tp/siemens_usr");
        // Held in a shared pointer so that the returning editor's hook can make the folder
        // writable.
        std::shared_ptr<UnwritableFolder> readOnly;
        if (cause == QLatin1String("read-only folder"))
            readOnly = std::make_shared<UnwritableFolder>(folder);
        else
            QVERIFY(QDir().mkpath(folder + "/Pump1.csv"));
        TestPlan chooser;
        chooser.setLanguage(0);
        chooser.show();
        showPage(chooser, 1, 1);
        auto cameBack = std::make_shared<TestPlanSteps>();
        // Kept past the first editor's end: the editor comes back after it.
        ModalHook cameBackHook;
        const ModalHook editing = whenEditorOpens([readOnly, cameBack, &cameBackHook](TestPlanEditCP* editor) {
            clickEditorButton(editor, "pushButton_add_step");
            clickEditorButton(editor, "pushButton_add_step");
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 1));
            child<QSpinBox>(*editor, "spinBox_rpm")->setValue(1234);
            // Armed before OK, because the editor comes back while OK's failure is being handled.
            cameBackHook = whenEditorOpens([readOnly, cameBack](TestPlanEditCP* again) {
                *cameBack = again->steps();
                // The operator removes the cause: a writable folder, or
                // another name.
                if (readOnly)
                    readOnly->makeWritable();
                else
                    child<QLineEdit>(*again, "lineEdit_pump_name")->setText("Pump2");
                // Sent in both cases so the name in the field reaches the steps before OK.
                emit child<QLineEdit>(*again, "lineEdit_pump_name")->editingFinished();
                editorOk(again);
            });
            editorOk(editor);
        });
        QTest::mouseClick(child<QPushButton>(chooser, "pushButton_new_tp_2"), Qt::LeftButton);

        QCOMPARE(boxes().shown.size(), 1);
        const MessageRequest box = boxes().shown.first().request;
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Plan not saved"));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        // The returning editor holds both added steps, with step 1's rpm of 1234.
        QCOMPARE(cameBack->size(), 2);
        QCOMPARE(cameBack->at(1).at(PlanField::rpm), QStringLiteral("1234"));
        // A writable folder saves under the default name, while the blocking folder forces the
        // name Pump2.
        const QString savedAs = readOnly ? QStringLiteral("Pump1.csv") : QStringLiteral("Pump2.csv");
        const TestPlanSteps saved = PlanFile::read(folder + "/" + savedAs).value_or(TestPlanSteps());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).at(PlanField::rpm), QStringLiteral("1234"));
        QCOMPARE(chooser.customRows(), saved);
    }

    // Edits of a plan whose first step is incomplete are not dropped without
    // a word: OK says the plan cannot be saved and keeps the editor open;
    // once step 1 is deleted, the edit reaches the file.
    void editsOfAPlanWithAnIncompleteFirstStepAreNotLost()
    {
        TempAppDir dir;
        writeDatabases(dir);
        TestPlanSteps plan = editorPlan("Damaged", 3);
        // Step 0 keeps only its first 60 fields, which makes the first step incomplete.
        plan[0] = plan[0].mid(0, 60);
        dir.write("custom_tp/bosch/Damaged.csv", planBytes(plan));
        TestPlan chooser;
        // Language 2, so the two box titles are compared in Italian.
        chooser.setLanguage(2);
        chooser.show();
        showPage(chooser, 0, 1);
        list(chooser, "tableWidget_custom_tp")->setCurrentCell(0, 0);
        auto titles = std::make_shared<QStringList>();
        const ModalHook editing = whenEditorOpens([titles](TestPlanEditCP* editor) {
            QTableWidget* steps = child<QTableWidget>(*editor, "tableWidget_steps");
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 1));
            child<QSpinBox>(*editor, "spinBox_rpm")->setValue(4321);
            // The first OK is refused, and the editor stays open.
            editorOk(editor);
            // Both boxes so far are recorded: the report of damaged steps at opening, then the
            // refusal.
            for (const ShownBox& box : boxes().shown)
                *titles << box.request.title;
            if (!editor->isVisible())
                return;
            QTest::mouseClick(steps->viewport(), Qt::LeftButton, {}, rowCentre(steps, 0));
            // Deletes the incomplete step 0, which leaves the edited step as the new first step.
            clickEditorButton(editor, "pushButton_delete");
            editorOk(editor);
        });
        QTest::mouseClick(child<QPushButton>(chooser, "pushButton_edit_tp"), Qt::LeftButton);

        QCOMPARE(*titles, (QStringList{"Fasi danneggiate", "Prova non salvata"}));
        const TestPlanSteps saved = PlanFile::read(dir.filePath("custom_tp/bosch/Damaged.csv")).value();
        // Steps 1 and 2 remain: the edited one with rpm 4321 first, then the old step 2 unchanged.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).at(PlanField::rpm), QStringLiteral("4321"));
        QCOMPARE(saved.at(1), plan.at(2));
    }

    // Return and Enter never press OK nor close the chooser, whichever
    // widget has the focus: the OK button too, where the focus stays after
    // OK was clicked, at the next opening.
    void returnNeverPressesOk_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const QList<QPair<const char*, QPair<int, int>>> keys{
            {"Return", {Qt::Key_Return, Qt::NoModifier}},
            {"Enter", {Qt::Key_Enter, Qt::NoModifier}},
            {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier}}};
        // 4 focus places times 3 keys make 12 data rows.
        for (const char* focus : {"OK", "filter", "tableView", "tabWidget"}) {
            for (const auto& key : keys)
                QTest::newRow(qPrintable(QStringLiteral("%1 on %2").arg(key.first, focus)))
                    << QString::fromLatin1(focus) << key.second.first << key.second.second;
        }
    }

    void returnNeverPressesOk()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        chooser.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        QTableView* view = child<QTableView>(chooser, "tableView");
        QPushButton* ok = child<QDialogButtonBox>(chooser, "buttonBox")->button(QDialogButtonBox::Ok);
        // The first OK takes injector 11's plan, which row 0, current from construction, stands
        // for.
        clickOk(chooser);
        QVERIFY(!chooser.isVisible());
        const TestPlanSteps taken = chooser.steps();
        QCOMPARE(stepNames(taken), (QStringList{"a11", "c11"}));

        chooser.show();
        // As the window manager activates a window shown again.
        QApplication::setActiveWindow(&chooser);
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        // Injector 22 is now current, so any OK pressed by the key would replace the steps with
        // "both" and "b22".
        view->setCurrentIndex(chooser.injectorTable()->index(1, 0));   // OK would take another plan
        if (focus == QLatin1String("OK"))
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(ok), 10000);
        else if (focus == QLatin1String("filter"))
            child<QLineEdit>(chooser, "lineEdit_filter_id")->setFocus();
        else if (focus == QLatin1String("tableView"))
            view->setFocus();
        else
            child<QTabWidget>(chooser, "tabWidget")->tabBar()->setFocus();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(chooser.isVisible());
        QVERIFY(boxes().shown.isEmpty());
        // The steps are still those taken before, so no key pressed OK.
        QCOMPARE(chooser.steps(), taken);
    }

    void keysLeaveTheChooserOpen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onFilterField");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Escape in the filter") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return in the filter") << int(Qt::Key_Return) << true;
    }

    void keysLeaveTheChooserOpen()
    {
        QFETCH(int, key);
        QFETCH(bool, onFilterField);
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.show();
        // The key goes either to the dialog itself or to the database filter field.
        QWidget* target = onFilterField ? static_cast<QWidget*>(child<QLineEdit>(chooser, "lineEdit_filter_id"))
                                        : static_cast<QWidget*>(&chooser);
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(chooser.isVisible());
        // No key took a plan.
        QVERIFY(chooser.steps().isEmpty());

        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
        // The event starts out ignored, so a set accepted flag can only come from the chooser.
        enter.ignore();
        // The chooser accepts keypad Enter itself, so the event goes no further.
        chooser.keyPressEvent(&enter);
        QVERIFY(enter.isAccepted());
    }

    void pageTitlesFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        // The filter label's text, then the titles of inner tabs 0 and 1 for every maker.
        QTest::newRow("English") << 0 << QStringList{"Filter", "Embedded", "User"};
        QTest::newRow("Russian") << 1 << QStringList{QString::fromUtf8("Фильтр"), QString::fromUtf8("Встроенный"),
                                                     QString::fromUtf8("Пользовательский")};
        QTest::newRow("Italian") << 2 << QStringList{"Filtro", "Inserito", "Utente"};
    }

    void pageTitlesFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        TempAppDir dir;
        writeDatabases(dir);
        TestPlan chooser;
        chooser.setLanguage(language);
        QCOMPARE(chooser.language(), language);
        QCOMPARE(child<QLabel>(chooser, "label")->text(), texts.at(0));
        for (const char* name : {"tabWidget_bd", "tabWidget_bd_2", "tabWidget_bd_3", "tabWidget_bd_4"}) {
            QCOMPARE(child<QTabWidget>(chooser, name)->tabText(0), texts.at(1));
            QCOMPARE(child<QTabWidget>(chooser, name)->tabText(1), texts.at(2));
        }
        // A language with no texts leaves the last texts in place.
        chooser.setLanguage(7);   // no texts for it: the last ones stay
        QCOMPARE(child<QLabel>(chooser, "label")->text(), texts.at(0));
        // This label's "-" stays the same whatever the language.
        QCOMPARE(child<QLabel>(chooser, "label_test_2")->text(), QStringLiteral("-"));
    }
};

KORVANE_TEST_MAIN(TestChooser)
#include "tst_testplan.moc"
