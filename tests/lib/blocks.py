"""Counts the screen pixels that differ from the rest of their k x k block: 0 when every game
pixel of a k-times picture is a uniform block. Arguments: a work folder (unused), a screenshot
(the 8-bit PPM that `import -depth 8` writes), k."""
import sys

from PIL import Image  # python3-pil

with Image.open(sys.argv[2]) as picture:
    w, h, px = picture.width, picture.height, picture.convert('RGB').tobytes()
k = int(sys.argv[3])
bad = 0
for y in range(0, h - h % k, k):
    for x in range(0, w - w % k, k):
        first = px[(y * w + x) * 3:(y * w + x) * 3 + 3]
        for dy in range(k):
            row = (y + dy) * w
            for dx in range(k):
                if px[(row + x + dx) * 3:(row + x + dx) * 3 + 3] != first:
                    bad += 1
print(bad)
