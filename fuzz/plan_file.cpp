// A custom plan file as the chooser reads it, takes it and writes it back,
// and its steps as the plan editor shows and saves them.

#include "fuzzcheck.h"
#include "testplan/planeditorstep.h"
#include "testplan/planfile.h"
#include "testplan/planrecords.h"

#include <QDir>

namespace {

// How many steps go through the editor: its work per step does not change
// with the plan's length.
constexpr int kEditedSteps = 8;

void checkTheName(const TestPlanSteps& steps)
{
    if (!PlanFile::isUsableName(PlanFile::planName(steps)))
        return;
    // A usable name keeps the file in its folder.
    const QString folder = QStringLiteral("/app/custom_tp/bosch");
    const QString path = QDir::cleanPath(PlanFile::targetPath(folder, steps));
    FUZZ_CHECK(path.startsWith(folder + QLatin1Char('/')));
    FUZZ_CHECK(path.indexOf(QLatin1Char('/'), folder.size() + 1) < 0);
}

void checkTheEditor(const TestPlanSteps& steps)
{
    for (int i = 0; i < steps.size() && i < kEditedSteps; ++i) {
        const TestPlanStep saved = EditorStep::write(EditorStep::read(steps.at(i)), steps.at(i));
        FUZZ_CHECK(saved.size() >= PlanField::editorFieldCount);
        // What the editor shows of a step it saved, it saves unchanged.
        const EditorStepValues shown = EditorStep::read(saved);
        FUZZ_CHECK(EditorStep::read(EditorStep::write(shown, saved)) == shown);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not copied: a read past the file's last byte shows.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    TestPlanSteps steps = PlanFile::parse(bytes);
    FUZZ_CHECK(PlanFile::parse(PlanFile::serialize(steps)) == steps);
    checkTheName(steps);
    checkTheEditor(steps);

    const std::optional<TakenPlan> taken = takeCustomPlan(steps);
    FUZZ_CHECK(taken.has_value() == customPlanCounts(steps));
    if (taken) {
        FUZZ_CHECK(taken->info.size() == 8);
        for (const TestPlanStep& step : taken->steps)
            FUZZ_CHECK(stepField(step, PlanField::embeddedMark) == QLatin1String(kEmbeddedMark));
    }
    return 0;
}
