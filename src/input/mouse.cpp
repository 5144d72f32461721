#include "input/mouse.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
int mouseButtons = 0;
bool clickPending = false;
int cursorX = 0;
int cursorY = 0;
}  // namespace

void ResetMouse() {
  mouseButtons = 0;
  clickPending = false;
  cursorX = 0;
  cursorY = 0;
}

void UpdateMouse() {
  const int previous = mouseButtons;
  mouseButtons = platform::ReadMouseButtons();
  // Rewritten on every poll, so a click nobody took lapses instead of reaching a later pass.
  clickPending = previous == 0 && mouseButtons != 0;
}

void UpdateCursor() { platform::GetCursorPosition(&cursorX, &cursorY); }

int GetMouseButtons() { return mouseButtons; }

bool ConsumeClick() {
  const bool was = clickPending;
  clickPending = false;
  return was;
}

int GetCursorX() { return cursorX; }
int GetCursorY() { return cursorY; }

bool IsCursorInRect(int x, int y, int width, int height) {
  // Widened so that a far-off rectangle cannot overflow into a hit.
  return x < cursorX && y < cursorY && cursorX < int64_t{x} + width && cursorY < int64_t{y} + height;
}
