#pragma once
// The round pressure gauge: a dial with a 240-degree scale from the lower
// left over the top to the lower right, a green band from the nominal and a
// red band from the critical value to the scale's end, ticks, nine labels,
// the needle and the unit text under the centre (red from the critical
// value on).

#include "widgets/abstractmeter.h"

class ManoMeter : public AbstractMeter {
    Q_OBJECT
public:
    explicit ManoMeter(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintBackgroundLayer(QPainter& painter) override;

    // The dial is drawn on a 335 x 335 design square, centred in the widget
    // and scaled to its smaller side.
    void setupPainter(QPainter& painter);

private:
    void drawRim(QPainter& painter);
    void drawFace(QPainter& painter, int diameter);
    void drawBands(QPainter& painter);
    void drawTicks(QPainter& painter);
    void drawLabels(QPainter& painter);
    void drawNeedle(QPainter& painter);
    void drawUnit(QPainter& painter);
};
