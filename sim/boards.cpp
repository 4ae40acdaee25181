// The table of boards the stand knows. Adding a board: write its class under
// boards/, include it here and add one line.

#include "board.h"
#include "boards/echoboard.h"

namespace sim {

const std::vector<BoardType>& boardTypes()
{
    static const std::vector<BoardType> types = {
        {"echo", 0, 0, [] { return std::make_unique<EchoBoard>(); }},
    };
    return types;
}

} // namespace sim
