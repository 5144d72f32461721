// What only tests call in the judge: the game's code never includes this.
#pragma once

// JudgeMission's judgement for a given field position instead of the player's.
void JudgeMissionAt(int elapsedFrames, int px, int py);
