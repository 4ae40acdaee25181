// The plan editor: the step it makes, the step it shows, adding and
// deleting steps, the fields every step shares, and the plan names it
// refuses.

#include "support/testsupport.h"

#include "planfixtures.h"
#include "testplan/testplaneditcp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace korvanetest;
using namespace planfixtures;

// Registers TestPlanSteps with the meta-type system so that QTest::addColumn<TestPlanSteps> and
// QFETCH can carry whole plans in data rows. Without it, okWithoutAChangeHandsBackThePlan would
// not compile.
Q_DECLARE_METATYPE(TestPlanSteps)

namespace {

// Finds a widget by object name anywhere under the editor. If it is missing, qFatal stops the
// whole run instead of returning null, so every caller can dereference the result without checking
// it.
template <class T>
T* child(QWidget& editor, const char* name)
{
    T* widget = editor.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QTableWidget* stepsTable(QWidget& editor)
{
    return child<QTableWidget>(editor, "tableWidget_steps");
}

// A click on a step's row, as the operator makes it.
void clickRow(QWidget& editor, int row)
{
    // The row must have an item in column 0, because its rectangle gives the click point.
    QTableWidget* table = stepsTable(editor);
    const QRect rect = table->visualItemRect(table->item(row, 0));
    // The click goes to the viewport, not through setCurrentCell, so selection and current-row
    // handling run as they do for a mouse click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

void click(QWidget& editor, const char* button)
{
    // Looks the button up as QAbstractButton, so push buttons and any other button kind can be
    // clicked by name.
    QTest::mouseClick(child<QAbstractButton>(editor, button), Qt::LeftButton);
}

QStringList names(const TestPlanSteps& steps)
{
    // Reads each step's name field through stepField, in plan order, for comparison with the
    // table's cells.
    QStringList out;
    for (const TestPlanStep& step : steps)
        out << stepField(step, PlanField::stepName);
    return out;
}

QStringList cellTexts(QWidget& editor)
{
    QStringList out;
    QTableWidget* table = stepsTable(editor);
    for (int row = 0; row < table->rowCount(); ++row)
        out << (table->item(row, 0) ? table->item(row, 0)->text() : QStringLiteral("<none>"));
    return out;
}

// An editor showing steps named by `stepNames`, each with its own speed.
void loadNamedSteps(TestPlanEditCP& editor, const QStringList& stepNames)
{
    // Speeds run 1000, 1001, 1002 and on by position. For {"A","B","C"}, B gets 1001, which lets
    // tests tell from the rpm spin box which step the form shows.
    TestPlanSteps steps;
    for (int i = 0; i < stepNames.size(); ++i)
        steps << editorStep(stepNames.at(i), QStringLiteral("Pump1"), 1000 + i);
    // The table is filled only after the steps are set, in this order, as every test here does
    // before reading the table.
    editor.setSteps(steps);
    editor.fillStepsTable();
}

QPushButton* okButton(QWidget& editor)
{
    // The dialog's standard OK button, which the tests click to try to accept the plan.
    return child<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok);
}

} // namespace

// Each private slot is one test. Slots ending in _data feed rows to the slot of the same name
// without the suffix.
class TestPlanEditor : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each test function and each data row. Clearing the record of shown
    // message boxes makes every boxes().shown.size() check count only that test's boxes.
    void init() { boxes().clear(); }

    void newPlanAddGivesTheDefaultStep()
    {
        TestPlanEditCP editor;
        // A fresh editor has this title and a hidden rewrite button before any plan is loaded.
        QCOMPARE(editor.windowTitle(), QStringLiteral("UserTestPlan"));
        QVERIFY(child<QPushButton>(editor, "pushButton_rewrite")->isHidden());
        click(editor, "pushButton_add_step");
        QCOMPARE(editor.steps().size(), 1);

        TestPlanStep expected;
        // The expected step has exactly 120 fields. All are empty except the indices listed below,
        // so any other field the editor fills makes the comparison fail.
        for (int i = 0; i < 120; ++i)
            expected << QString();
        const QList<QPair<int, const char*>> set{
            {2, "1"},    {3, "anower step"}, {7, "500"},   {13, "0"},  {14, "0"},   {15, "0"},
            {45, "0"},   {46, "0"},          {48, "0"},    {50, "500"}, {102, "1000"}, {104, "0"},
            {105, "1000"}, {106, "12"},      {110, "0"},   {115, "40"}, {116, "60"},  {117, "Pump1"},
            {118, "L"},  {119, "L"}};
        for (const auto& field : set)
            expected[field.first] = QString::fromLatin1(field.second);
        QCOMPARE(editor.steps().first(), expected);
        QCOMPARE(cellTexts(editor), QStringList{"anower step"});
        // After the first add on a new plan, no row is current.
        QCOMPARE(stepsTable(editor)->currentRow(), -1);
    }

    void decimalsAndHighPressure()
    {
        TestPlanEditCP editor;
        editor.show();
        // The form takes 155 in spinBox_hp. The step stores "15", and loading it back gives 150,
        // so the last digit does not survive a round trip.
        child<QSpinBox>(editor, "spinBox_hp")->setValue(155);
        child<QDoubleSpinBox>(editor, "doubleSpinBox_flow1_avg")->setValue(12.5);
        child<QDoubleSpinBox>(editor, "doubleSpinBox_lp1")->setValue(1.25);
        click(editor, "pushButton_add_step");
        const TestPlanStep made = editor.steps().first();
        // Decimal fields are stored in their shortest text form: 12.5 becomes "12.5" and 1.25
        // becomes "1.25", with no padding zeros.
        QCOMPARE(made.at(PlanField::highPressureMpa), QStringLiteral("15"));
        QCOMPARE(made.at(PlanField::flow1Nominal), QStringLiteral("12.5"));
        QCOMPARE(made.at(PlanField::lp1Current), QStringLiteral("1.25"));

        // A second editor loads the step made by the first, to check what the form reads back from
        // stored text.
        TestPlanEditCP other;
        other.show();
        other.setSteps({made});
        other.fillStepsTable();
        clickRow(other, 0);
        // 150, not 155: the stored "15" is shown at the spin box's scale.
        QCOMPARE(child<QSpinBox>(other, "spinBox_hp")->value(), 150);
        QCOMPARE(child<QDoubleSpinBox>(other, "doubleSpinBox_flow1_avg")->value(), 12.5);
        // The shown step now holds what the form shows.
        QCOMPARE(other.steps().first().at(PlanField::highPressureMpa), QStringLiteral("15"));
    }

    void addAndDelete_data()
    {
        // before is the step names loaded, currentRow the row made current before the click (-1:
        // none), button the object name clicked, after the names expected afterwards and
        // currentAfter the expected current row.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");

        const QStringList abc{"A", "B", "C"};
        const QString add = QStringLiteral("pushButton_add_step");
        const QString del = QStringLiteral("pushButton_delete");
        // The form's name field is set to "N" before the click. A new step is named "N" only when
        // no row is current, because a current row reloads the form.
        QTest::newRow("add to no steps") << QStringList{} << -1 << add << QStringList{"N"} << -1;
        // With one step and no current row, the new step goes on top and the old step, now at row
        // 1, becomes current. With three steps and no current row, as in the next row, nothing
        // becomes current.
        QTest::newRow("add, one step, no current row: new step on top, row 1 current")
            << QStringList{"A"} << -1 << add << QStringList{"N", "A"} << 1;
        QTest::newRow("add, no current row") << abc << -1 << add << QStringList{"N", "A", "B", "C"} << -1;
        // With a current row the form shows that step: the new step is made
        // from it.
        QTest::newRow("add before the first") << abc << 0 << add << QStringList{"A", "A", "B", "C"} << 0;
        QTest::newRow("add before the middle") << abc << 1 << add << QStringList{"A", "B", "B", "C"} << 1;
        // Adding while row 2 of A,B,C is current gives A,B,C,C with row 3 current. Adding at rows
        // 0 and 1 keeps the current index unchanged.
        QTest::newRow("add before the last: the last stays current")
            << abc << 2 << add << QStringList{"A", "B", "C", "C"} << 3;
        // After any delete that leaves steps, row 0 is current. After deleting the last step, none
        // is.
        QTest::newRow("delete the first") << abc << 0 << del << QStringList{"B", "C"} << 0;
        QTest::newRow("delete the middle") << abc << 1 << del << QStringList{"A", "C"} << 0;
        QTest::newRow("delete the last") << abc << 2 << del << QStringList{"A", "B"} << 0;
        // Delete with no current row removes nothing but still makes row 0 current.
        QTest::newRow("delete without a current row") << abc << -1 << del << abc << 0;
        QTest::newRow("delete the only step") << QStringList{"A"} << 0 << del << QStringList{} << -1;
        QTest::newRow("delete with no steps") << QStringList{} << -1 << del << QStringList{} << -1;
    }

    void addAndDelete()
    {
        QFETCH(QStringList, before);
        QFETCH(int, currentRow);
        QFETCH(QString, button);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);

        TestPlanEditCP editor;
        editor.show();
        loadNamedSteps(editor, before);
        child<QLineEdit>(editor, "lineEdit_name")->setText("N");
        // Making a row current loads its step into the form and overwrites the "N" typed above.
        // For example, current row 0 of A,B,C shows A, so add inserts a copy named A.
        if (currentRow >= 0)
            stepsTable(editor)->setCurrentCell(currentRow, 0);
        // click takes a C string, so the button name from the data row is converted to Latin-1.
        click(editor, button.toLatin1().constData());

        QCOMPARE(names(editor.steps()), after);
        QCOMPARE(cellTexts(editor), after);
        QCOMPARE(stepsTable(editor)->currentRow(), currentAfter);
        // Every step, whether added or left, keeps the 120 fields of a full step.
        for (const TestPlanStep& step : editor.steps())
            QCOMPARE(step.size(), 120);
        if (button == QLatin1String("pushButton_delete") && !after.isEmpty()) {
            // Row 0 is shown in the form.
            QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), after.first());
            // The form shows the new first step by its speed. Deleting A from A,B,C shows B, at
            // index 1 of before, so rpm is 1001.
            QCOMPARE(child<QSpinBox>(editor, "spinBox_rpm")->value(), 1000 + before.indexOf(after.first()));
        }
        if (currentAfter >= 0) {
            // The form shows the highlighted step.
            QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), after.at(currentAfter));
            // makeStepRow builds a step from the form's current values. Its rpm matching the
            // highlighted step's shows the form holds that step.
            QCOMPARE(editor.makeStepRow().at(PlanField::rpm), editor.steps().at(currentAfter).at(PlanField::rpm));
        }
    }

    void deleteThenOkKeepsTheShownStep()
    {
        TestPlanEditCP editor;
        editor.show();
        loadNamedSteps(editor, {"A", "B"});
        // B is copied before any click, so the check after OK compares against B as it was loaded.
        const TestPlanStep b = editor.steps().at(1);
        // Row 0 is made current by a click, so the delete removes A and the form then shows B.
        clickRow(editor, 0);
        click(editor, "pushButton_delete");
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Accepting after the delete hands back B unchanged. Showing B in the form did not rewrite
        // it.
        QCOMPARE(editor.steps(), TestPlanSteps{b});
    }

    void editsReachTheClickedStep()
    {
        TestPlanEditCP editor;
        editor.show();
        loadNamedSteps(editor, {"A", "B"});
        clickRow(editor, 1);
        // Edits go to the clicked row 1, while row 0 keeps its loaded temperature "40".
        child<QSpinBox>(editor, "spinBox_temp")->setValue(77);
        // keyClicks types at the cursor, which follows the shown name "B", so the name becomes
        // "B2". The table cell updates with it.
        QTest::keyClicks(child<QLineEdit>(editor, "lineEdit_name"), "2");
        QCOMPARE(editor.steps().at(1).at(PlanField::temperature), QStringLiteral("77"));
        QCOMPARE(names(editor.steps()), (QStringList{"A", "B2"}));
        QCOMPARE(cellTexts(editor), (QStringList{"A", "B2"}));
        QCOMPARE(editor.steps().at(0).at(PlanField::temperature), QStringLiteral("40"));
    }

    // The arrow keys move the operator to another step as a click does: an
    // edit after the move belongs to that step and leaves the one before it.
    void editsAfterMovingWithTheKeysReachThatStep()
    {
        TestPlanEditCP editor;
        editor.show();
        loadNamedSteps(editor, {"A", "B"});
        clickRow(editor, 0);
        // Key_Down is sent to the table itself, so it moves the current row without any mouse
        // click.
        QTest::keyClick(stepsTable(editor), Qt::Key_Down);
        QCOMPARE(stepsTable(editor)->currentRow(), 1);
        QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), QStringLiteral("B"));
        child<QSpinBox>(editor, "spinBox_temp")->setValue(77);
        QCOMPARE(names(editor.steps()), (QStringList{"A", "B"}));
        // Step B keeps its loaded speed 1001 and takes only the new temperature. Step A keeps 1000
        // and 40.
        QCOMPARE(editor.steps().at(1).at(PlanField::rpm), QStringLiteral("1001"));
        QCOMPARE(editor.steps().at(1).at(PlanField::temperature), QStringLiteral("77"));
        QCOMPARE(editor.steps().at(0).at(PlanField::rpm), QStringLiteral("1000"));
        QCOMPARE(editor.steps().at(0).at(PlanField::temperature), QStringLiteral("40"));
    }

    void planWideFieldsReachEveryStep()
    {
        TestPlanEditCP editor;
        editor.show();
        loadNamedSteps(editor, {"A", "B", "C"});
        // Swap pressure, smooth, rotation and plan name are plan-wide: each change is written to
        // all three steps, not only a current one.
        child<QSpinBox>(editor, "spinBox_press")->setValue(720);
        child<QCheckBox>(editor, "checkBox_smooth")->setChecked(true);
        // The rotation toggle starts at L for these steps. One click turns it to R and also sets
        // the pump formula field and line edit to "R".
        click(editor, "pushButton_rotation");
        QLineEdit* planName = child<QLineEdit>(editor, "lineEdit_pump_name");
        // All of the old plan name is selected so the typed text replaces it. Return then commits
        // it to the steps.
        planName->selectAll();
        QTest::keyClicks(planName, "CP3-R");
        QTest::keyClick(planName, Qt::Key_Return);

        for (const TestPlanStep& step : editor.steps()) {
            QCOMPARE(step.at(PlanField::swapPressure), QStringLiteral("720"));
            QCOMPARE(step.at(PlanField::smooth), QStringLiteral("1"));
            QCOMPARE(step.at(PlanField::pumpFormula), QStringLiteral("R"));
            QCOMPARE(step.at(PlanField::rotation), QStringLiteral("R"));
            QCOMPARE(step.at(PlanField::planName), QStringLiteral("CP3-R"));
        }
        QCOMPARE(child<QPushButton>(editor, "pushButton_rotation")->text(), QStringLiteral("R"));
        QCOMPARE(child<QLineEdit>(editor, "lineEdit_pump_formula")->text(), QStringLiteral("R"));
    }

    // Showing a step whose rotation differs from the button's shows it;
    // only the operator's own toggle spreads a rotation to every step.
    void clickedRotationIsShownAndToggleSpreadsIt()
    {
        TestPlanEditCP editor;
        editor.show();
        TestPlanSteps steps{editorStep("A", "P"), editorStep("B", "P")};
        steps[1][PlanField::rotation] = QStringLiteral("R");
        editor.setSteps(steps);
        editor.fillStepsTable();   // the last step's field 118 still says L
        // Clicking B shows its own rotation R on the button. Per the check below, this writes
        // nothing to A or B.
        clickRow(editor, 1);
        QCOMPARE(child<QPushButton>(editor, "pushButton_rotation")->text(), QStringLiteral("R"));
        QCOMPARE(editor.steps(), steps);

        // The toggle, now starting from R, turns to L and writes L to rotation and pump formula in
        // both steps, including B, whose R is lost.
        click(editor, "pushButton_rotation");
        for (const TestPlanStep& step : editor.steps()) {
            QCOMPARE(step.at(PlanField::rotation), QStringLiteral("L"));
            QCOMPARE(step.at(PlanField::pumpFormula), QStringLiteral("L"));
        }
    }

    void fillLoadsPlanFieldsFromTheLastStep()
    {
        TestPlanEditCP editor;
        TestPlanSteps steps{editorStep("A", "First"), editorStep("B", "Second")};
        // Only the last step carries 650 and formula R. The form's plan-wide fields take their
        // values from it, not from the first step.
        steps[1][PlanField::swapPressure] = QStringLiteral("650");
        steps[1][PlanField::pumpFormula] = QStringLiteral("R");
        editor.setSteps(steps);
        editor.fillStepsTable();
        QCOMPARE(child<QLineEdit>(editor, "lineEdit_pump_name")->text(), QStringLiteral("Second"));
        QCOMPARE(child<QSpinBox>(editor, "spinBox_press")->value(), 650);
        // Formula R in the last step shows as a checked rotation button.
        QVERIFY(child<QPushButton>(editor, "pushButton_rotation")->isChecked());
        // Showing the plan changes no step.
        QCOMPARE(editor.steps(), steps);
    }

    // A plan opened and closed with OK without a change comes back as it
    // went in, whatever its steps hold.
    void okWithoutAChangeHandsBackThePlan_data()
    {
        QTest::addColumn<TestPlanSteps>("steps");
        // The data rows start from three steps with rotation and formula R and swap pressure 650,
        // then damage or vary one step.
        QTest::addColumn<int>("clicked");   // the row clicked before OK, -1: none
        TestPlanSteps rightHand = editorPlan("P", 3);
        for (TestPlanStep& step : rightHand) {
            step[PlanField::rotation] = step[PlanField::pumpFormula] = QStringLiteral("R");
            step[PlanField::swapPressure] = QStringLiteral("650");
        }
        TestPlanSteps cutOff = rightHand;
        // Step 3 keeps only its first 40 fields.
        cutOff[2] = cutOff[2].mid(0, 40);
        QTest::newRow("last step cut off") << cutOff << -1;
        QTest::newRow("last step cut off, shown") << cutOff << 2;
        TestPlanSteps cutMiddle = rightHand;
        // Step 2 is one field short, 119 instead of 120.
        cutMiddle[1] = cutMiddle[1].mid(0, 119);
        QTest::newRow("middle step one field short, shown") << cutMiddle << 1;
        TestPlanSteps ownSwap = rightHand;
        // Step 1's swap pressure of 400 differs from the 650 shared by the others, which fill
        // would load from the last step.
        ownSwap[0][PlanField::swapPressure] = QStringLiteral("400");
        QTest::newRow("steps with their own swap pressure") << ownSwap << 0;
        TestPlanSteps database = rightHand;
        // A 130-field step whose flow has three decimals, more than the form's two.
        database[1] = numberedStep(130);
        database[1][PlanField::flow1Nominal] = QStringLiteral("12.345");
        QTest::newRow("a database step, shown") << database << 1;
    }

    void okWithoutAChangeHandsBackThePlan()
    {
        QFETCH(TestPlanSteps, steps);
        QFETCH(int, clicked);
        TestPlanEditCP editor;
        editor.show();
        editor.setSteps(steps);
        editor.fillStepsTable();
        if (clicked >= 0)
            clickRow(editor, clicked);
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The plan comes back equal, field for field and with the same lengths. Loading, showing a
        // row and accepting rewrite no step, even one the form would round or lengthen.
        QCOMPARE(editor.steps(), steps);
    }

    // A damaged step the operator edits is rewritten whole; the plan-wide
    // fields leave it alone.
    void anEditedDamagedStepIsRewritten()
    {
        TestPlanEditCP editor;
        editor.show();
        TestPlanSteps steps = editorPlan("P", 2);
        // Step 2 is cut to 30 fields.
        steps[1] = steps[1].mid(0, 30);
        editor.setSteps(steps);
        editor.fillStepsTable();
        child<QSpinBox>(editor, "spinBox_press")->setValue(720);
        // A plan-wide change reaches the whole step 1 but leaves the damaged step 2 exactly as
        // loaded.
        QCOMPARE(editor.steps().at(0).at(PlanField::swapPressure), QStringLiteral("720"));
        QCOMPARE(editor.steps().at(1), steps.at(1));

        clickRow(editor, 1);
        // Editing the damaged step's speed after clicking it rewrites that step to the full 120
        // fields, with rpm "1234".
        child<QSpinBox>(editor, "spinBox_rpm")->setValue(1234);
        QCOMPARE(editor.steps().at(1).size(), 120);
        QCOMPARE(editor.steps().at(1).at(PlanField::rpm), QStringLiteral("1234"));
        // Step 1 is expected to be its loaded self with only the swap pressure changed to 720.
        QCOMPARE(editor.steps().at(0), [&] {
            TestPlanStep first = steps.at(0);
            first[PlanField::swapPressure] = QStringLiteral("720");
            return first;
        }());
    }

    void damagedStepsAreNamed_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        // Languages are chosen by code: 0, 1 and 2 pick the three message titles below.
        QTest::newRow("English") << 0 << QStringLiteral("Damaged steps");
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Повреждённые этапы");
        QTest::newRow("Italian") << 2 << QStringLiteral("Fasi danneggiate");
    }

    void damagedStepsAreNamed()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        TestPlanSteps steps = editorPlan("P", 5);
        // Steps at indices 1 (119 fields) and 3 (two fields) are damaged. The warning names them
        // one-based, as "2, 4".
        steps[1] = steps[1].mid(0, 119);
        steps[3] = TestPlanStep{"a", "b"};
        TestPlanEditCP editor;
        editor.setLanguage(language);
        editor.setSteps(steps);
        // The warning comes from fillStepsTable, so the editor does not need to be shown.
        editor.fillStepsTable();
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
        QCOMPARE(boxes().shown.first().request.title, title);
        QVERIFY2(boxes().shown.first().request.text.contains("2, 4"), qPrintable(boxes().shown.first().request.text));
        // Told once, not at each step added.
        click(editor, "pushButton_add_step");
        QCOMPARE(boxes().shown.size(), 1);

        boxes().clear();
        TestPlanEditCP whole;
        // A plan of whole steps raises no box.
        whole.setSteps(editorPlan("P", 2));
        whole.fillStepsTable();
        QVERIFY(boxes().shown.isEmpty());
    }

    // A plan whose first step is incomplete cannot be saved: OK says so and
    // leaves the editor open until step 1 is completed or deleted.
    void anIncompleteFirstStepIsRefusedAtOk_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // warning is the sentence the opening message must end with. title and text are for the
        // box shown at OK.
        QTest::addColumn<QString>("warning");   // at opening
        QTest::newRow("English") << 0 << "Plan not saved" << "Step 1 of this plan is incomplete"
                                 << "The plan can be saved only once step 1 is complete.";
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Тест план не сохранён")
                                 << QString::fromUtf8("Этап 1 этого тест плана неполный")
                                 << QString::fromUtf8("Тест план можно сохранить, только когда этап 1 полный.");
        QTest::newRow("Italian") << 2 << "Prova non salvata" << QString::fromUtf8("La fase 1 di questa prova è incompleta")
                                 << QString::fromUtf8("La prova può essere salvata solo quando la fase 1 è completa.");
    }

    void anIncompleteFirstStepIsRefusedAtOk()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        TestPlanSteps steps = editorPlan("P", 3);
        // Step 1 keeps only its first 60 fields, which makes the plan unsavable.
        steps[0] = steps[0].mid(0, 60);
        TestPlanEditCP editor;
        editor.setLanguage(language);
        editor.show();
        editor.setSteps(steps);
        editor.fillStepsTable();
        // Told at opening that the plan cannot be saved so.
        QCOMPARE(boxes().shown.size(), 1);
        QVERIFY2(boxes().shown.first().request.text.endsWith(warning), qPrintable(boxes().shown.first().request.text));
        boxes().clear();

        clickRow(editor, 1);
        // An edit to another step, which must survive the refusal and the later delete.
        child<QSpinBox>(editor, "spinBox_rpm")->setValue(4321);
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
        QCOMPARE(boxes().shown.first().request.title, title);
        QVERIFY2(boxes().shown.first().request.text.startsWith(text), qPrintable(boxes().shown.first().request.text));
        // The refused OK leaves the dialog open. Its result stays Rejected because it was never
        // accepted.
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));

        // Step 1 deleted: OK closes with the edit.
        boxes().clear();
        clickRow(editor, 0);
        click(editor, "pushButton_delete");
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        QVERIFY(boxes().shown.isEmpty());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Three steps less the deleted first leave two. The edited step, formerly row 1, is now
        // first and keeps rpm 4321.
        QCOMPARE(editor.steps().size(), 2);
        QCOMPARE(editor.steps().at(0).at(PlanField::rpm), QStringLiteral("4321"));
    }

    // A comma or a line break in a step name would shift every later field
    // of the step in the plan file.
    void stepNamesWithSeparatorsAreRefused_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("typed");
        // pasted inserts the text in one call, like a paste. Otherwise each character is sent as a
        // key press.
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("title");
        QTest::newRow("comma typed, English") << 0 << "," << false << "Step name";
        QTest::newRow("comma pasted, Russian") << 1 << "a,b" << true << QString::fromUtf8("Название этапа");
        QTest::newRow("line feed pasted, Italian") << 2 << "a\nb" << true << "Nome della fase";
        QTest::newRow("carriage return pasted") << 0 << "a\rb" << true << "Step name";
        // Reading ends the line at a zero byte: the step would lose the rest.
        QTest::newRow("zero character pasted") << 1 << QString::fromLatin1("a\0b", 3) << true << QString::fromUtf8("Название этапа");
    }

    void stepNamesWithSeparatorsAreRefused()
    {
        QFETCH(int, language);
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, title);
        TestPlanEditCP editor;
        editor.setLanguage(language);
        editor.show();
        loadNamedSteps(editor, {"A", "B"});
        const TestPlanSteps before = editor.steps();
        clickRow(editor, 1);
        QLineEdit* name = child<QLineEdit>(editor, "lineEdit_name");
        name->setFocus();
        // The cursor goes to the end of "B", so the text is added after the existing name.
        name->end(false);
        if (pasted)
            name->insert(typed);
        else
            QTest::keyClicks(name, typed);

        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
        QCOMPARE(boxes().shown.first().request.title, title);
        // The refused text leaves both steps as they were, and the table still shows A and B.
        QCOMPARE(editor.steps(), before);
        QVERIFY(!name->text().contains(',') && !name->text().contains(QChar(0)));
        QCOMPARE(cellTexts(editor), (QStringList{"A", "B"}));

        // A name that got in some other way is refused at OK.
        boxes().clear();
        TestPlanSteps damaged = before;
        // The bad name is put straight into the steps with setSteps and no fillStepsTable,
        // bypassing the line edit's check.
        damaged[0][PlanField::stepName] = typed;
        editor.setSteps(damaged);
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        // The OK check catches it and shows the same step-name box, and the dialog stays open.
        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.title, title);
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    void rewriteKeepsFieldsTheFormDoesNotShow()
    {
        TestPlanEditCP editor;
        editor.show();
        // A step with 130 fields, more than the editor's 120, carrying values the form cannot
        // show.
        TestPlanStep step = numberedStep(130);
        step[PlanField::stepName] = QStringLiteral("db step");
        step[PlanField::rpm] = QStringLiteral("1500");
        step[PlanField::flow1Nominal] = QStringLiteral("12.345");
        step[PlanField::rotation] = QStringLiteral("L");
        editor.setSteps({step});
        editor.fillStepsTable();
        clickRow(editor, 0);
        // Clicking the row writes nothing back. The step is still equal to the loaded one, length
        // included.
        QCOMPARE(editor.steps().first(), step);   // shown, not yet changed
        child<QSpinBox>(editor, "spinBox_temp")->setValue(33);

        const TestPlanStep shown = editor.steps().first();
        // After a real edit the step keeps its 130 fields. The editor writes the form's fields
        // into it and does not rebuild it at 120.
        QCOMPARE(shown.size(), 130);
        // The form holds two decimals, so 12.345 comes back as 12.35 once the step is rewritten.
        QCOMPARE(shown.at(PlanField::flow1Nominal), QStringLiteral("12.35"));   // the form's two decimals
        QCOMPARE(shown.at(PlanField::rpm), QStringLiteral("1500"));
        QCOMPARE(shown.at(PlanField::temperature), QStringLiteral("33"));
        // These fields are not on the form and must keep their loaded values through the rewrite.
        for (int field : {0, 1, PlanField::stepNumber, 84, 92, PlanField::lp1Frequency, PlanField::constant1000,
                          PlanField::supplyVoltage, PlanField::embeddedMark, 125})
            QCOMPARE(shown.at(field), step.at(field));
    }

    void clickWithoutChangeLeavesTheStep()
    {
        TestPlanEditCP editor;
        editor.show();
        TestPlanStep step = editorStep("A", "Pump1");
        // A 121st field and a value at field 84 that the form does not show. Both must survive a
        // click.
        step << QStringLiteral("extra");
        step[84] = QStringLiteral("30.5");
        editor.setSteps({step});
        editor.fillStepsTable();
        clickRow(editor, 0);
        QCOMPARE(editor.steps().first(), step);
    }

    void damagedStepsLoadSafely_data()
    {
        QTest::addColumn<TestPlanStep>("step");
        QTest::newRow("no fields") << TestPlanStep{};
        QTest::newRow("three fields") << TestPlanStep{"a", "b", "short"};
        QTest::newRow("text where numbers go") << [] {
            // A full step with values a spin box cannot take: negative, overlong, non-numeric and
            // "nan".
            TestPlanStep s = numberedStep();
            s[PlanField::highPressureMpa] = "-5";
            s[PlanField::rpm] = "99999999999999";
            s[PlanField::temperature] = "hot";
            s[PlanField::lp1Current] = "nan";
            return s;
        }();
    }

    void damagedStepsLoadSafely()
    {
        QFETCH(TestPlanStep, step);
        TestPlanEditCP editor;
        editor.show();
        // The damaged step is first and a whole step follows, so the plan has two steps to move
        // between.
        editor.setSteps({step, editorStep("B", "P")});
        editor.fillStepsTable();
        clickRow(editor, 0);
        QCOMPARE(child<QSpinBox>(editor, "spinBox_hp")->value(), 0);
        QCOMPARE(child<QSpinBox>(editor, "spinBox_temp")->value(), 0);
        // The overlong speed may end up as either 0 or 9000, and both are accepted.
        QVERIFY(child<QSpinBox>(editor, "spinBox_rpm")->value() == 0
                || child<QSpinBox>(editor, "spinBox_rpm")->value() == 9000);
        QCOMPARE(child<QDoubleSpinBox>(editor, "doubleSpinBox_lp1")->value(), 0.0);
        // Indices beyond the two steps and below zero must be tolerated without a crash.
        editor.showStep(5);
        editor.showStep(-1);
        click(editor, "pushButton_add_step");
        click(editor, "pushButton_delete");
        // One add and one delete leave the count at two.
        QCOMPARE(editor.steps().size(), 2);
    }

    void unusableNameIsRefused_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << QStringLiteral("Plan name");
        QTest::newRow("Russian") << 1 << QString::fromUtf8("Название тест плана");
        QTest::newRow("Italian") << 2 << QStringLiteral("Nome della prova");
    }

    void unusableNameIsRefused()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        TestPlanEditCP editor;
        editor.setLanguage(language);
        editor.show();
        editor.activateWindow();
        // The window is made active and waited for, so setFocus on the name field takes effect
        // before typing.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // One step is added so the plan has a step to carry the name.
        click(editor, "pushButton_add_step");
        QLineEdit* planName = child<QLineEdit>(editor, "lineEdit_pump_name");
        planName->setFocus();
        planName->selectAll();
        // The typed name replaces the selected text whole.
        QTest::keyClicks(planName, "../x");
        QTest::mouseClick(okButton(editor), Qt::LeftButton);

        QCOMPARE(boxes().shown.size(), 1);
        QCOMPARE(boxes().shown.first().request.icon, QMessageBox::Warning);
        QCOMPARE(boxes().shown.first().request.title, title);
        // The refusal's text quotes the name that was refused.
        QVERIFY(boxes().shown.first().request.text.contains("../x"));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Rejected));

        planName->setFocus();
        planName->selectAll();
        QTest::keyClicks(planName, "good");
        QTest::mouseClick(okButton(editor), Qt::LeftButton);
        // With an acceptable name, OK closes the dialog and writes the name into the step's plan
        // name field.
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(editor.steps().first().at(PlanField::planName), QStringLiteral("good"));
    }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        // The expected captions of label_16, label_4, checkBox_smooth and pushButton_add_step, in
        // that order.
        QTest::addColumn<QStringList>("texts");   // label_16, label_4, checkBox_smooth, pushButton_add_step
        QTest::newRow("English") << 0 << QStringList{"Testplan name", "HP pressuare", "Smooth", "Add step"};
        QTest::newRow("Russian") << 1
                                 << QStringList{QString::fromUtf8("название тест плана "), QString::fromUtf8("Давление HP"),
                                                QString::fromUtf8("Плавный переход"), QString::fromUtf8("добавить этап")};
        QTest::newRow("Italian") << 2 << QStringList{"Nome della prova ", "Pressione HP", "Cambio graduale", "Aggiungi test"};
        // Code 3 is none of the three languages. The widgets keep the texts they had before
        // setLanguage.
        QTest::newRow("other code keeps the form's texts")
            << 3 << QStringList{QString::fromUtf8("Название тест плана"), QString::fromUtf8("Давление HP"), "CheckBox",
                                QString::fromUtf8("Добавить этап")};
    }

    void captionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        TestPlanEditCP editor;
        editor.setLanguage(language);
        // language returns the code as set, even the unhandled 3.
        QCOMPARE(editor.language(), language);
        QCOMPARE((QStringList{child<QLabel>(editor, "label_16")->text(), child<QLabel>(editor, "label_4")->text(),
                              child<QCheckBox>(editor, "checkBox_smooth")->text(),
                              child<QPushButton>(editor, "pushButton_add_step")->text()}),
                 texts);
        // label_12 reads "+/-" in every language.
        QCOMPARE(child<QLabel>(editor, "label_12")->text(), QStringLiteral("+/-"));
    }
};

KORVANE_TEST_MAIN(TestPlanEditor)
#include "tst_testplaneditcp.moc"
