#include "scenes/title.h"

// Placeholder until the title scene lands: the operations exist and draw nothing.
void ResetTitle() {}
void RunTitleScene() {}
int GetTitleRingX() { return 0; }
int GetTitleRingY() { return 0; }
int GetTitleRingRadius() { return 0; }
int GetRelocateThreshold() { return 0; }
int GetRingDelay() { return 0; }
int GetCreditIndex() { return 0; }
int GetCaptionX() { return 0; }
int GetCaptionY() { return 0; }
int GetTitlePasses() { return 0; }
int GetCreditLineCount() { return 0; }
const char* GetCreditLine(int) { return ""; }
