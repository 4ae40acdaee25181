#pragma once
// The signals the three device panels send each other, as one table: the CP
// tester drives the bench and clears the flow meter's averages, the flow
// meter tells the CP tester its flows, the bench tells the CP tester its
// readings and the others their serial ports, and each panel tells the other
// two its link state. The main window makes and removes the links of one
// sender at a time, as that panel is switched on and off.

#include <QtGlobal>

class QObject;

namespace wiring {

enum class Panel { CpTester, CpFm, Tnvd };

// One connection, by the normalized signatures of its two ends.
struct Link {
    Panel sender;
    const char* signal;
    Panel receiver;
    const char* slot;
};

extern const Link links[];
extern const int linkCount;   // 33

struct Panels {
    QObject* cptester = nullptr;
    QObject* cpfm = nullptr;
    QObject* tnvd = nullptr;
    QObject* operator[](Panel panel) const;
};

// Makes every link whose sender is `sender`; one that exists already is not
// made a second time. Returns how many links could be made (a signature
// that a panel lacks is logged and skipped).
int connectFrom(const Panels& panels, Panel sender);
// Removes exactly those links, and nothing else the panel's signals reach.
void disconnectFrom(const Panels& panels, Panel sender);

} // namespace wiring
