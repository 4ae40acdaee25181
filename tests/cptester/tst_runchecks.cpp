// The run's decisions without widgets: the tolerances a run starts with, the
// HP check in exact arithmetic, the LP checks at the board's hundredths (LP2
// held to 0.1 A while measuring), the error texts in every language, the
// flow verdicts, colours and bars at the printed resolution,
// the flow-limit label texts, the run's labels and box texts with their
// English fallback, and which board a step has lost and which of its
// readings become results.

#include "support/testsupport.h"

#include "cptester/boardwatch.h"
#include "cptester/runchecks.h"
#include "cptester/runtexts.h"
#include "cptester/teststep.h"
#include "cptester/testrun.h"
#include "runfixtures.h"

using namespace runcheck;

// Data-driven Qt test class: each private slot with a _data partner runs once for every row that
// partner adds, and the slot reads that row's values with QFETCH by column name.
class TestRunChecks : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a plan summary with the HP tolerance percent the run must start with. A
    // CR/CP2 test type raises it from 10 to 50.
    void tolerancesAtStart_data()
    {
        QTest::addColumn<TestPlanInfo>("info");
        QTest::addColumn<int>("hpPercent");
        QTest::newRow("plain") << runfixtures::info() << 10;
        QTest::newRow("CR/CP2") << runfixtures::info("p", "CR/CP2 L") << 50;
        // A summary of only three entries still starts at 10 % even though one entry reads CR/CP2,
        // so the test type is not taken from a summary this short.
        QTest::newRow("short info reads no test type") << TestPlanInfo{"\nPart number", "CR/CP2", "\nTest type"}
                                                      << 10;
        // An empty summary falls back to the plain 10 %.
        QTest::newRow("no info") << TestPlanInfo() << 10;
    }
    void tolerancesAtStart()
    {
        QFETCH(TestPlanInfo, info);
        QFETCH(int, hpPercent);
        // Every row also expects the LP set-up tolerance of 0.4 A, whatever the summary holds.
        const Tolerances tolerances = runcheck::tolerancesAtStart(info);
        QCOMPARE(tolerances.hpTolerancePercent, hpPercent);
        QCOMPARE(tolerances.lpTolerance, 0.4);
    }

    // The band is set ± percent of set, with both ends inclusive. At 10 % of 1000, 900 and 1100
    // pass, while 899 and 1101 fail.
    void hpCheck_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("fails");
        QTest::newRow("1100 of 1000 at 10 %") << 1100 << 1000 << 10 << false;
        QTest::newRow("1101 of 1000 at 10 %") << 1101 << 1000 << 10 << true;
        QTest::newRow("900 of 1000") << 900 << 1000 << 10 << false;
        QTest::newRow("899 of 1000") << 899 << 1000 << 10 << true;
        // Whole-number arithmetic would allow only 190 here.
        QTest::newRow("199 off 1995 is within 199.5") << 2194 << 1995 << 10 << false;
        QTest::newRow("200 off 1995 is not") << 2195 << 1995 << 10 << true;
        // At 50 % of 1000 the band is 500 to 1500, so 1500 sits on the limit and 1501 leaves it.
        QTest::newRow("CR/CP2 1500 of 1000 at 50 %") << 1500 << 1000 << 50 << false;
        QTest::newRow("CR/CP2 1501 of 1000 at 50 %") << 1501 << 1000 << 50 << true;
        // Exactly, with no binary remainder: 50 % of 230 is 115.
        QTest::newRow("CR/CP2 115 off 230 at 50 %") << 115 << 230 << 50 << false;
        QTest::newRow("CR/CP2 345 of 230 at 50 %") << 345 << 230 << 50 << false;
        QTest::newRow("CR/CP2 114 of 230 at 50 % fails") << 114 << 230 << 50 << true;
        // 10 % of 70 is exactly 7, so 77 lies on the upper limit and passes.
        QTest::newRow("10 % of 70 is 7") << 77 << 70 << 10 << false;
        // A zero set point leaves no band: 0 passes, but a single unit above it fails.
        QTest::newRow("0 of 0") << 0 << 0 << 10 << false;
        QTest::newRow("1 of 0") << 1 << 0 << 10 << true;
    }
    void hpCheck()
    {
        QFETCH(int, measured);
        QFETCH(int, set);
        QFETCH(int, percent);
        QFETCH(bool, fails);
        // hpOutOfTolerance takes the measured value first, then the set point, then the percent.
        // It returns true when the reading fails.
        QCOMPARE(hpOutOfTolerance(measured, set, percent), fails);
    }

    // Set point and reading are both brought to the board's hundredths before their distance is
    // held against the tolerance. A reading of 1.6514 shows 1.65 and lies 0.40 from 1.25, so it
    // passes. A reading of 1.655 shows 1.66 and lies 0.41 off, so it fails.
    void lpCheck_data()
    {
        QTest::addColumn<double>("set");
        QTest::addColumn<double>("measured");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("fails");
        QTest::newRow("LP1 0.3 off at 0.4") << 1.25 << 0.95 << 0.4 << false;
        QTest::newRow("LP1 0.41 off at 0.4") << 1.25 << 1.66 << 0.4 << true;
        // kLp2MeasuringTolerance passes 0.09 A off and fails 0.15 A off; the row at the end passes
        // exactly 0.1 A off.
        QTest::newRow("LP2 measuring 0.09 off") << 0.8 << 0.89 << kLp2MeasuringTolerance << false;
        QTest::newRow("LP2 measuring 0.15 off fails") << 0.8 << 0.95 << kLp2MeasuringTolerance << true;
        // The same 0.15 A miss passes against 0.4. Only the tolerance argument separates the
        // set-up check from the measuring check.
        QTest::newRow("the same 0.15 passes the set-up check") << 0.8 << 0.95 << 0.4 << false;
        // Seven 0.85 A samples average to 0.8499999999999999 on serial and
        // 35 to 0.8500000000000005 on USB: both are the board's 0.85, on
        // the limit, and pass.
        QTest::newRow("0.85 averaged on serial") << 1.25 << 0.8499999999999999 << 0.4 << false;
        QTest::newRow("0.85 averaged on USB") << 1.25 << 0.8500000000000005 << 0.4 << false;
        // 0.84 A is 0.41 below 1.25 and fails, in contrast to the averaged 0.85 rows above.
        QTest::newRow("0.84 fails") << 1.25 << 0.84 << 0.4 << true;
        QTest::newRow("1.65 shown, on the upper limit") << 1.25 << 1.6514 << 0.4 << false;
        QTest::newRow("1.66 shown fails") << 1.25 << 1.655 << 0.4 << true;
        // The set point as it went out: 0.29 A is 29 hundredths, not 28.
        QTest::newRow("0.29 set, 0.69 on the limit") << 0.29 << 0.69 << 0.4 << false;
        QTest::newRow("1.257 went out as 1.25") << 1.257 << 1.65 << 0.4 << false;
        // 0.7 set and 0.8 read are exactly 0.1 A apart in hundredths, so the reading lies on the
        // measuring limit and passes.
        QTest::newRow("LP2 0.1 off while measuring") << 0.7 << 0.8 << kLp2MeasuringTolerance << false;
    }
    void lpCheck()
    {
        QFETCH(double, set);
        QFETCH(double, measured);
        QFETCH(double, tolerance);
        QFETCH(bool, fails);
        // Unlike the HP check, lpOutOfTolerance takes the set point before the reading.
        QCOMPARE(lpOutOfTolerance(set, measured, tolerance), fails);
    }

    // The first argument of each text function is the language: 0 English, 1 Russian, 2 Italian.
    // Every other code, including 5, 7 and -1, gives English. The LP set-up texts print the set
    // point to two significant digits, so 1.234 shows 1.2 and 12.7 shows 13. The reading is
    // printed as given.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lp1, two blanks before in") << lp1SetupError(0, 1.234, 0.5) << "Can't set lp1, set 1.2,  in 0.5";
        QTest::newRow("lp2, one blank") << lp2SetupError(0, 12.7, 0.04) << "Can't set lp2, set 13, in 0.04";
        // hpSetupError prints the measured pressure first, then the set point.
        QTest::newRow("hp") << hpSetupError(0, 1101, 1000) << "Can't set HP pressuare, 1101, 1000";
        QTest::newRow("Russian") << lp1SetupError(1, 1.234, 0.5)
                                 << QString::fromUtf8("Не могу выставить lp1, set 1.2,  in 0.5");
        // measuringError gives only the prefix and the output's name, with no figures.
        QTest::newRow("Italian") << measuringError(2, "HP") << "Impossibile impostare HP";
        QTest::newRow("unknown code speaks English") << measuringError(7, "lp2") << "Can't set lp2";
        // The bare prefix keeps its trailing blank, so a name appended to it reads as a separate
        // word.
        QTest::newRow("negative code too") << errorPrefix(-1) << "Can't set ";
        QTest::newRow("link lost") << linkLostError(0, "CP TESTER") << "Link lost: CP TESTER";
        QTest::newRow("link lost, Russian") << linkLostError(1, "FLOW METER")
                                            << QString::fromUtf8("Потеряна связь: FLOW METER");
        QTest::newRow("link lost, Italian") << linkLostError(2, "CP TESTER") << "Connessione persa: CP TESTER";
        QTest::newRow("link lost, unknown code") << linkLostError(5, "FLOW METER") << "Link lost: FLOW METER";
        // Each SetPointBeyondStand carries which set point is out of range, its value, and the
        // stand's lower and upper limits. All three are texts and are printed unchanged, with the
        // unit the set point kind selects.
        const SetPointBeyondStand speed{SetPoint::Speed, "9000", "0", "8000"};
        const SetPointBeyondStand swap{SetPoint::SwapPressure, "9000", "0", "1000"};
        const SetPointBeyondStand frequency{SetPoint::Lp1Frequency, "-1000", "0", "65000"};
        QTest::newRow("beyond the stand")
            << RunTexts::beyondStandStep(0, 2, "rated", speed)
            << "Step 2 (rated) cannot run as planned: its speed of 9000 rev/min lies outside what the stand "
               "takes (0 to 8000 rev/min).";
        QTest::newRow("beyond the stand, Russian")
            << RunTexts::beyondStandStep(1, 1, "idle", swap)
            << QString::fromUtf8("Этап 1 (idle) не может быть выполнен по плану: давление swap 9000 кПа вне "
                                 "пределов, которые принимает стенд (от 0 до 1000 кПа).");
        QTest::newRow("beyond the stand, Italian")
            << RunTexts::beyondStandStep(2, 3, "max", frequency)
            << QString::fromUtf8("Il passo 3 (max) non può essere eseguito come previsto: la frequenza PWM di "
                                 "LP1 di -1000 Hz è fuori dai limiti del banco (da 0 a 65000 Hz).");
        // A step name holding "%3" comes out literally rather than being replaced by a later
        // argument. Language 5 also falls back to English here.
        QTest::newRow("beyond the stand, a name with %3")
            << RunTexts::beyondStandStep(5, 1, "50%3", speed)
            << "Step 1 (50%3) cannot run as planned: its speed of 9000 rev/min lies outside what the stand "
               "takes (0 to 8000 rev/min).";
    }
    void errorTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Green covers the closed range from min to max, so a value on either limit is green. Only
    // values strictly outside it are red.
    void limitColour_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("colour");
        const QString green = QStringLiteral("rgb(10, 251, 10)");
        const QString red = QStringLiteral("rgb(251, 10, 10)");
        QTest::newRow("inside") << 10.5 << 9.0 << 12.0 << green;
        QTest::newRow("on the lower limit") << 10.0 << 10.0 << 12.0 << green;
        QTest::newRow("on the upper limit") << 12.0 << 10.0 << 12.0 << green;
        QTest::newRow("below") << 9.99 << 10.0 << 12.0 << red;
        QTest::newRow("above") << 12.01 << 10.0 << 12.0 << red;
    }
    void limitColour()
    {
        QFETCH(double, value);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, colour);
        // limitColour takes the maximum before the minimum, the reverse of this data's column
        // order.
        QCOMPARE(runcheck::limitColour(value, max, min), colour);
    }

    // A flow is held against its limits as the report prints them: a
    // reading printed as a limit lies on it, whatever binary remainder the
    // limit's nominal-minus-tolerance left (12.35 - 0.05 is
    // 12.299999999999999, 30.1 + 0.1 is 30.200000000000003).
    void flowAgainstItsLimits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("nominal");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("within");   // the report's verdict, both limits excluded
        QTest::addColumn<bool>("green");    // the bar's colour, both limits included
        // 12.35 - 0.05 leaves 12.299999999999999, yet 12.3 still counts as on that limit. It is
        // therefore not within the limits, which are excluded, but it is green, because the colour
        // includes its limits.
        QTest::newRow("12.3 on 12.35 - 0.05") << 12.3 << 12.35 << 0.05 << false << true;
        QTest::newRow("30 on 30.1 - 0.1") << 30.0 << 30.1 << 0.1 << false << true;
        QTest::newRow("30.2 on 30.1 + 0.1") << 30.2 << 30.1 << 0.1 << false << true;
        QTest::newRow("12.4 on 12.35 + 0.05") << 12.4 << 12.35 << 0.05 << false << true;
        // 0.7 + 0.1 is 0.7999999999999999, 0.8 - 0.1 is 0.7000000000000001:
        // a reading on such a limit still counts as on it.
        QTest::newRow("0.8 on 0.7 + 0.1") << 0.8 << 0.7 << 0.1 << false << true;
        QTest::newRow("0.7 on 0.8 - 0.1") << 0.7 << 0.8 << 0.1 << false << true;
        // The nominal value itself is within and green.
        QTest::newRow("12.35 inside") << 12.35 << 12.35 << 0.05 << true << true;
        QTest::newRow("30.19 inside") << 30.19 << 30.1 << 0.1 << true << true;
        // 0.01 outside either limit is neither within nor green.
        QTest::newRow("12.29 below") << 12.29 << 12.35 << 0.05 << false << false;
        QTest::newRow("30.21 above") << 30.21 << 30.1 << 0.1 << false << false;
    }
    void flowAgainstItsLimits()
    {
        QFETCH(double, value);
        QFETCH(double, nominal);
        QFETCH(double, tolerance);
        QFETCH(bool, within);
        QFETCH(bool, green);
        // The limits are derived here in binary arithmetic, exactly as a plan's nominal and
        // tolerance would produce them, so their remainders reach both functions.
        const double min = nominal - tolerance;
        const double max = nominal + tolerance;
        QCOMPARE(flowWithinLimits(value, min, max), within);
        QCOMPARE(runcheck::limitColour(value, max, min),
                 green ? QStringLiteral("rgb(10, 251, 10)") : QStringLiteral("rgb(251, 10, 10)"));
    }

    // flowBar takes the bar's object name, the value, the maximum and the minimum, and scales them
    // to hundredths by cutting, not rounding. So 10.559 becomes 1055, 12.5 becomes 1250, and 9.999
    // becomes 999. The style sheet selects the bar by its object name.
    void flowBarWorksInHundredths()
    {
        const FlowBar bar = flowBar(QStringLiteral("progressBar_flow1"), 10.559, 12.5, 9.999);
        QCOMPARE(bar.styleSheet, QStringLiteral("QProgressBar#progressBar_flow1{background-color: rgb(10, 251, 10);} "));
        QCOMPARE(bar.maximum, 1250);
        QCOMPARE(bar.minimum, 999);
        QCOMPARE(bar.value, 1055);
        // A negative value scales the same way: -3 becomes -300, below the bar's minimum of 0.
        QCOMPARE(flowBar(QStringLiteral("progressBar_flow2"), -3, 1, 0).value, -300);
        // The hundredths of the limits the plan means, not of their binary
        // neighbours: 12.35 - 0.05 (12.299999999999999) starts the bar at
        // 1230, not 1229; a reading of 0.29 stands at 29.
        const FlowBar onTheLimit = flowBar(QStringLiteral("progressBar_flow1"), 12.4, 12.35 + 0.05, 12.35 - 0.05);
        QCOMPARE(onTheLimit.maximum, 1240);
        QCOMPARE(onTheLimit.minimum, 1230);
        QCOMPARE(onTheLimit.value, 1240);
        QCOMPARE(flowBar(QStringLiteral("progressBar_flow1"), 0.29, 1, 0).value, 29);
        // A value too large for an int is clamped to the int maximum rather than wrapping.
        QCOMPARE(flowBar(QStringLiteral("progressBar_flow2"), 1e300, 1, 0).value, std::numeric_limits<int>::max());
        // greyBarStyle uses the same selector as flowBar with a grey background.
        QCOMPARE(greyBarStyle(QStringLiteral("progressBar_flow2")),
                 QStringLiteral("QProgressBar#progressBar_flow2{background-color: rgb(201, 201, 201);} "));
    }

    // When the limits are shown, the label reads FlowN followed by both limits in parentheses.
    // Each limit is printed in the shortest form with six significant digits, so 1234567 becomes
    // 1.23457e+06. A lower limit of 0 hides both limits: the label ends in a blank and both texts
    // show "---".
    void flowLimitTexts_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("flow 1") << 1 << 8.0 << 12.0 << QStringList{"Flow1,(8)(12)", "8", "12"};
        QTest::newRow("six digits, shorter form") << 2 << 1.23456789 << 1234567.0
                                                  << QStringList{"Flow2,(1.23457)(1.23457e+06)", "1.23457", "1.23457e+06"};
        QTest::newRow("5 ± 5 has no lower limit") << 1 << 0.0 << 10.0 << QStringList{"Flow1 ", "---", "---"};
        QTest::newRow("none") << 2 << 0.0 << 0.0 << QStringList{"Flow2 ", "---", "---"};
        // A negative lower limit is shown like any nonzero limit.
        QTest::newRow("negative limits count") << 1 << -2.0 << 2.0 << QStringList{"Flow1,(-2)(2)", "-2", "2"};
    }
    void flowLimitTexts()
    {
        QFETCH(int, channel);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QStringList, expected);
        const FlowLimitTexts texts = runcheck::flowLimitTexts(channel, min, max);
        QCOMPARE((QStringList{texts.label, texts.minText, texts.maxText}), expected);
    }

    // stateLabel returns no value for state 0 and state 9, which leaves the label as it is. For
    // states 1 to 8 it returns text in the chosen language. Where that language has no text for a
    // state, or the language code is unknown, the English text is returned.
    void stateLabels_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("0 leaves it") << 0 << 0 << QString();
        QTest::newRow("1") << 1 << 0 << "set RPM and 12-24 relay\nstart Inv\n wait 5 sec";
        QTest::newRow("1 Italian") << 1 << 2 << QString::fromUtf8("Impostare GIRI e 12-24 relè attendere Invio 5 sec");
        QTest::newRow("2 Russian shows English") << 2 << 1 << "RPM set\n wait 3 sec";
        // Even in Italian, state 3 shows the English text filled with the step's LP1 frequency and
        // duty.
        QTest::newRow("3 frequency and duty") << 3 << 2 << "set LP1 LP2 freq\n1000  35\n wait 10 sec";
        QTest::newRow("4 Italian") << 4 << 2 << "attendi x impostare LP1 LP2 freq e corrente attendi 3 sec";
        QTest::newRow("5") << 5 << 0 << "Setting HP\n wait 15 sec";
        QTest::newRow("6") << 6 << 0 << "Check for set HP\n wait 1 sec";
        // State 7 fills in the step time that stateLabels sets on the step.
        QTest::newRow("7 step time") << 7 << 0 << "Test plan begin,\n RPM and HP OK\n wait 25 sec";
        QTest::newRow("7 Italian") << 7 << 2 << "Inizio test, RPM e HP OK attendere25 sec";
        QTest::newRow("8 unknown code") << 8 << 6 << "Test Plan end";
        QTest::newRow("9 is no state") << 9 << 0 << QString();
    }
    void stateLabels()
    {
        QFETCH(int, state);
        QFETCH(int, language);
        QFETCH(QString, label);
        // These step fields supply the numbers that the state 3 and state 7 texts expect.
        TestStep step;
        step.lp1Pwm = 1000;
        step.lp1Duty = 35;
        step.stepTime = 25;
        const std::optional<QString> shown = RunTexts::stateLabel(state, language, step);
        // A null expected label stands for no value. Tying has_value to !isNull catches both a
        // missing text and an unexpected one.
        QCOMPARE(shown.has_value(), !label.isNull());
        if (shown)
            QCOMPARE(*shown, label);
        // countdownLabel does not depend on the row and is checked on every pass.
        QCOMPARE(RunTexts::countdownLabel(5), QStringLiteral("Time 5"));
    }

    // ---- the boards a step reads -------------------------------------------------

    // A board is lost once no status has passed its checks for longer than
    // the link-check period (500 ms here), or while its panel shows its
    // link lost.
    void boardWatch_data()
    {
        // The rows show the window a board may stay quiet for. It is the link check, or three of
        // the board's exchanges (each its period plus 50 ms) if those last longer. At a link check
        // of 1 ms and a period of 287 ms, that is 3 × 337 = 1011 ms, so a status at 1000 still
        // holds at 2011 and is lost at 2012.
        QTest::addColumn<QList<int>>("statusesAt");
        QTest::addColumn<bool>("shownLost");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("exchangePeriod");
        QTest::addColumn<int>("linkCheck");
        QTest::addColumn<bool>("lost");
        // A board that never sent a status is lost even at time 0.
        QTest::newRow("never heard from") << QList<int>{} << false << 0 << 0 << 500 << true;
        QTest::newRow("a status just now") << QList<int>{1000} << false << 1000 << 0 << 500 << false;
        // Exactly one period after the last status the board still counts; one millisecond later
        // it is lost.
        QTest::newRow("a whole period since") << QList<int>{1000} << false << 1500 << 0 << 500 << false;
        QTest::newRow("a moment longer") << QList<int>{1000} << false << 1501 << 0 << 500 << true;
        QTest::newRow("a later status renews it") << QList<int>{1000, 1400} << false << 1900 << 0 << 500 << false;
        // A board shown lost on its panel is lost even with a fresh status.
        QTest::newRow("shown lost though it just answered") << QList<int>{1000} << true << 1000 << 0 << 500 << true;
        // A link check shorter than the board's exchanges: three of them
        // (each its period and the exchange's 50 ms of pauses) may pass.
        QTest::newRow("the meter's next answer due, 1 ms check") << QList<int>{1000} << false << 1337 << 287 << 1 << false;
        QTest::newRow("three of its exchanges, 1 ms check") << QList<int>{1000} << false << 2011 << 287 << 1 << false;
        QTest::newRow("three and a moment, 1 ms check") << QList<int>{1000} << false << 2012 << 287 << 1 << true;
        // With a 100 ms period, three exchanges come to 450 ms, under the 500 ms check, so the
        // check decides and 1501 is lost.
        QTest::newRow("a longer check still rules") << QList<int>{1000} << false << 1501 << 100 << 500 << true;
    }
    void boardWatch()
    {
        QFETCH(QList<int>, statusesAt);
        QFETCH(bool, shownLost);
        QFETCH(int, now);
        QFETCH(int, exchangePeriod);
        QFETCH(int, linkCheck);
        QFETCH(bool, lost);
        BoardWatch board;
        board.setExchangePeriod(exchangePeriod);
        for (int at : statusesAt)
            board.statusTaken(at);
        board.setLinkShownLost(shownLost);
        QCOMPARE(board.isLost(now, linkCheck), lost);
        // statusCount counts every statusTaken call made here.
        QCOMPARE(board.statusCount(), quint64(statusesAt.size()));
    }

    // The CP tester and the bench count for every step, the flow meter only
    // for a step with a limit for one of its flows.
    void lostBoard_data()
    {
        // Limiting flow 1 sets only its maximum, and limiting flow 2 sets only its minimum. Either
        // one alone makes the flow meter count.
        QTest::addColumn<int>("limitedFlow");   // 0 none, 1 or 2
        QTest::addColumn<bool>("testerQuiet");
        QTest::addColumn<bool>("meterQuiet");
        QTest::addColumn<bool>("meterShownLost");
        QTest::addColumn<bool>("benchQuiet");
        QTest::addColumn<bool>("benchShownLost");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("error");
        // When several boards are quiet, the CP tester is named first, then the bench, then the
        // flow meter. The error language follows the language column.
        QTest::newRow("all answer") << 1 << false << false << false << false << false << 0 << QString();
        QTest::newRow("the CP tester quiet") << 0 << true << false << false << false << false << 0
                                             << "Link lost: CP TESTER";
        QTest::newRow("the flow meter quiet, flow 1 limited")
            << 1 << false << true << false << false << false << 0 << "Link lost: FLOW METER";
        QTest::newRow("the flow meter quiet, flow 2 limited")
            << 2 << false << true << false << false << false << 0 << "Link lost: FLOW METER";
        QTest::newRow("the flow meter quiet, no flow limits")
            << 0 << false << true << false << false << false << 0 << QString();
        QTest::newRow("the flow meter shown lost") << 2 << false << false << true << false << false << 0
                                                   << "Link lost: FLOW METER";
        QTest::newRow("the bench quiet, no flow limits") << 0 << false << false << false << true << false << 0
                                                         << "Link lost: TEST BENCH";
        QTest::newRow("the bench shown lost") << 1 << false << false << false << false << true << 0
                                              << "Link lost: TEST BENCH";
        QTest::newRow("the bench shown lost, Russian") << 1 << false << false << false << false << true << 1
                                                       << "Потеряна связь: TEST BENCH";
        QTest::newRow("the bench shown lost, Italian") << 1 << false << false << false << false << true << 2
                                                       << "Connessione persa: TEST BENCH";
        QTest::newRow("all quiet: the CP tester first") << 1 << true << true << false << true << false << 0
                                                        << "Link lost: CP TESTER";
        QTest::newRow("the bench and the flow meter quiet: the bench first")
            << 1 << false << true << false << true << false << 0 << "Link lost: TEST BENCH";
    }
    void lostBoard()
    {
        QFETCH(int, limitedFlow);
        QFETCH(bool, testerQuiet);
        QFETCH(bool, meterQuiet);
        QFETCH(bool, meterShownLost);
        QFETCH(bool, benchQuiet);
        QFETCH(bool, benchShownLost);
        QFETCH(int, language);
        QFETCH(QString, error);
        TestRun run;
        if (limitedFlow == 1)
            run.step.flow1Max = 12;
        if (limitedFlow == 2)
            run.step.flow2Min = 4;
        // Quiet boards last answered at 0, which is 10000 before the check and beyond its 5000.
        // The others answered within that window.
        run.testerLink.statusTaken(testerQuiet ? 0 : 9000);
        run.meterLink.statusTaken(meterQuiet ? 0 : 9700);
        run.meterLink.setLinkShownLost(meterShownLost);
        run.benchLink.statusTaken(benchQuiet ? 0 : 9850);
        run.benchLink.setLinkShownLost(benchShownLost);
        // linkCheck returns no value when every counted board answers, and the name of the first
        // lost board otherwise.
        const std::optional<QString> shown = run.linkCheck(language, 10000, 5000);
        QCOMPARE(shown.value_or(QString()), error);
    }

    // A reading becomes the step's result only when its board has sent a
    // status since the measuring began and since the reading was last kept:
    // what a quiet board showed last, also in the waits before the
    // measuring, is never measured again. A flow shown as not current is
    // never kept.
    void onlyNewReadingsBecomeResults()
    {
        // Only flow 1 has limits, so only flow 1 is marked as checked. Results are indexed by
        // runRow, here 2.
        TestRun run;
        run.step.flow1Min = 8;
        run.step.flow1Max = 12;
        run.runRow = 2;
        run.testerLink.statusTaken(0);
        run.meterLink.statusTaken(0);
        run.beginStepResults();
        // The HP wait's last second, then the boards fall quiet.
        run.testerLink.statusTaken(20);
        run.meterLink.statusTaken(20);
        run.beginMeasuring();

        // Each record call passes the HP reading and the two flows; neither board has sent a
        // status after the measuring began.
        run.record(1600, 10.8, 5.4);   // both boards quiet since the measuring began
        StepResult result = run.results.at(2);
        QCOMPARE(result.hpResult, 0.0);
        QCOMPARE(result.flow1Result, 0.0);
        QVERIFY(result.flow1Checked);
        QVERIFY(!result.flow2Checked);

        // A new tester status lets the next HP reading be kept. The flows stay at 0 because the
        // meter is still quiet.
        run.testerLink.statusTaken(100);
        run.record(1600, 10.8, 5.4);
        result = run.results.at(2);
        QCOMPARE(result.hpResult, 1600.0);
        QCOMPARE(result.flow1Result, 0.0);

        run.meterLink.statusTaken(150);
        run.record(1590, std::nullopt, std::nullopt);   // the meter's panel shows its flows as not current
        QCOMPARE(run.results.at(2).flow1Result, 0.0);
        // The meter's status at 150 survives the record that had no current flows, so these flows
        // are kept. HP stays at 1600 because the tester's status at 100 was already used.
        run.record(1590, 10.9, 5.5);
        result = run.results.at(2);
        QCOMPARE(result.hpResult, 1600.0);
        QCOMPARE(result.flow1Result, 10.9);
        // Flow 2 is kept even though it has no limits and is not checked.
        QCOMPARE(result.flow2Result, 5.5);

        run.record(1500, 20, 20);   // nothing new from either board
        result = run.results.at(2);
        QCOMPARE(result.hpResult, 1600.0);
        QCOMPARE(result.flow1Result, 10.9);
        QCOMPARE(result.flow2Result, 5.5);
    }

    // What one run measured is never another's: a plan opened and a run
    // begun start with no step measured, and a step counts as measured from
    // the first reading it keeps while measuring, not from the start of the
    // step nor of its measuring.
    void aRunStartsWithNothingMeasured()
    {
        TestRun run;
        // measuredRows lists the rows whose result is marked as measured.
        const auto measuredRows = [&run] {
            QList<int> rows;
            for (int row = 0; row < run.results.size(); ++row)
                if (run.results.at(row).measured)
                    rows << row;
            return rows;
        };
        qint64 clock = 0;
        // Each call advances the clock by 100, so every row gets a tester status that is new since
        // its own measuring began.
        const auto measureRow = [&run, &clock](int row) {
            run.runRow = row;
            run.beginStepResults();
            run.beginMeasuring();
            run.testerLink.statusTaken(clock += 100);
            run.record(1600, std::nullopt, std::nullopt);
        };
        // A plan of 120 steps, with rows 0, 1 and the last one measured.
        run.openPlan(runfixtures::plan(120), runfixtures::info());
        run.begin();
        for (int row : {0, 1, 119})
            measureRow(row);
        run.runRow = 2;
        // Row 2 never reaches its measuring, and row 3 measures with no new status; neither
        // becomes measured.
        run.beginStepResults();   // left before its measuring
        run.runRow = 3;
        run.beginStepResults();
        run.beginMeasuring();
        run.record(1600, std::nullopt, std::nullopt);   // no status since the measuring began
        QCOMPARE(measuredRows(), (QList<int>{0, 1, 119}));

        run.stop();
        QCOMPARE(measuredRows(), (QList<int>{0, 1, 119}));   // for the print button
        // A new run clears both the measured marks and the readings, while keeping one result slot
        // per step of the open plan.
        run.begin();
        QVERIFY(measuredRows().isEmpty());
        QCOMPARE(run.results.at(1).hpResult, 0.0);
        QCOMPARE(run.results.size(), 120);
        measureRow(5);
        run.stop();
        // Opening a three-step plan also clears the earlier run's row 5, which the list still
        // holds.
        run.openPlan(runfixtures::plan(3), runfixtures::info());
        QVERIFY(measuredRows().isEmpty());
        QCOMPARE(run.results.at(5).hpResult, 0.0);
    }

    // The measuring ends once the step time is over and every board the
    // step uses has sent a status since the measuring began; a step of no
    // time measures until they have.
    void measuringEndsOnStatusesSentWhileMeasuring_data()
    {
        // stepTime 0 means the time is already over at the first check, and 2 means it is not.
        // flowLimits gives flow 2 a maximum, which brings the flow meter in.
        QTest::addColumn<int>("stepTime");
        QTest::addColumn<bool>("flowLimits");
        QTest::addColumn<QString>("answering");   // the boards that send a status while measuring
        QTest::addColumn<bool>("ends");
        QTest::newRow("all three, time over") << 0 << true << "tester bench meter" << true;
        QTest::newRow("time not over") << 2 << true << "tester bench meter" << false;
        QTest::newRow("none") << 0 << true << "" << false;
        QTest::newRow("not the CP tester") << 0 << true << "bench meter" << false;
        QTest::newRow("not the bench") << 0 << true << "tester meter" << false;
        QTest::newRow("not the flow meter") << 0 << true << "tester bench" << false;
        QTest::newRow("not the flow meter, no flow limits") << 0 << false << "tester bench" << true;
    }
    void measuringEndsOnStatusesSentWhileMeasuring()
    {
        QFETCH(int, stepTime);
        QFETCH(bool, flowLimits);
        QFETCH(QString, answering);
        QFETCH(bool, ends);
        TestRun run;
        run.step.stepTime = stepTime;
        run.step.flow2Max = flowLimits ? 6 : 0;
        // Every board's status at 0 comes before the measuring, so none of them counts towards
        // ending it.
        for (BoardWatch* board : {&run.testerLink, &run.benchLink, &run.meterLink})
            board->statusTaken(0);
        run.beginStepResults();
        QVERIFY(run.measuringBegins());
        run.beginMeasuring();
        // Right after the measuring begins nothing has ended, even with no step time, because no
        // board has answered since.
        QVERIFY(!run.measuringEnds());
        if (answering.contains("tester"))
            run.testerLink.statusTaken(100);
        if (answering.contains("bench"))
            run.benchLink.statusTaken(100);
        if (answering.contains("meter"))
            run.meterLink.statusTaken(100);
        QCOMPARE(run.measuringEnds(), ends);
    }

    // pick(language) returns the text for that language, or the English text when the language has
    // none or the code is unknown.
    void boxTextsFallBackToEnglish_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start, Italian") << RunTexts::startTitle.pick(2) << "Sart test";
        QTest::newRow("start, unknown") << RunTexts::startText.pick(3) << "Test begin";
        // Russian has no text for the started label and shows English.
        QTest::newRow("started, Russian") << RunTexts::started.pick(1) << "test plan started";
        QTest::newRow("step end, unknown") << RunTexts::stepEndInformative.pick(-1)
                                           << "End of current step, going to the next";
        // The all-steps text has a Russian version of its own.
        QTest::newRow("all steps, Russian") << RunTexts::allStepsText.pick(1)
                                            << QString::fromUtf8("Все тест планы пройдены");
        QTest::newRow("all steps, unknown") << RunTexts::allStepsTitle.pick(4) << "All steps completed";
    }
    void boxTextsFallBackToEnglish()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included after it.
KORVANE_TEST_MAIN(TestRunChecks)
#include "tst_runchecks.moc"
