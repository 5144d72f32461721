#!/usr/bin/env python3
# needs: python3-xlib
"""Asks an X window to close the way a window manager's close button does.

The window manager sends a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW; the application
decides what to do with it. (xdotool windowclose destroys the window instead, which no real user
can do and which an application sees quite differently.)

Usage: wm_delete.py WINDOW_ID    (decimal or 0x hex; DISPLAY from the environment)
"""
import sys

from Xlib import X, display, error
from Xlib.protocol import event


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    window_id = int(sys.argv[1], 0)
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    try:
        supported = window.get_wm_protocols() or []
    except error.XError as e:
        print(f"wm_delete: window {window_id:#x} is gone: {e}", file=sys.stderr)
        return 1
    if delete not in supported:
        print(f"wm_delete: window {window_id:#x} does not take WM_DELETE_WINDOW", file=sys.stderr)
        return 1
    message = event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
