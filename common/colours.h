// The text colours of the PC's palette that the programs' screens use.
#pragma once

namespace common {

constexpr int colourBlack = 0;
constexpr int colourBlue = 1;
constexpr int colourGreen = 2;
constexpr int colourRed = 4;
constexpr int colourLightGrey = 7;
constexpr int colourLightRed = 12;
constexpr int colourYellow = 14;
constexpr int colourWhite = 15;

}  // namespace common
