#pragma once
// Texts of the plan windows in English, Russian and Italian, and the
// messages about plan files that the chooser and the editor both show.

#include "base/captions.h"

#include <QList>
#include <QString>

class QWidget;

// One text in the three languages: 0 English, 1 Russian, 2 Italian.
using PlanText = LanguageText;

inline bool isKnownLanguage(int language)
{
    return isCaptionLanguage(language);
}

namespace PlanMessages {
// The plan's name cannot become a file name; nothing is saved.
void unusableName(QWidget* parent, int language, const QString& name);
// A step name would break the plan file: a comma or a line break in it.
void unusableStepName(QWidget* parent, int language, const QString& name);
// These steps (numbers from 1) are incomplete; they are kept as they are
// unless the operator changes them.
void damagedSteps(QWidget* parent, int language, const QList<int>& stepNumbers);
// A plan file of that name exists: true when the operator agrees to replace it.
bool confirmReplace(QWidget* parent, int language, const QString& name);
// The plan could not be written; an old file of that name is left whole.
void writeFailed(QWidget* parent, int language, const QString& name, const QString& path);
// OK or a double-click found no plan to take.
void nothingSelected(QWidget* parent, int language);
void unreadable(QWidget* parent, int language, const QString& path);
void incomplete(QWidget* parent, int language);
} // namespace PlanMessages
