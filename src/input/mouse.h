// The mouse, polled once a pass: the button mask, a one-shot click and the cursor.
#pragma once

void ResetMouse();  // program start: no button, cursor at (0, 0)
void UpdateMouse();  // polls the buttons; a click is the edge from no button to any button
void UpdateCursor();  // polls the cursor, in drawing-area pixels; called after UpdateMouse

int GetMouseButtons();  // bit 0 left, bit 1 right, bit 2 middle
bool ConsumeClick();  // true for the first caller in the pass of a click, false for everyone else
int GetCursorX();
int GetCursorY();

// A stand-in for the player's mouse (a recorded run played back): while one is set, UpdateMouse
// asks it once for the buttons and the cursor together, and the player's mouse is not read. It
// answers false once it has nothing more to give; from that poll on the player's mouse is read
// again.
using MouseStandIn = bool (*)(int* buttons, int* x, int* y);
void SetMouseStandIn(MouseStandIn standIn);  // nullptr: the player's mouse
bool HasMouseStandIn();

// True only strictly inside: the rectangle's own edges at x, y, x + width and y + height are out.
bool IsCursorInRect(int x, int y, int width, int height);
