// The current-step values: every rule of the step loader on one table, the
// steps it refuses, its log lines, the step order of the exchange sort with
// its ties, the per-step results of plans beyond a hundred steps, the
// decimal cut of a plan's figures, and the set points the stand cannot take.

#include "support/testsupport.h"

#include "cptester/teststep.h"
#include "runfixtures.h"

#include <limits>

using korvanetest::LogCapture;
using runfixtures::Fields;

// Registers Fields with the meta-type system so the data rows can carry it through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Fields)

namespace {

// Every value of a TestStep in one line, so a failing row shows them all.
QString dump(const TestStep& s)
{
    // The seventeen placeholders are filled in order, one per field, so comparing two dumps
    // compares every field at once and a failure message shows both lines in full.
    return QStringLiteral("hp %1 left %2 rpm %3 time %4 volts %5 lp1 %6Hz %7% %8A lp2 %9Hz %10% %11A "
                          "flow1 %12..%13 flow2 %14..%15 temp %16 hold %17")
        .arg(s.hpMpa).arg(s.leftRotation).arg(s.stepRpm).arg(s.stepTime).arg(s.supplyVolts)
        .arg(s.lp1Pwm).arg(s.lp1Duty).arg(s.lp1Current).arg(s.lp2Pwm).arg(s.lp2Duty).arg(s.lp2Current)
        .arg(s.flow1Min).arg(s.flow1Max).arg(s.flow2Min).arg(s.flow2Max).arg(s.temperature).arg(s.holdOutputs);
}

// The values runStep("step") gives in a plain right-turning plan.
TestStep plainValues()
{
    // Fields not set below, such as leftRotation and both duties, keep a default TestStep's
    // values, which is what the plain rows expect.
    TestStep s;
    s.hpMpa = 160;
    s.stepRpm = 1500;
    s.stepTime = 60;
    s.supplyVolts = 12;
    s.lp1Pwm = 1000;
    // Both LP outputs go out as currents here because the plain part number and test type are
    // neither HP0 nor CR/CP2; the rows for those plans zero the currents and set duties instead.
    s.lp1Current = 1.25;
    s.lp2Pwm = 1000;
    s.lp2Current = 0.8;
    s.flow1Min = 8;
    s.flow1Max = 12;
    s.flow2Min = 4;
    s.flow2Max = 6;
    s.temperature = 40;
    s.holdOutputs = 1;
    return s;
}

// Gives each SetPoint the text the beyond-the-stand rows expect, so a wrong set point reads as a
// name in the failure message.
QString nameOf(SetPoint setPoint)
{
    switch (setPoint) {
    case SetPoint::Speed: return QStringLiteral("Speed");
    case SetPoint::Lp1Frequency: return QStringLiteral("Lp1Frequency");
    case SetPoint::Lp1Current: return QStringLiteral("Lp1Current");
    case SetPoint::Lp1Duty: return QStringLiteral("Lp1Duty");
    case SetPoint::Lp2Current: return QStringLiteral("Lp2Current");
    case SetPoint::Lp2Duty: return QStringLiteral("Lp2Duty");
    case SetPoint::HighPressure: return QStringLiteral("HighPressure");
    case SetPoint::SwapPressure: return QStringLiteral("SwapPressure");
    case SetPoint::ReversePressure: return QStringLiteral("ReversePressure");
    }
    // Reached only for a value outside the listed cases; the empty text then cannot match any
    // expected row.
    return QString();
}

// Field 3 holds the letter stepsWithKeys gave each step, so the result reads as the order the
// steps ended in.
QStringList namesOf(const TestPlanSteps& steps)
{
    QStringList names;
    for (const TestPlanStep& step : steps)
        names << step.at(3);
    return names;
}

TestPlanSteps stepsWithKeys(const QStringList& keys)
{
    TestPlanSteps steps;
    for (int i = 0; i < keys.size(); ++i)
        steps << runfixtures::step({{2, keys.at(i)}, {3, QString(QChar('A' + i))}});
    return steps;
}

} // namespace

// Each private slot is one test case; a slot ending in _data fills the rows that the slot of the
// same name reads with QFETCH.
class TestTestStep : public QObject {
    Q_OBJECT
private slots:
    void loadsRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("testType");
        QTest::addColumn<QString>("expected");

        const QString part = QStringLiteral("0445010001");
        // Applies one change to the plain values and dumps the result, so a row states only how it
        // differs from the plain plan.
        auto with = [](std::function<void(TestStep&)> change) {
            TestStep s = plainValues();
            change(s);
            return dump(s);
        };
        QTest::newRow("plain") << "step" << Fields() << part << "CP1 R" << dump(plainValues());
        // An upper-case L in the test type turns the pump left; the next row shows that the
        // lower-case "cp1 l" does not.
        QTest::newRow("L turns left") << "step" << Fields() << part << "CP1 L"
                                      << with([](TestStep& s) { s.leftRotation = true; });
        QTest::newRow("l does not") << "step" << Fields() << part << "cp1 l" << dump(plainValues());
        // A step name with "zme takt" in lower case runs 10 s instead of the plain 60; the next
        // row shows that upper case "ZME TAKT" keeps 60.
        QTest::newRow("zme takt lasts 10 s") << "pump zme takt 1" << Fields() << part << "CP1"
                                             << with([](TestStep& s) { s.stepTime = 10; });
        QTest::newRow("ZME TAKT lasts 60 s") << "ZME TAKT" << Fields() << part << "CP1" << dump(plainValues());
        // Field 114 must read exactly "embeddded" for field 116 to become the step time, even 0 s;
        // the spelling with two d's leaves the plain 60 s.
        QTest::newRow("embeddded runs its own time")
            << "zme takt" << Fields{{114, "embeddded"}, {116, "25"}} << part << "CP1"
            << with([](TestStep& s) { s.stepTime = 25; });
        QTest::newRow("embeddded with 0 s") << "step" << Fields{{114, "embeddded"}, {116, "0"}} << part << "CP1"
                                            << with([](TestStep& s) { s.stepTime = 0; });
        QTest::newRow("embedded is not the mark") << "step" << Fields{{114, "embedded"}, {116, "25"}} << part
                                                  << "CP1" << dump(plainValues());
        // A name containing "zero" in any case pins LP1 to 1000 Hz and ignores field 102; any
        // other name takes field 102, as the next row shows with 2500.
        QTest::newRow("zero any case runs LP1 at 1000 Hz")
            << "Flow ZeRo" << Fields{{102, "2500"}} << part << "CP1" << dump(plainValues());
        QTest::newRow("LP1 frequency from its field") << "step" << Fields{{102, "2500"}} << part << "CP1"
                                                      << with([](TestStep& s) { s.lp1Pwm = 2500; });
        // With an HP0 part number, fields 104 and 15 become whole-percent duties cut toward zero
        // (35.7 to 35, 12.9 to 12) and both currents drop to 0.
        QTest::newRow("HP0 currents are duties")
            << "step" << Fields{{104, "35.7"}, {15, "12.9"}} << "HP0-4471" << "CP1"
            << with([](TestStep& s) {
                   s.lp1Duty = 35;
                   s.lp1Current = 0;
                   s.lp2Duty = 12;
                   s.lp2Current = 0;
               });
        QTest::newRow("hp0 in lower case is no HP0 plan")
            << "step" << Fields{{104, "35.7"}} << "hp0-4471" << "CP1"
            << with([](TestStep& s) { s.lp1Current = 35.7; });
        // In a CR/CP2 plan LP1's duty is 100 minus field 84, cut: 100 - 30.5 = 69.5 gives 69;
        // LP2's 100 - 120 = -20 is negative, so LP2 keeps its 0.8 A current.
        QTest::newRow("CR/CP2 duty 100 - field, negative keeps the current")
            << "step" << Fields{{84, "30.5"}, {92, "120"}} << part << "CR/CP2"
            << with([](TestStep& s) {
                   s.lp1Duty = 69;
                   s.lp1Current = 0;
               });
        // With the fixture's fields 84 and 92, both duties come to 100 and both currents to 0.
        QTest::newRow("CR/CP2 without inputs drives 100 %") << "step" << Fields() << part << "CR/CP2 L"
                                                           << with([](TestStep& s) {
                                                                  s.leftRotation = true;
                                                                  s.lp1Duty = 100;
                                                                  s.lp1Current = 0;
                                                                  s.lp2Duty = 100;
                                                                  s.lp2Current = 0;
                                                              });
        // The test type is matched case for case, so "cr/cp2" leaves the plain currents.
        QTest::newRow("cr/cp2 in lower case is none") << "step" << Fields{{84, "30"}} << part << "cr/cp2"
                                                      << dump(plainValues());
        // HP0 first makes LP1 a 35 % duty; CR/CP2's 100 - 120 is negative and keeps it, while LP2
        // takes 100 - 40 = 60.
        QTest::newRow("HP0 then CR/CP2: a negative duty keeps HP0's")
            << "step" << Fields{{104, "35.7"}, {84, "120"}, {92, "40"}} << "HP0" << "CR/CP2"
            << with([](TestStep& s) {
                   s.lp1Duty = 35;
                   s.lp1Current = 0;
                   s.lp2Duty = 60;
                   s.lp2Current = 0;
               });
        // Each unreadable text is read as 0: field 7 gives 0 rpm, field 13 moves the flow1 window
        // to -2..2, "16O" gives 0 MPa, the empty field 115 gives a 0 temperature and "yes" in
        // field 110 gives no hold.
        QTest::newRow("texts that are no number give 0")
            << "step" << Fields{{7, "fast"}, {13, "x"}, {48, "16O"}, {115, ""}, {110, "yes"}} << part << "CP1"
            << with([](TestStep& s) {
                   s.stepRpm = 0;
                   s.flow1Min = -2;
                   s.flow1Max = 2;
                   s.hpMpa = 0;
                   s.temperature = 5;   // 0, held to the bench's lowest
                   s.holdOutputs = 0;
               });
        // The step holds the temperature the bench is sent, not the plan's.
        QTest::newRow("temperature 60 as planned")
            << "step" << Fields{{115, "60"}} << part << "CP1" << with([](TestStep& s) { s.temperature = 60; });
        // The temperature is held to 5..60, so 0 runs at 5 and 99 at 60.
        QTest::newRow("temperature 0 runs at 5") << "step" << Fields{{115, "0"}} << part << "CP1"
                                                 << with([](TestStep& s) { s.temperature = 5; });
        QTest::newRow("temperature 99 runs at 60") << "step" << Fields{{115, "99"}} << part << "CP1"
                                                   << with([](TestStep& s) { s.temperature = 60; });
        // 100 - 1e300 is negative, so LP1 keeps its 1.25 A instead of overflowing into a duty,
        // while LP2 still takes 100 from field 92.
        QTest::newRow("a damaged plan's huge input is held")
            << "step" << Fields{{84, "1e300"}} << part << "CR/CP2" << with([](TestStep& s) {
                   s.lp2Duty = 100;
                   s.lp2Current = 0;
               });
    }
    void loadsRules()
    {
        QFETCH(QString, name);
        QFETCH(Fields, fields);
        QFETCH(QString, partNumber);
        QFETCH(QString, testType);
        QFETCH(QString, expected);
        // One step built from the fixture, with the row's fields written over it, loaded at index
        // 0.
        const TestPlanSteps steps{runfixtures::runStep(name, 1, fields)};
        TestStep current;
        QVERIFY(loadStep(current, steps, 0, runfixtures::info(partNumber, testType)));
        QCOMPARE(dump(current), expected);
    }

    void refusesSteps_data()
    {
        QTest::addColumn<TestPlanSteps>("steps");
        QTest::addColumn<int>("index");
        QTest::addColumn<TestPlanInfo>("info");
        // A well-formed one-step plan, so each row below breaks exactly one thing: the step, the
        // info or the index.
        const TestPlanSteps one{runfixtures::runStep(QStringLiteral("other"))};
        QTest::newRow("119 fields") << TestPlanSteps{TestPlanStep(runfixtures::runStep("other").mid(0, 119))} << 0
                                    << runfixtures::info();
        // Three info entries lack the test type; fourInfoEntriesAreEnough shows that a fourth
        // entry is enough.
        QTest::newRow("info without its test type") << one << 0 << TestPlanInfo(runfixtures::info().mid(0, 3));
        QTest::newRow("empty info") << one << 0 << TestPlanInfo();
        QTest::newRow("index past the plan") << one << 1 << runfixtures::info();
        QTest::newRow("negative index") << one << -1 << runfixtures::info();
        QTest::newRow("empty plan") << TestPlanSteps() << 0 << runfixtures::info();
    }
    void refusesSteps()
    {
        QFETCH(TestPlanSteps, steps);
        QFETCH(int, index);
        QFETCH(TestPlanInfo, info);
        // Starting from the plain values makes any partial write by a refused load show up in the
        // dump.
        TestStep current = plainValues();
        LogCapture log;
        QVERIFY(!loadStep(current, steps, index, info));
        QCOMPARE(dump(current), dump(plainValues()));
        // A refused step writes no log lines; the lines logsTheStep expects come only from a load
        // that succeeds.
        QVERIFY(log.lines().isEmpty());
    }

    void fourInfoEntriesAreEnough()
    {
        TestStep current;
        // The braces build a one-step plan, and mid keeps four info entries, the fourth carrying
        // "CP1 L".
        QVERIFY(loadStep(current, {runfixtures::runStep("s")}, 0, TestPlanInfo(runfixtures::info("p", "CP1 L").mid(0, 4))));
        QVERIFY(current.leftRotation);
    }

    void logsTheStep()
    {
        LogCapture log;
        TestStep current;
        QVERIFY(loadStep(current, {runfixtures::runStep("Zero delivery", 1, {{84, "30.5"}, {92, "120"}})}, 0,
                         runfixtures::info("p", "CR/CP2")));
        // A separator line, the step name, "zero" for a zero-delivery name, then both CR/CP2
        // duties as computed, including the -20 that LP2 then drops.
        QCOMPARE(log.lines(), QStringList({"==============================", "Zero delivery", "zero",
                                           "pmw1 pwm2 69 -20"}));
    }

    void sortsLikeThePlanAlwaysDid_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        // "x" is no number and sorts as 0, first; "10" sorts after "3", so keys compare as
        // numbers, not as text.
        QTest::newRow("3 1 10 x") << QStringList{"3", "1", "10", "x"} << QStringList{"D", "B", "A", "C"};
        // Here the tie of A and B comes out reversed, while the "sorted stays" row keeps its tied
        // A and B in order, so ties depend on the exchanges made.
        QTest::newRow("ties 2 2 1") << QStringList{"2", "2", "1"} << QStringList{"C", "B", "A"};
        // A stable sort would give B D A C.
        QTest::newRow("ties 2 1 2 1") << QStringList{"2", "1", "2", "1"} << QStringList{"B", "D", "C", "A"};
        QTest::newRow("sorted stays") << QStringList{"1", "1", "2"} << QStringList{"A", "B", "C"};
        QTest::newRow("one") << QStringList{"7"} << QStringList{"A"};
        QTest::newRow("empty plan") << QStringList() << QStringList();
    }
    void sortsLikeThePlanAlwaysDid()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        TestPlanSteps steps = stepsWithKeys(keys);
        sortSteps(steps);
        QCOMPARE(namesOf(steps), expected);
    }

    void shortStepSortsAsZero()
    {
        // The two-entry step has no field 2 and sorts as key 0, ahead of the step keyed 5.
        TestPlanSteps steps{runfixtures::step({{2, "5"}, {3, "five"}}), TestPlanStep{"only", "two"}};
        sortSteps(steps);
        QCOMPARE(steps.at(0), (TestPlanStep{"only", "two"}));
    }

    // Every current a plan writes with two decimals goes out as its own
    // hundredths: in binary arithmetic 18 of the 300 from 0.01 to 3.00 A
    // (0.29, 0.57, 1.13, 2.01 ...) would be cut one hundredth low.
    void cutsTheHundredthsThePlanWrote()
    {
        QStringList wrong;
        for (int hundredths = 1; hundredths <= 300; ++hundredths) {
            // Builds the text the plan would hold, with hundredths padded to two digits: 7 becomes
            // "0.07" and 300 becomes "3.00".
            const QString written = QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
            if (cutDecimal(written.toDouble(), 2) != hundredths)
                wrong << written;
            // Negative figures must cut toward zero to the same hundredths, so -0.29 gives -29.
            if (cutDecimal(-written.toDouble(), 2) != -hundredths)
                wrong << QLatin1Char('-') + written;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
    }

    void decimalCuts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("cut");
        // 125.7 hundredths cut to 125: the digits past the last place are dropped, never rounded
        // up.
        QTest::newRow("1.257 A to hundredths") << 1.257 << 2 << 125;
        QTest::newRow("half a hundredth cut, not rounded") << 2.675 << 2 << 267;
        QTest::newRow("a duty to whole percent") << 35.7 << 0 << 35;
        QTest::newRow("half a thousandth cut, not rounded") << 1.2575 << 3 << 1257;
        // Figures whose binary product with the power of ten falls just
        // below the whole number they are (0.29 * 100 = 28.999...).
        QTest::newRow("0.29, its binary product below 29") << 0.29 << 2 << 29;
        QTest::newRow("0.57, its binary product below 57") << 0.57 << 2 << 57;
        QTest::newRow("1.13, its binary product below 113") << 1.13 << 2 << 113;
        QTest::newRow("-0.29, its binary product above -29") << -0.29 << 2 << -29;
        QTest::newRow("1.001, its binary product below 1001") << 1.001 << 3 << 1001;
        QTest::newRow("a whole number") << 3.0 << 2 << 300;
        // 0.4 of a hundredth cuts to 0, as does 1e-300, with no stray unit from binary error.
        QTest::newRow("below the last place") << 0.004 << 2 << 0;
        QTest::newRow("far below it") << 1e-300 << 2 << 0;
        // Cutting toward zero gives -57, not -58.
        QTest::newRow("negative towards zero") << -0.579 << 2 << -57;
        QTest::newRow("huge held") << 1e20 << 2 << std::numeric_limits<int>::max();
        // 21474836.48 times 100 is 2147483648, one past the largest int, so it is held at the
        // maximum instead of wrapping.
        QTest::newRow("just past the int range") << 21474836.48 << 2 << std::numeric_limits<int>::max();
        QTest::newRow("huge negative held") << -1e20 << 2 << std::numeric_limits<int>::min();
        QTest::newRow("infinity held") << std::numeric_limits<double>::infinity() << 2
                                       << std::numeric_limits<int>::max();
        // NaN has no value to cut and comes out as 0.
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 2 << 0;
    }
    void decimalCuts()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(int, cut);
        QCOMPARE(cutDecimal(value, places), cut);
    }

    // A step the stand cannot take as planned: the first set point it
    // drives outside the boxes' ranges, with the plan's figure and the
    // range; a set point at either end of its range is taken.
    void setPointsBeyondTheStand_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QStringList>("summary");   // swap and reverse pressure
        QTest::addColumn<QStringList>("beyond");    // set point, planned, lowest, highest
        const QString part = QStringLiteral("0445010001");
        // Default swap and reverse pressures in kPa for the rows that name none.
        const QStringList pressures{"500", "300"};
        // An empty part number or summary falls back to the defaults, so the "no swap pressure"
        // row passes a list of two empty texts instead.
        const auto row = [&](const char* name, const Fields& fields, const QStringList& beyond,
                             const QString& partNumber = QString(), const QStringList& summary = QStringList()) {
            QTest::newRow(name) << fields << (partNumber.isEmpty() ? part : partNumber)
                                << (summary.isEmpty() ? pressures : summary) << beyond;
        };
        row("the plan's fixture", {}, {});
        // A set point at the top of its range is taken, as are 65000 Hz, 6500 MPa, 1000 kPa and
        // 100 % below.
        row("speed at 8000", {{7, "8000"}}, {});
        row("speed 9000", {{7, "9000"}}, {"Speed", "9000", "0", "8000"});
        row("speed below 0", {{7, "-10"}}, {"Speed", "-10", "0", "8000"});
        // The bench holds a temperature to what it takes: no refusal.
        row("temperature 0", {{115, "0"}}, {});
        row("temperature 65", {{115, "65"}}, {});
        row("LP1 frequency 65000", {{102, "65000"}}, {});
        row("LP1 frequency 70000", {{102, "70000"}}, {"Lp1Frequency", "70000", "0", "65000"});
        row("LP1 frequency -1000", {{102, "-1000"}}, {"Lp1Frequency", "-1000", "0", "65000"});
        // 5.009 A is cut to hundredths as 5.00 and fits 0..5; 5.01 does not, and the report shows
        // the plan's own text "5.01".
        row("LP1 current 5.009 goes out as 5 A", {{104, "5.009"}}, {});
        row("LP1 current 5.01", {{104, "5.01"}}, {"Lp1Current", "5.01", "0", "5"});
        row("LP1 current below 0", {{104, "-0.5"}}, {"Lp1Current", "-0.5", "0", "5"});
        // With LP1 at 0 Hz its 7 A current is not driven and is not checked.
        row("LP1 off: its current is not driven", {{102, "0"}, {104, "7"}}, {});
        // In an HP0 plan the LP fields are duties checked against 0..100 instead of the 0..5 A
        // current range.
        row("HP0 duty 100", {{104, "100"}}, {}, "HP0-4471");
        row("HP0 duty 150", {{104, "150"}}, {"Lp1Duty", "150", "0", "100"}, "HP0-4471");
        row("HP0 duty below 0", {{15, "-5"}}, {"Lp2Duty", "-5", "0", "100"}, "HP0-4471");
        row("LP2 current 7", {{15, "7"}}, {"Lp2Current", "7", "0", "5"});
        row("HP 6500 MPa", {{48, "6500"}}, {});
        row("HP 6501 MPa", {{48, "6501"}}, {"HighPressure", "6501", "0", "6500"});
        row("HP below 0", {{48, "-1"}}, {"HighPressure", "-1", "0", "6500"});
        row("swap 1000 kPa", {}, {}, part, {"1000", "0"});
        row("swap 9000 kPa", {}, {"SwapPressure", "9000", "0", "1000"}, part, {"9000", "300"});
        // A swap pressure that is not a whole number is refused, with the plan's text "450.5"
        // reported.
        row("swap not a whole number", {}, {"SwapPressure", "450.5", "0", "1000"}, part, {"450.5", "300"});
        // Empty swap and reverse texts are no set point at all and are not refused.
        row("no swap pressure is none", {}, {}, part, {"", ""});
        row("reverse -1 kPa", {}, {"ReversePressure", "-1", "0", "1000"}, part, {"500", "-1"});
        row("the first of several", {{7, "9000"}, {115, "0"}}, {"Speed", "9000", "0", "8000"});
    }
    void setPointsBeyondTheStand()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, partNumber);
        QFETCH(QStringList, summary);
        QFETCH(QStringList, beyond);
        TestPlanInfo info = runfixtures::info(partNumber);
        // The row's swap and reverse texts replace the fixture's info entries before the step is
        // read.
        info[PlanInfoEntry::swapPressure] = summary.at(0);
        info[PlanInfoEntry::reversePressure] = summary.at(1);
        // The fixture step always yields values; only the range check can report anything.
        const std::optional<TestStep> step = stepValues(runfixtures::runStep("s", 1, fields), info);
        QVERIFY(step);
        const std::optional<SetPointBeyondStand> found = setPointBeyondStand(*step, info);
        QStringList shown;
        // Nothing is shown when every set point fits, which is what the rows with an empty list
        // expect.
        if (found) {
            shown << nameOf(found->setPoint) << found->planned << found->lowest << found->highest;
        }
        QCOMPARE(shown, beyond);
    }

    void resultsOfLongPlans()
    {
        RunResults results;
        // A fresh RunResults holds 100 steps, and entry() gives a pointer only for indexes 0..99,
        // null outside.
        QCOMPARE(results.size(), 100);
        QVERIFY(results.entry(99));
        QVERIFY(!results.entry(100));
        QVERIFY(!results.entry(-1));
        results.entry(7)->flow1Result = 9.5;
        results.markMeasured(7);

        // A new plan or run starts with room for every step and nothing
        // measured.
        results.startOver(150);
        // startOver resizes to the new plan and resets every entry, so step 7's flow and its
        // measured flag are gone.
        QCOMPARE(results.size(), 150);
        QCOMPARE(results.at(7).flow1Result, 0.0);
        QVERIFY(!results.at(7).measured);
        results.entry(149)->hpResult = 1600;
        results.entry(149)->flow2Checked = true;
        results.markMeasured(149);
        QVERIFY(results.at(149).measured);
        QVERIFY(!results.entry(150));
        // clear and markMeasured past the end change nothing, and at() past the end reads as an
        // empty, unmeasured result.
        results.clear(150);
        results.markMeasured(150);
        QCOMPARE(results.at(150).hpResult, 0.0);
        QVERIFY(!results.at(150).measured);
        QCOMPARE(results.at(149).hpResult, 1600.0);
        // clear resets one step entirely: its figures, its checked flags and its measured flag.
        results.clear(149);
        QCOMPARE(results.at(149).hpResult, 0.0);
        QVERIFY(!results.at(149).flow2Checked);
        QVERIFY(!results.at(149).measured);

        // Never less room than the hundred steps the panel always had.
        results.startOver(20);
        QCOMPARE(results.size(), 100);
    }
};

KORVANE_TEST_MAIN(TestTestStep)
#include "tst_teststep.moc"
