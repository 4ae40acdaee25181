#pragma once
// The bootloader's readiness answer: once a board can take an image, its
// reply to the ready query carries these three bytes at bytes 4, 5 and 6.
// Header-only on purpose: the flasher and the simulated bootloader both
// include it, so the two cannot drift apart.

namespace korvflash {

constexpr int kReadinessOffset = 4;
constexpr unsigned char kReadinessAnswer[3] = {0x52, 0x44, 0x59};   // "RDY"

} // namespace korvflash
