#pragma once
// The texts of the test-plan run's checks and of the result report in
// English, Russian and Italian, in one table. A language code without texts
// gets the English ones, so an unknown code still tells the operator and
// still writes the report.

#include "testplan/plantexts.h"

namespace RunTexts {
extern const PlanText errorPrefix;         // "Can't set "
extern const PlanText printQuestion;       // "Print result?", title and text
extern const PlanText cancelTitle;         // "Printing cancel"
extern const PlanText cancelText;          // "Not printed"
extern const PlanText createdTitle;        // "Results were printed"
extern const PlanText createdText;         // "File created:", the name follows
extern const PlanText pumpInfo;
extern const PlanText clientProfile;
extern const PlanText result;
extern const PlanText temperatureHeading;  // HTML, for the protocol text
} // namespace RunTexts
