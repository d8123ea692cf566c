#!/usr/bin/env python3
"""Lanczos-3 resampling written out plainly, to check the editor's own against.

Reads "width height" and then width * height * 3 channel values (rows top to bottom) from
the file named first; prints the picture resampled to the width and height given next in
the same form. Each output pixel is the weighted sum over all source pixels of
lanczos3(dx * sx) * lanczos3(dy * sy), divided by the sum of those weights.
"""
import math
import sys


def lanczos3(x):
    x = abs(x)
    if x < 1e-12:
        return 1.0
    if x >= 3.0:
        return 0.0
    px = math.pi * x
    return 3.0 * math.sin(px) * math.sin(px / 3.0) / (px * px)


def weights(size_in, size_out, o):
    scale = min(1.0, size_out / size_in)
    centre = (o + 0.5) * size_in / size_out - 0.5
    return [lanczos3((j - centre) * scale) for j in range(size_in)]


def main():
    values = [int(v) for v in open(sys.argv[1]).read().split()]
    width, height, pixels = values[0], values[1], values[2:]
    out_w, out_h = int(sys.argv[2]), int(sys.argv[3])
    result = []
    for y in range(out_h):
        wy = weights(height, out_h, y)
        for x in range(out_w):
            wx = weights(width, out_w, x)
            total = 0.0
            sums = [0.0, 0.0, 0.0]
            for j in range(height):
                for i in range(width):
                    w = wy[j] * wx[i]
                    total += w
                    for c in range(3):
                        sums[c] += w * pixels[(j * width + i) * 3 + c]
            result += [min(255, max(0, math.floor(s / total + 0.5))) for s in sums]
    print(out_w, out_h)
    print(" ".join(str(v) for v in result))


main()
