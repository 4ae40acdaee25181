#pragma once
// Which of a dialog's spin boxes the operator changed since the dialog last
// showed them a value. A spin box reports the end of an edit also when the
// focus merely leaves it (to another box, or when its dialog closes), so that
// report alone says nothing of the operator's wish: a word a box cannot show
// (shown at the nearest end of its range) would be replaced by what the box
// shows. A box counts as edited once the operator changed it: a value typed
// (even the very one it showed), pasted or cut, or a step by the keys, the
// wheel or the arrows. The dialog's own values go in through show().

#include <QObject>
#include <QSet>

class QAbstractSpinBox;
class QDoubleSpinBox;
class QSpinBox;

class OperatorEdits : public QObject {
public:
    explicit OperatorEdits(QObject* parent = nullptr);

    // Follows the box from now on; it starts untouched.
    void watch(QSpinBox* box);
    void watch(QDoubleSpinBox* box);

    // Puts the dialog's own value into the box: the box counts as untouched
    // until the operator changes it.
    void show(QSpinBox* box, int value);
    void show(QDoubleSpinBox* box, double value);

    // The operator changed the box since it was last shown a value.
    bool edited(const QAbstractSpinBox* box) const { return m_edited.contains(box); }

private:
    void watchTyping(QAbstractSpinBox* box);
    void valueChanged(const QAbstractSpinBox* box);

    QSet<const QAbstractSpinBox*> m_edited;
    // While show() runs, a change of value is the dialog's, not the operator's.
    bool m_showing = false;
};
