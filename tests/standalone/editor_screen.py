#!/usr/bin/python3
# What the standalone editor shows, read from a capture of its window (a PPM on standard input):
#   frame          where the editor's main frame lies: "x y scale" in the window's pixels, found
#                  from the lit menu button of the page shown (a teal bar 96 x 31 design pixels at
#                  121, 10 on the home page)
#   bright X Y W H the share (0 to 1) of bright pixels (all channels above 190) in that area of the
#                  frame, given in design pixels with the frame's "x y scale" as three more arguments
import sys
import numpy as np


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] not in (b'\n', b''):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    pixels = np.frombuffer(data[pos + 1:], dtype=np.uint8 if maxval < 256 else '>u2')
    image = pixels[:width * height * 3].reshape(height, width, 3).astype(np.int32)
    return image * 255 // maxval


def runs(mask):
    """The [start, end) runs of true values."""
    padded = np.concatenate(([False], mask, [False]))
    edges = np.flatnonzero(padded[1:] != padded[:-1])
    return list(zip(edges[::2], edges[1::2]))


def frame(image):
    r, g, b = image[..., 0], image[..., 1], image[..., 2]
    teal = (g > r + 30) & (b > r + 30) & (g > 90)
    top = teal[: image.shape[0] // 3]
    # The lit menu button is the first solid teal bar: a run of 60 pixels or more across, the
    # same for 10 rows or more (teal text, such as the home page's preset name, is no bar).
    for y in range(top.shape[0]):
        for s, e in runs(top[y]):
            if not 60 <= e - s <= 400:
                continue
            height = 0
            while y + height < top.shape[0] and top[y + height, s:e].sum() >= (e - s) // 2:
                height += 1
            if height < 10:
                continue
            # Its width: the widest run of its rows (the caption breaks the runs of some).
            x0, x1 = max((run for row in range(y, y + height) for run in runs(top[row])),
                         key=lambda run: run[1] - run[0])
            # The bar's outermost pixels are blended with the wood: one on each side.
            scale = (x1 - x0 + 2) / 96.0
            return x0 - 1 - 121 * scale, y - 1 - 10 * scale, scale
    return None


def main():
    image = read_ppm(sys.stdin.buffer.read())
    if sys.argv[1] == 'frame':
        found = frame(image)
        if found is None:
            sys.exit(1)
        print('%d %d %.4f' % found)
    elif sys.argv[1] == 'bright':
        x, y, w, h, fx, fy, s = (float(v) for v in sys.argv[2:9])
        left, top = int(fx + x * s), int(fy + y * s)
        area = image[top:top + int(h * s), left:left + int(w * s)]
        print('%.3f' % float(((area > 190).all(axis=2)).mean() if area.size else 0.0))


main()
