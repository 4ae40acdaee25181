#include "cptester/cptesterlayout.h"

namespace {

constexpr int kRightMargin = 50;
constexpr int kTpTop = 20;
constexpr int kCentreTop = 10;
// The fuel group tucks 5 pixels under the centre column's bottom edge.
constexpr int kFuelOverlap = 5;
constexpr int kKeysGap = 5;
// The function keys must end above this many pixels from the screen's bottom.
constexpr int kBottomReserve = 49;

} // namespace

CPTesterLayout layOutCPTester(const CPTesterLayoutInput& in)
{
    CPTesterLayout out;
    out.frameTp = QPoint(in.screen.width() - in.frameTp.width() - kRightMargin, kTpTop);

    const int leftEdge = in.frameButtons.x() + in.frameButtons.width();
    out.cpTesterFrame = QPoint((leftEdge + out.frameTp.x()) / 2 - in.cpTesterFrame.width() / 2, kCentreTop);

    out.frameT = QPoint(out.cpTesterFrame.x(), out.cpTesterFrame.y() + in.cpTesterFrame.height() - kFuelOverlap);

    out.frameFButtons = QPoint(out.frameT.x() - (in.frameFButtons.width() - in.frameT.width()) / 2,
                               out.frameT.y() + in.frameT.height() + kKeysGap);

    const int keysBottom = out.frameFButtons.y() + in.frameFButtons.height();
    out.compact = keysBottom >= in.screen.height() - kBottomReserve;
    return out;
}
