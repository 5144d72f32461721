// What only tests set in the mission flow: the game's code never includes this.
#pragma once

// Sets the count of play frames, e.g. close to its maximum.
void SetElapsedFramesForTest(int frames);
