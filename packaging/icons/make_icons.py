#!/usr/bin/env python3
"""Makes the program's icons with the program itself.

A hue wheel (six hues around a white hub) is written as a .BLD/.PLT work-file pair, opened on
the B road and shown in the user-defined mode X at 256 x 256, 48 x 48, 32 x 32 and 16 x 16,
each photographed with {shot}: every icon is a picture HUEMILL separated and dithered at that
size, in its own 16 colours. The large icon shades each hue towards the hub and has a night-sky
background, which the dither turns into texture; the small ones are flat, where a dither would
only be noise.

usage: make_icons.py BINARY [OUTDIR]   (OUTDIR defaults to the folder of this script)
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

SIZES = (256, 48, 32, 16)
HUES = [(63, 0, 0), (63, 63, 0), (0, 63, 0), (0, 63, 63), (0, 0, 63), (63, 0, 63)]


def scene(shaded):
    """The 320 x 200 work picture and its palette of 6-bit levels."""
    palette, pixels = [], bytearray(320 * 200)
    for y in range(200):
        for x in range(320):
            # The work picture is stretched to a square screen, so a circle there is drawn with
            # the same radius in both of these coordinates.
            u = (x + 0.5) / 160 - 1
            v = (y + 0.5) / 100 - 1
            radius = math.hypot(u, v)
            if radius > 0.94:
                colour = (0, 0, int(12 * (1 - v))) if shaded else (0, 0, 0)
            elif radius < 0.22:
                colour = (63, 63, 63)
            else:
                angle = (math.degrees(math.atan2(v, u)) + 120) % 360
                level = 0.55 + 0.45 * (radius - 0.22) / 0.72 if shaded else 1.0
                colour = tuple(round(c * level) for c in HUES[int(angle // 60)])
            if colour not in palette:
                palette.append(colour)
            pixels[y * 320 + x] = palette.index(colour)
    assert len(palette) <= 256
    return pixels, palette


def memory_image(data):
    """A memory-image file: FDh, segment A000h, offset 0, length, then the bytes."""
    return bytes([0xFD, 0x00, 0xA0, 0x00, 0x00]) + len(data).to_bytes(2, 'little') + data


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    binary = os.path.abspath(argv[1])
    outdir = os.path.abspath(argv[2] if len(argv) == 3 else os.path.dirname(__file__))
    with tempfile.TemporaryDirectory() as work:
        for size in SIZES:
            pixels, palette = scene(shaded=size > 48)
            with open(os.path.join(work, 'ICON.BLD'), 'wb') as f:
                f.write(memory_image(bytes(pixels)))
            with open(os.path.join(work, 'ICON.PLT'), 'wb') as f:
                f.write(memory_image(bytes(c for rgb in palette for c in rgb).ljust(768, b'\0')))
            # Start-up, B road, mode X: the prompts take mode 12h, the size, 100 %, the
            # directory as it is and a name; then accept, continue, photograph, leave.
            keys = (f'xB{{Enter}}XY&H12{{Enter}}{size}{{Enter}}{size}{{Enter}}100{{Enter}}'
                    f'{{Enter}}ICON{{Enter}}NC{{shot icon.png}}{{Esc}}QY')
            subprocess.run([binary, '--display=headless', '--keys=-'], input=keys.encode(),
                           cwd=work, check=True)
            shutil.copyfile(os.path.join(work, 'icon.png'),
                            os.path.join(outdir, f'huemill-{size}.png'))
            print(f'huemill-{size}.png')


if __name__ == '__main__':
    main(sys.argv)
