#pragma once
// One low-pressure regulator as the CP tester panel handles it: its set
// point widgets, its check sweep with button and plot, and its fields of
// the request. LP1 and LP2 are alike but for these, so the panel's code
// for them is written once over this.

#include <cstdint>

class LpSweep;
class QCustomPlot;
class QLCDNumber;
class QPushButton;
class QRadioButton;
class QSlider;

struct LpControls {
    QSlider* currentOut;        // 0.01 A
    QLCDNumber* currentLcd;     // A
    QRadioButton* currentRadio;
    QSlider* dutyOut;           // %
    QLCDNumber* dutyLcd;
    QRadioButton* dutyRadio;
    QPushButton* checkButton;
    QCustomPlot* plot;
    LpSweep& sweep;
    uint16_t& requestDuty;
    uint16_t& requestCurrent;
    uint16_t& requestMode;      // 1 current, 0 duty
};

// Sets a regulator from a plan step: by its current (A) when that is not
// 0, else by its duty (%) when that is not 0. Each reaches the request as
// its slider holds it, so the request never carries what the slider cannot
// show. The radio button of the way taken is checked; the request's mode is
// left to the caller. True when the duty was taken.
bool takeStepSetPoint(const LpControls& lp, double current, int duty);
