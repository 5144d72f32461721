#include "input/mouse.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
int mouseButtons = 0;
bool clickPending = false;
int cursorX = 0;
int cursorY = 0;
MouseStandIn standIn = nullptr;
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
  // The stand-in is asked once a pass, buttons and cursor together; once it is done, the
  // player's mouse answers from this very poll.
  int buttons = 0, x = 0, y = 0;
  if (standIn && standIn(&buttons, &x, &y)) {
    mouseButtons = buttons;
    cursorX = x;
    cursorY = y;
  } else {
    standIn = nullptr;
    mouseButtons = platform::ReadMouseButtons();
  }
  // Rewritten on every poll, so a click nobody took lapses instead of reaching a later pass.
  clickPending = previous == 0 && mouseButtons != 0;
}

void UpdateCursor() {
  // A stand-in's cursor came with its buttons.
  if (!standIn) platform::GetCursorPosition(&cursorX, &cursorY);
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
