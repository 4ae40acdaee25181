#pragma once
// The texts of the test-plan run and of its result report in English,
// Russian and Italian, in one table. Where the run has only an English text,
// the other languages show it too; a language code without texts gets the
// English ones, so an unknown code still tells the operator everything, asks
// at each step's end and still writes the report.

#include "testplan/plantexts.h"

#include <QString>
#include <optional>

struct SetPointBeyondStand;
struct TestStep;

namespace RunTexts {
// The run's boxes and labels.
extern const PlanText startTitle;          // "Test start"
extern const PlanText startText;           // "Test begin"
extern const PlanText started;             // "test plan started"
extern const PlanText planInfo;            // "Test plan info", the label at rest
extern const PlanText stepEndText;         // "Test Plan end"
extern const PlanText stepEndInformative;  // "End of current step, going to the next"
extern const PlanText allStepsTitle;       // "All steps completed"
extern const PlanText allStepsText;        // the report's result text after a whole run
extern const PlanText errorTitle;          // "Error", the failed check's box
extern const PlanText errorPrefix;         // "Can't set "
extern const PlanText linkLostPrefix;      // "Link lost: ", the board's name follows
extern const PlanText waitTitle;           // "Result didn't printed": a run is on
extern const PlanText waitText;
// A run stopped because its plan went away, and a start without a plan.
extern const PlanText runStoppedTitle;     // "Test plan"
extern const PlanText planClosedDuringRun;
extern const PlanText planOpenedDuringRun;
extern const PlanText noStepsToRun;

// The report's boxes and titles.
extern const PlanText printQuestion;       // "Print result?", title and text
extern const PlanText cancelTitle;         // "Printing cancel"
extern const PlanText cancelText;          // "Not printed"
extern const PlanText createdTitle;        // "Results were printed"
extern const PlanText createdText;         // "File created:", the name follows
extern const PlanText notOpenedTitle;      // no program could be started to open it
extern const PlanText notOpenedText;       // the report's full path follows
extern const PlanText pumpInfo;
extern const PlanText clientProfile;
extern const PlanText result;
extern const PlanText notMeasured;         // a step block without this run's readings
extern const PlanText temperatureHeading;  // HTML, for the protocol text

// Why step `stepNumber` (from 1), named `name`, cannot run: it holds only
// `fields` fields, or the plan's summary lacks the test type.
QString unloadableStep(int language, int stepNumber, const QString& name, int fields, bool summaryTooShort);
// Why step `stepNumber` (from 1), named `name`, cannot run as planned: one
// of its set points lies outside what the stand takes.
QString beyondStandStep(int language, int stepNumber, const QString& name, const SetPointBeyondStand& setPoint);

// What the run's label shows while state `state` (1 to 8) of a step runs;
// state 3 names `step`'s LP1 frequency and duty, state 7 its step time.
// Nothing for a state that leaves the label as it is.
std::optional<QString> stateLabel(int state, int language, const TestStep& step);

// The countdown beside it: "Time " and the seconds left.
QString countdownLabel(int seconds);
} // namespace RunTexts
