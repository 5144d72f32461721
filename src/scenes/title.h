// The title: name, start hint and the credit sequence paced by a jumping ring, over the title music.
#pragma once

void ResetTitle();
void RunTitleScene();

// Readers for the scene's state.
int GetTitleRingX();
int GetTitleRingY();
int GetTitleRingRadius();
int GetRelocateThreshold();
int GetRingDelay();
int GetCreditIndex();
int GetCaptionX();
int GetCaptionY();
int GetTitlePasses();
// The six credit lines, in the order they are shown.
int GetCreditLineCount();
const char* GetCreditLine(int index);
