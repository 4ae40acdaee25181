#pragma once
// Texts of the plan windows in English, Russian and Italian, and the
// messages about plan files that the chooser and the editor both show.

#include "base/windowtexts.h"
#include "testplan/planfile.h"

#include <QList>
#include <QString>

class QWidget;

// One text in the three languages: 0 English, 1 Russian, 2 Italian; a code
// without texts gets the English one.
using PlanText = LanguageText;

namespace PlanMessages {
// The plan's name cannot become a file name in a folder whose file names
// hold at most `maxFileNameBytes` bytes; nothing is saved.
void unusableName(QWidget* parent, int language, const QString& name, int maxFileNameBytes);
// A step name would break the plan file: a comma, a line break or a zero
// character in it.
void unusableStepName(QWidget* parent, int language, const QString& name);
// These steps (numbers from 1) are incomplete; they are kept as they are
// unless the operator changes them (and an incomplete first step keeps the
// plan from being saved).
void damagedSteps(QWidget* parent, int language, const QList<int>& stepNumbers);
// The plan's first step is incomplete, so the plan cannot be saved.
void incompleteFirstStep(QWidget* parent, int language);
// A plan file of that name exists: true when the operator agrees to replace it.
bool confirmReplace(QWidget* parent, int language, const QString& name);
// The plan could not be written, and why; an old file of that name is left
// whole. `editorReturns`: the editor comes back with the plan.
void writeFailed(QWidget* parent, int language, const QString& name, const QString& path,
                 PlanFile::WriteResult why, bool editorReturns);
// The edited plan was written over its file, which the chooser could not
// read whole: the file's old bytes were kept at `keptPath` first.
void keptAside(QWidget* parent, int language, const QString& path, const QString& keptPath);
// The edited plan was not written: its file could not be read whole and its
// old bytes could not be kept as `aside` says; the file stays as it was.
// `editorReturns`: the editor comes back with the plan.
void notKeptAside(QWidget* parent, int language, const QString& path, const PlanFile::KeptAside& aside,
                  bool editorReturns);
// OK or a double-click found no plan to take.
void nothingSelected(QWidget* parent, int language);
void unreadable(QWidget* parent, int language, const QString& path);
void incomplete(QWidget* parent, int language);
} // namespace PlanMessages
