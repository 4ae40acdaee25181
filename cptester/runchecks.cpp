/*
 * Pure checks and formatting for a test-plan run. Tolerance tests are done in whole numbers, and
 * flow verdicts and colours are worked out on values rounded to six significant digits. The error,
 * label and style-sheet texts are built from these results. Nothing here keeps state; each
 * function works only from its arguments and the language texts.
 */
#include "cptester/runchecks.h"

#include "cptester/cptesterreadings.h"
#include "cptester/runtexts.h"
#include "cptester/teststep.h"

#include <QtGlobal>
#include <cmath>

namespace runcheck {

namespace {

QString twoDigits(double value)
{
    return QString::number(value, 'g', 2);
}

} // namespace

// Only a CR/CP2 plan changes a default: its HP tolerance goes from 10 to 50 percent. The LP
// tolerance stays at 0.4 A.
Tolerances tolerancesAtStart(const TestPlanInfo& info)
{
    Tolerances tolerances;
    if (isCrCp2Plan(info))
        tolerances.hpTolerancePercent = 50;
    return tolerances;
}

bool hpOutOfTolerance(int measured, int set, int percent)
{
    // |measured - set| > set * percent / 100, multiplied out: no binary
    // remainder on either side (50 % of 230 is 115, not 114.99999999999999).
    const qint64 off = std::abs(qint64(measured) - qint64(set));
    // Widened to qint64 so that neither set * percent nor off * 100 can overflow an int.
    return off * 100 > qint64(set) * percent;
}

bool lpOutOfTolerance(double set, double measured, double tolerance)
{
    const qint64 setHundredths = cutDecimal(set, 2);
    const qint64 measuredHundredths = CPTesterReadings::lpCurrentHundredths(measured);
    return std::abs(setHundredths - measuredHundredths) > cutDecimal(tolerance, 2);
}

QString errorPrefix(int language)
{
    return RunTexts::errorPrefix.pick(language);
}

QString lp1SetupError(int language, double set, double measured)
{
    return errorPrefix(language) + QStringLiteral("lp1, set ") + twoDigits(set) + QStringLiteral(",  in ")
        + twoDigits(measured);
}

QString lp2SetupError(int language, double set, double measured)
{
    return errorPrefix(language) + QStringLiteral("lp2, set ") + twoDigits(set) + QStringLiteral(", in ")
        + twoDigits(measured);
}

QString hpSetupError(int language, int measured, int set)
{
    return errorPrefix(language) + QStringLiteral("HP pressuare, ") + QString::number(measured)
        + QStringLiteral(", ") + QString::number(set);
}

QString measuringError(int language, const QString& what)
{
    return errorPrefix(language) + what;
}

QString linkLostError(int language, const QString& boardName)
{
    return RunTexts::linkLostPrefix.pick(language) + boardName;
}

// Rounds through the printed text: 1234.5678 becomes 1234.57, and 12.299999999999999 becomes 12.3.
double asPrinted(double value)
{
    return sixDigits(value).toDouble();
}

bool flowWithinLimits(double value, double min, double max)
{
    const double printed = asPrinted(value);
    // Both limits are excluded here, unlike in limitColour. A flow of 11 against a maximum of 11
    // shows a green bar but prints (X) in the report.
    return asPrinted(min) < printed && printed < asPrinted(max);
}

// Takes max before min, the reverse of flowWithinLimits.
QString limitColour(double value, double max, double min)
{
    const double printed = asPrinted(value);
    if (asPrinted(min) <= printed && printed <= asPrinted(max))
        return QStringLiteral("rgb(10, 251, 10)");
    return QStringLiteral("rgb(251, 10, 10)");
}

namespace {

// The object-name selector limits the rule to the one bar with that name.
QString barStyle(const QString& objectName, const QString& colour)
{
    return QStringLiteral("QProgressBar#") + objectName + QStringLiteral("{background-color: ") + colour
        + QStringLiteral(";} ");
}

} // namespace

FlowBar flowBar(const QString& objectName, double value, double max, double min)
{
    FlowBar bar;
    bar.styleSheet = barStyle(objectName, limitColour(value, max, min));
    bar.maximum = cutDecimal(asPrinted(max), 2);
    bar.minimum = cutDecimal(asPrinted(min), 2);
    bar.value = cutDecimal(asPrinted(value), 2);
    return bar;
}

QString greyBarStyle(const QString& objectName)
{
    return barStyle(objectName, QStringLiteral("rgb(201, 201, 201)"));
}

FlowLimitTexts flowLimitTexts(int channel, double min, double max)
{
    const QString name = QStringLiteral("Flow%1").arg(channel);
    // Either limit being exactly 0 counts as no limits for that flow, and the label leaves out the
    // numbers.
    if (min == 0 || max == 0)
        return FlowLimitTexts{name + QLatin1Char(' '), QStringLiteral("---"), QStringLiteral("---")};
    return FlowLimitTexts{name + QStringLiteral(",(") + sixDigits(min) + QStringLiteral(")(") + sixDigits(max)
                              + QLatin1Char(')'),
                          sixDigits(min), sixDigits(max)};
}

// 'g' switches to scientific notation for exponents below -4 or from 6 up: 0.0000123 gives
// 1.23e-05, and 1234567 gives 1.23457e+06.
QString sixDigits(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace runcheck
