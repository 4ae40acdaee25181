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

// The bytes the writer gives for what a file holds: its lines without the
// CR of a CR LF, blank lines left out, each ended by a line break.
QByteArray asWritten(const QByteArray& bytes)
{
    QByteArray out;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            out += line + '\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not copied: a read past the file's last byte shows.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    TestPlanSteps steps = PlanFile::parse(bytes);
    FUZZ_CHECK(PlanFile::parse(PlanFile::serialize(steps)) == steps);
    // A file the reader takes whole loses nothing when its plan is written.
    if (PlanFile::readsWhole(bytes))
        FUZZ_CHECK(PlanFile::serialize(steps) == asWritten(bytes));
    // What the writer writes is read whole: a saved plan is never kept aside again.
    FUZZ_CHECK(PlanFile::readsWhole(PlanFile::serialize(steps)));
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
