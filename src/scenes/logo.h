// The studio logo, fading in and out over four seconds on black once per run.
#pragma once

void ResetLogoScene();  // nothing to reset: the logo's clock is the frame counter
void RunLogoScene();
