#pragma once
// Where the CP tester window's top-level groups go. The window lays itself
// out against the primary screen, not against its own size: the test-plan
// column keeps to the screen's right edge, the centre column sits in the
// middle of the gap left of it, and the fuel group and the function keys
// stack under the centre column. When the function keys would reach the
// last 49 pixels of the screen, the window switches to its compact layout
// (no gauge, no fuel group, the keys right under the centre column).

#include <QPoint>
#include <QRect>
#include <QSize>

struct CPTesterLayoutInput {
    QSize screen;
    QRect frameButtons;    // the left column, where it stands
    QSize frameTp;         // the test-plan column
    QSize cpTesterFrame;   // the centre column
    QSize frameT;          // the fuel group
    QSize frameFButtons;   // the function keys
};

struct CPTesterLayout {
    QPoint frameTp;
    QPoint cpTesterFrame;
    QPoint frameT;
    QPoint frameFButtons;
    bool compact = false;
};

// The normal positions of the four groups, and whether the screen is too
// low for them.
CPTesterLayout layOutCPTester(const CPTesterLayoutInput& in);
