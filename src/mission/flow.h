// The mission scene: countdown, the fixed order of a play frame, the music, and the closing fade.
#pragma once

void ResetMission();
void RunMission();
void SetDifficulty(int difficulty);  // stored unchecked; the mission checks it every frame
int GetDifficulty();  // -1 until the selection has set one
void EndMission();  // the judge's word that the mission is over, cleared or caught

int GetCountdown();
int GetElapsedFrames();
bool IsMissionOver();
int GetFadeFrames();
