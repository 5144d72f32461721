"""Counts the screen pixels that differ from the rest of their k x k block: 0 when every game
pixel of a k-times picture is a uniform block. Arguments: a work folder (unused), an 8-bit P6
screenshot, k."""
import sys

def read_ppm(path):  # the 8-bit P6 that `import -depth 8` writes, with no comments
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h * 3]

w, h, px = read_ppm(sys.argv[2])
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
