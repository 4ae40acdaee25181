/*
 * Builds the table of the three flashable boards once, on first call, and every later call returns
 * that same static table.
 */
#include "devicetable.h"

namespace korvflash {

const std::array<DeviceType, 3>& deviceTable()
{
    static const std::array<DeviceType, 3> table{{
        {"RadioButton2", "Work Bench", 0xC251, 0x1701, "1.tnvd"},
        {"RadioButton1", "CP FM", 0x1251, 0x5201, "1.cpfm"},
        {"RadioButton3", "CP TESTER", 0x5631, 0x5346, "1.cptester"},
    }};
    return table;
}

} // namespace korvflash
