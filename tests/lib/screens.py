"""What the game's screens look like in the 640x480 picture (as browser.scale_to_game gives it),
for the page tests that only need to know where the game is: the same counts as the whole-game test."""
import time

from browser import count

WHITE = 'r > 235 and g > 235 and b > 235'
GREEN = 'g > 200 and r < 60 and b < 60'
TINT = 'g > r + 40 and g > b + 40'
NAME = (0, 0, 130, 30)
HINT = (475, 465, 165, 15)
HUD_PHASE = (365, 5, 270, 25)
TRACK = (112, 461, 500, 8)
CENTRE = (280, 200, 80, 80)
DIGIT = (300, 225, 40, 30)
EASY = (320, 15 + 5)          # the first label of the selection
EXTREME = (320, 96 * 4 + 15 + 5)


def label_box(i):
    return (220, 96 * i + 15, 200, 25)


def is_title(p):
    return count(p, NAME, GREEN) > 30 and count(p, HINT, GREEN) > 20


def is_selection(p):
    return all(count(p, label_box(i), WHITE) > 20 for i in range(4)) and count(p, NAME, GREEN) == 0


def is_countdown(p):
    """The mission's HUD with the countdown's circle and digit at the centre."""
    return (count(p, HUD_PHASE, GREEN) > 30 and count(p, TRACK, WHITE) > 2000 and
            count(p, CENTRE, TINT) > 300 and count(p, DIGIT, WHITE) > 15)


def is_mission(p):
    """The mission's HUD: its green phase text and the white track of its time bar."""
    return count(p, HUD_PHASE, GREEN) > 30 and count(p, TRACK, WHITE) > 2000


# The title stands still by design for 40 passes (1.33 s at 30 a second) after each jump of its
# ring, and longer on a page the machine slows down: a picture that moves is told over more than
# that, never by two pictures one second apart.
MOVES_WITHIN = 2.5


def moves(s, seconds=MOVES_WITHIN, every=0.25):
    """True when the picture changes within `seconds` (shots `every` seconds apart)."""
    first = s.shot()
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(every)
        if s.shot() != first:
            return True
    return False
