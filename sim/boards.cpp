// The table of boards the stand knows. Adding a board: write its class under
// boards/, include it here and add one line.

#include "board.h"
#include "boards/bootloaderboard.h"
#include "boards/cpfmboard.h"
#include "boards/cptesterboard.h"
#include "boards/echoboard.h"
#include "boards/tnvdboard.h"

namespace sim {

const std::vector<BoardType>& boardTypes()
{
    static const std::vector<BoardType> types = {
        {"echo", 0, 0, [] { return std::make_unique<EchoBoard>(); }},
        // A board in its bootloader keeps its application's IDs: plug it
        // by kind with the IDs of the board it stands for.
        {"bootloader", 0, 0, [] { return std::make_unique<BootloaderBoard>(); }},
        {"tnvd", 0xC251, 0x1701, [] { return std::make_unique<TnvdBoard>(); }},
        {"cpfm", 0x1251, 0x5201, [] { return std::make_unique<CPFmBoard>(); }},
        {"cptester", 0x5631, 0x5346, [] { return std::make_unique<CPTesterBoard>(); }},
    };
    return types;
}

} // namespace sim
