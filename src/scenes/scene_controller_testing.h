// What only tests set in the scene controller: the game's code never includes this.
#pragma once

// The current scene as a raw id, unchecked: the dispatch guards the value.
void SetSceneId(int scene);
// Puts the frame counter anywhere, e.g. just before it wraps.
void SetFrameCountForTest(int count);
