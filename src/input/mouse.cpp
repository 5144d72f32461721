#include "input/mouse.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
int mouseButtons = 0;
bool clickPending = false;
int cursorX = 0;
int cursorY = 0;
MouseStandIn standIn = nullptr;

// The stand-in's reading while it has one; the player's mouse otherwise.
void Read(int* buttons, int* x, int* y) {
  if (standIn && standIn(buttons, x, y)) return;
  standIn = nullptr;
  *buttons = platform::ReadMouseButtons();
  platform::GetCursorPosition(x, y);
}
}  // namespace

void ResetMouse() {
  mouseButtons = 0;
  clickPending = false;
  cursorX = 0;
  cursorY = 0;
  standIn = nullptr;
}

void UpdateMouse() {
  const int previous = mouseButtons;
  if (standIn) {
    int x = 0, y = 0;
    Read(&mouseButtons, &x, &y);
  } else {
    mouseButtons = platform::ReadMouseButtons();
  }
  // Rewritten on every poll, so a click nobody took lapses instead of reaching a later pass.
  clickPending = previous == 0 && mouseButtons != 0;
}

void UpdateCursor() {
  if (standIn) {
    int buttons = 0;
    Read(&buttons, &cursorX, &cursorY);
  } else {
    platform::GetCursorPosition(&cursorX, &cursorY);
  }
}

void SetMouseStandIn(MouseStandIn s) { standIn = s; }
bool HasMouseStandIn() { return standIn != nullptr; }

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
  return x < cursorX && y < cursorY && cursorX < int64_t{x} + width &&
         cursorY < int64_t{y} + height;
}
