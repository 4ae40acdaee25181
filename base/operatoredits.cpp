#include "base/operatoredits.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

OperatorEdits::OperatorEdits(QObject* parent)
    : QObject(parent)
{
}

// The box's own line edit says textEdited only for the operator's typing,
// pasting and cutting, never for a value set by the program, and also when
// the text typed is the one shown before: a value typed over itself is a
// choice too.
void OperatorEdits::watchTyping(QAbstractSpinBox* box)
{
    auto* line = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (line)
        connect(line, &QLineEdit::textEdited, this, [this, box] { m_edited.insert(box); });
}

// Steps (keys, wheel, arrows) and typed digits change the value; the focus
// leaving a box never does, not even where the box shows a word at the end
// of its range.
void OperatorEdits::valueChanged(const QAbstractSpinBox* box)
{
    if (!m_showing)
        m_edited.insert(box);
}

void OperatorEdits::watch(QSpinBox* box)
{
    watchTyping(box);
    connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, box] { valueChanged(box); });
}

void OperatorEdits::watch(QDoubleSpinBox* box)
{
    watchTyping(box);
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, box] { valueChanged(box); });
}

void OperatorEdits::show(QSpinBox* box, int value)
{
    m_showing = true;
    box->setValue(value);
    m_showing = false;
    m_edited.remove(box);
}

void OperatorEdits::show(QDoubleSpinBox* box, double value)
{
    m_showing = true;
    box->setValue(value);
    m_showing = false;
    m_edited.remove(box);
}
