// What only tests set in the pulse field: the game's code never includes this.
#pragma once

#include "mission/pulses.h"

// Puts a record straight into slot `index` (0..99); an index outside ends the program. The game
// fills the table only through UpdatePulses.
void PlacePulse(int index, const PulseRecord& record);
