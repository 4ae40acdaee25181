#pragma once
// The decisions of a test-plan run that need no widgets: the tolerances a
// run starts with, the HP and LP checks and their error texts, the colour of
// a flow against its limits, and the texts of the flow-limit labels. The
// panel reads the measured values from its form and the last status block,
// asks these, and shows the answers.

#include "testplan/planrecords.h"

#include <QString>

namespace runcheck {

// The tolerances every run starts with. A "CR/CP2" pump's rail pressure is
// allowed to wander much further than the others'.
struct Tolerances {
    int hpTolerancePercent = 10;
    double lpTolerance = 0.4;   // A
};
Tolerances tolerancesAtStart(const TestPlanInfo& info);

// While measuring, LP2 is held to this, whatever the run's LP tolerance.
constexpr double kLp2MeasuringTolerance = 0.1;   // A

// True when the rail pressure `measured` (bar) misses the set point `set`
// (bar) by more than `percent` of it, exactly, in whole numbers: 1100
// against 1000 at 10 % passes, 1101 fails; 115 off 230 at 50 % passes.
bool hpOutOfTolerance(int measured, int set, int percent);

// True when an LP current `measured` misses `set` by more than `tolerance`,
// all in amperes and compared in the board's hundredths of an ampere: the
// set point as it went to the board (cut), the measured current as the
// panel shows it (rounded), so one reading gets one verdict on either link.
bool lpOutOfTolerance(double set, double measured, double tolerance);

// "Can't set " in the panel's language; English for a code without texts.
QString errorPrefix(int language);
// The set-up checks' error texts (states 4 and 6 of a step). The currents
// are written with two significant digits: 1.234 gives 1.2, 12.7 gives 13.
QString lp1SetupError(int language, double set, double measured);
QString lp2SetupError(int language, double set, double measured);
QString hpSetupError(int language, int measured, int set);
// The measuring checks' texts: the prefix and "HP", "lp1" or "lp2".
QString measuringError(int language, const QString& what);
// A board whose readings a step uses went quiet or shows its link lost:
// "Link lost: " and the board's name as its tab shows it ("CP TESTER",
// "FLOW METER").
QString linkLostError(int language, const QString& boardName);

// A flow or a flow limit as the report and the limit labels print it (six
// significant digits): what a flow is held against. A limit's arithmetic
// leaves a binary remainder (12.35 - 0.05 is 12.299999999999999); printed,
// it is the limit the plan means.
double asPrinted(double value);

// The report's verdict on a flow: within its limits, both excluded, as
// printed: a reading printed as a limit lies on it and fails.
bool flowWithinLimits(double value, double min, double max);

// The style-sheet colour of a flow: green within [min, max] (both
// included), red outside, as printed.
QString limitColour(double value, double max, double min);

// A flow bar works in hundredths of the flow unit, cut from the printed
// values.
struct FlowBar {
    QString styleSheet;
    int maximum = 0;
    int minimum = 0;
    int value = 0;
};
// The bar `objectName` coloured for `value` against its limits.
FlowBar flowBar(const QString& objectName, double value, double max, double min);
// The grey of a bar while no step colours it.
QString greyBarStyle(const QString& objectName);

// What the limit labels of one flow show.
struct FlowLimitTexts {
    QString label;     // "Flow1,(9)(11)", or "Flow1 " without limits
    QString minText;   // "9", or "---"
    QString maxText;
};
// `channel` is 1 or 2; the limits count only when both are not 0.
FlowLimitTexts flowLimitTexts(int channel, double min, double max);

// A number with 6 significant digits, the shorter of fixed and scientific.
QString sixDigits(double value);

} // namespace runcheck
