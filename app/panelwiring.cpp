/*
 * Keeps one table of signal-to-slot links between the three device panels, and makes or breaks
 * them one sending panel at a time. Each row names its ends by Panel and by signature text.
 * resolve looks both up through the panels' meta-objects when called, so a renamed signal or slot
 * shows only as a logged error, never a build error. connectFrom and disconnectFrom read the same
 * table, so a panel's outgoing links can be dropped and remade any number of times.
 */
#include "app/panelwiring.h"

#include "base/log.h"

#include <QMetaMethod>
#include <QObject>

namespace wiring {

namespace {
// Short aliases keep each table row on one line.
constexpr Panel T = Panel::CpTester;
constexpr Panel F = Panel::CpFm;
constexpr Panel B = Panel::Tnvd;
}

// Rows are picked by sender only. One signal may feed several rows (con_state reaches both
// partners), and several signals may reach one slot (both resets go to resetMiddleVal).
const Link links[] = {
    // The CP tester drives the bench and the flow meter.
    {T, "cpt_start()", B, "startInvertor()"},
    {T, "cpt_stop()", B, "stopInvertor()"},
    {T, "cpt_temperature(double)", B, "cpt_temp(double)"},
    {T, "cpt_dirction_rpm(bool)", B, "cpt_direction_r(bool)"},
    {T, "cpt_pump_on(bool)", B, "cpt_pump(bool)"},
    {T, "con_state(int)", B, "cptester_con_state(int)"},
    {T, "con_state(int)", F, "cptester_con_state(int)"},
    {T, "rpmChanged(int)", B, "setRpm(int)"},
    {T, "fl1_reset()", F, "resetMiddleVal()"},
    {T, "fl2_reset()", F, "resetMiddleVal()"},
    {T, "set_t_press(int)", B, "t_press_set(int)"},
    {T, "set_t_press2(int)", B, "t_press_set2(int)"},
    // The flow meter tells the CP tester its flows.
    {F, "fl1_flow(QString)", T, "set_fl1_flow(QString)"},
    {F, "fl2_flow(QString)", T, "set_fl2_flow(QString)"},
    {F, "fl1_middleflow_in(QString)", T, "set_fl1_middleflow(QString)"},
    {F, "fl2_middleflow_in(QString)", T, "set_fl2_middleflow(QString)"},
    {F, "con_state(int)", T, "cpfm_con_state(int)"},
    {F, "con_state(int)", B, "cpfm_con_state(int)"},
    // The bench tells the CP tester its readings, the others their ports.
    {B, "rpmChanged(int)", T, "setRpm(int)"},
    {B, "rpm_setpoint(int)", T, "setpoint_rpm(int)"},
    {B, "temp_setpoint(double)", T, "setpoint_temp(double)"},
    {B, "con_state(int)", T, "tnvd_con_state(int)"},
    {B, "con_state(int)", F, "tnvd_con_state(int)"},
    {B, "temp_real(int)", T, "real_temp(int)"},
    {B, "tank_full(int)", T, "full_tank(int)"},
    {B, "hot_cold_state(uint)", T, "state_hot_cold(uint)"},
    {B, "t_temp1_state(uint)", T, "state_t_temp1(uint)"},
    {B, "t_press1_state(uint)", T, "state_t_press1(uint)"},
    {B, "t_temp2_state(uint)", T, "state_t_temp2(uint)"},
    {B, "t_press2_state(uint)", T, "state_t_press2(uint)"},
    {B, "stop_inv(bool)", T, "inv_stop(bool)"},
    {B, "com_cp_fm_nums_changed(QString)", F, "changed_com_cp_fm_nums(QString)"},
    {B, "com_cp_tester_nums_changed(QString)", T, "changed_com_cp_tester_nums(QString)"},
};
// Taken from the array's size, so a new row counts at once; the rows above give 33.
const int linkCount = int(sizeof(links) / sizeof(links[0]));

// A null member, or a value outside the three cases, gives nullptr, which resolve treats as a
// missing end.
QObject* Panels::operator[](Panel panel) const
{
    switch (panel) {
    case Panel::CpTester:
        return cptester;
    case Panel::CpFm:
        return cpfm;
    case Panel::Tnvd:
        return tnvd;
    }
    return nullptr;
}

namespace {

// Both ends of one row, looked up; valid only when both objects exist and both methods were found.
struct Ends {
    QObject* sender = nullptr;
    QMetaMethod signal;
    QObject* receiver = nullptr;
    QMetaMethod slot;
    bool valid() const { return sender && receiver && signal.isValid() && slot.isValid(); }
};

Ends resolve(const Panels& panels, const Link& link)
{
    Ends ends;
    ends.sender = panels[link.sender];
    ends.receiver = panels[link.receiver];
    // With an end missing, both methods stay invalid, so valid() rejects the row.
    if (!ends.sender || !ends.receiver)
        return ends;
    const QMetaObject* from = ends.sender->metaObject();
    const QMetaObject* to = ends.receiver->metaObject();
    // Normalizing lets the table's spelling differ in whitespace from the declaration. A name not
    // found gives index -1, whose QMetaMethod is invalid.
    ends.signal = from->method(from->indexOfSignal(QMetaObject::normalizedSignature(link.signal)));
    ends.slot = to->method(to->indexOfSlot(QMetaObject::normalizedSignature(link.slot)));
    return ends;
}

} // namespace

// Returns the number of the sender's rows that resolved; with all three panels present, CpTester
// gives 12.
int connectFrom(const Panels& panels, Panel sender)
{
    int made = 0;
    for (const Link& link : links) {
        if (link.sender != sender)
            continue;
        const Ends ends = resolve(panels, link);
        if (!ends.valid()) {
            logLine(QStringLiteral("[ERR] no such link: %1 -> %2")
                        .arg(QLatin1String(link.signal), QLatin1String(link.slot)));
            continue;
        }
        // A link that exists already makes connect() fail; it still counts.
        QObject::connect(ends.sender, ends.signal, ends.receiver, ends.slot, Qt::UniqueConnection);
        ++made;
    }
    return made;
}

// Breaks only the exact signal-slot pairs the table names for this sender, so other connections on
// the same objects stay. Rows that do not resolve are skipped without the log line connectFrom
// writes.
void disconnectFrom(const Panels& panels, Panel sender)
{
    for (const Link& link : links) {
        if (link.sender != sender)
            continue;
        const Ends ends = resolve(panels, link);
        if (ends.valid())
            QObject::disconnect(ends.sender, ends.signal, ends.receiver, ends.slot);
    }
}

} // namespace wiring
