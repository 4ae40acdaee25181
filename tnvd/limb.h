#pragma once
// The dial dialog of the test bench: the shaft angle on a round dial with a
// pointer (LimbCircle), on a vertical ruler of degrees centred on it
// (LimbRule) and as a number, with the button that asks the bench to zero
// the angle. The panel feeds it the angle at every refresh, shown or not.

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

class QPainter;

namespace Ui {
class Limb;
}

namespace limb {

// The pointer's far end on a dial centred on `centre` with radius `radius`:
// 0 degrees points right, 90 down, 180 left, 270 up (clockwise on the
// screen as the angle grows). Coordinates are truncated toward zero.
QPoint pointerEnd(QPoint centre, int radius, int angle);

// The ruler's ten labels from top to bottom: the angle stands fifth, the
// four above count up and the five below count down, all in 0..359.
std::array<int, 10> ruleLabels(int angle);

// `font` made `factor` times larger, truncated to whole points (or whole
// pixels for a font sized in pixels).
QFont scaledFont(const QFont& font, double factor);

} // namespace limb

// A picture label with the angle drawn over it; the dial and the ruler.
class LimbLabel : public QLabel {
    Q_OBJECT
public:
    void setAngle(uint16_t angle) { m_angle = angle; }
    uint16_t angle() const { return m_angle; }

protected:
    explicit LimbLabel(const QString& picture);
    // Paints the picture, then what drawOver() adds, always over the whole
    // label whatever part of it is being exposed.
    void paintEvent(QPaintEvent* event) final;
    virtual void drawOver(QPainter& painter, const QRect& area) = 0;

private:
    uint16_t m_angle = 0;
};

class LimbCircle : public LimbLabel {
    Q_OBJECT
public:
    LimbCircle();

protected:
    void drawOver(QPainter& painter, const QRect& area) override;
};

class LimbRule : public LimbLabel {
    Q_OBJECT
public:
    LimbRule();

protected:
    void drawOver(QPainter& painter, const QRect& area) override;
};

class Limb : public QDialog {
    Q_OBJECT
public:
    explicit Limb(QWidget* parent = nullptr);
    ~Limb() override;

    // The shaft angle in whole degrees, into the dial, the ruler and the
    // number; the dialog is repainted.
    void setAngle(int angle);

    LimbCircle* circle() const { return m_circle; }
    LimbRule* rule() const { return m_rule; }

signals:
    void set_zero_limb();

private slots:
    void on_pushButton_zero_clicked();

private:
    LimbRule* m_rule = nullptr;
    LimbCircle* m_circle = nullptr;
    Ui::Limb* ui;
};
