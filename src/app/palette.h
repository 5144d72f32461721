// The game's colours, 0xRRGGBB.
#pragma once

#include <cstdint>

constexpr uint32_t kGreen = 0x00FF00;  // the game's own lines and captions
constexpr uint32_t kWhite = 0xFFFFFF;  // values
constexpr uint32_t kRed = 0xFF0000;  // the goal and warnings
constexpr uint32_t kGrey = 0xAAAAAA;  // a hovered label
constexpr uint32_t kDarkGreen = 0x00AA00;
constexpr uint32_t kBlack = 0x000000;
