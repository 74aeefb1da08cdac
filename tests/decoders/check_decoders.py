#!/usr/bin/env python3
"""Standard decoders read every GIF and PCX file the program writes with the pixels it showed.

usage: check_decoders.py HUEMILL GIF_DUMP WORKDIR

Makes three input pictures in WORKDIR, runs the program headless with one key script per
picture, and shows the picture in several modes and palettes. Every scenario shows its picture
twice: the first view is photographed with {shot} and saved with Return (GIF), the second is
photographed and saved with P (the four PCX plane files; P erases the screen, so the shot comes
first). Then every file is decoded by giflib (GIF_DUMP), ImageMagick, Pillow and netpbm, and

- a GIF decodes to its W x H image on the mode's logical screen, every pixel in the colour the
  first view showed at the same place;
- each PCX file decodes to W x H pixels of black or white, white exactly where the attribute
  has the plane's bit, and the attribute of every pixel is one the second view's colour can
  show in the standard palette (and, to tell apart attributes that share a colour, the one the
  GIF holds there: both views render the same picture).

Anything a decoder prints on standard error is reported, but fails nothing by itself. Exit
status 1 when any scenario breaks a check.
"""

import contextlib
import os
import subprocess
import sys
import warnings
from dataclasses import dataclass

from PIL import Image


@dataclass(frozen=True)
class Scenario:
    name: str  # folder, GIF name (at most 8 characters)
    menu_key: str  # video-mode menu key
    factor: int  # resizing factor typed on the set-up screen, per cent
    screen: tuple  # the mode's screen size: the GIF's logical screen
    size: tuple  # W x H the factor gives: the picture in every file
    gif_keys: str = ''  # keys in the first view, before its shot and Return
    pcx_keys: str = ''  # keys in the second view, before its shot and P
    user_mode: str = ''  # user mode X: mode number, width and height typed on the set-up screen


@dataclass(frozen=True)
class Picture:
    name: str  # folder and file name
    make: list  # ImageMagick arguments that write it (GIF87a: the program refuses GIF89a)
    answer: str  # the answer to the size warning ('' for 320 x 200, which is not asked about)
    scenarios: list


# W is the scaled width rounded down to a multiple of 8, H the scaled height rounded down.
PICTURES = [
    Picture('plasma', ['-seed', '7', '-size', '320x200', 'plasma:fractal', '-colors', '256'], '', [
        # 200-line mode: palette keys are ignored and the WHT plane stays set everywhere.
        Scenario('m1', '1', 100, (320, 200), (320, 200)),
        Scenario('m3p9', '3', 100, (640, 350), (640, 350), gif_keys='9'),
        # Laboratory: the red level raised twice and the red plane dithered again.
        Scenario('lab', 'L', 70, (640, 350), (448, 245), gif_keys='R++D'),
        # User mode of an odd width: the image is 912 wide on a 913-wide logical screen.
        Scenario('user', 'X', 100, (913, 437), (912, 437), gif_keys='5',
                 user_mode='&H25{Enter}913{Enter}437{Enter}'),
    ]),
    # Smooth ramps between four corner colours.
    Picture('ramp', ['-size', '320x200', 'xc:', '-sparse-color', 'Bilinear',
                     '0,0 red 319,0 lime 0,199 blue 319,199 white', '-colors', '256'], '', [
        Scenario('m2', '2', 100, (640, 200), (640, 200)),
        # VGA: levels go straight to the DAC; palette 1 uses the level 42 (170).
        Scenario('m4p1', '4', 100, (640, 480), (640, 480), gif_keys='1'),
        # Preset card at a small factor: 33 bytes a PCX row, an odd count.
        Scenario('e33', 'E', 33, (800, 600), (264, 198), gif_keys='7'),
    ]),
    Picture('big16', ['-seed', '3', '-size', '640x480', 'plasma:red-blue', '-colors', '16'], 'Y', [
        Scenario('m4', '4', 100, (640, 480), (640, 480)),
        # Only the cyan planes shown ("V"): the files hold what is shown, not what was rendered.
        Scenario('labv', 'L', 50, (640, 350), (320, 175), gif_keys='3CV', pcx_keys='CV'),
        Scenario('m3f33', '3', 33, (640, 350), (208, 115), gif_keys='8'),
    ]),
]

# The plane files in the order written, with the attribute bit each holds.
PLANES = [('REDPLANE.PCX', 4), ('GRNPLANE.PCX', 2), ('BLUPLANE.PCX', 1), ('WHTPLANE.PCX', 8)]

# 6-bit levels 0, 21, 42, 63 as 8-bit values: 4v + v mod 4.
LEVELS = {0, 85, 170, 255}


def standard_colour(attribute):
    """The standard palette (key "2"): a set colour bit shows its component at 255; the
    intensity bit lifts the components that are off to 85."""
    off = 85 if attribute & 8 else 0
    return tuple(255 if attribute & bit else off for bit in (4, 2, 1))


def two_hundred_line_colour(attribute):
    """The adapter's own colours in the 200-line modes, with attribute 8 set to black."""
    if attribute == 8:
        return (0, 0, 0)
    if attribute > 8:
        return standard_colour(attribute)
    if attribute == 6:
        return (170, 85, 0)
    return tuple(170 if attribute & bit else 0 for bit in (4, 2, 1))


def attributes_by_colour(colour_of):
    """colour -> the set of attributes that show it."""
    table = {}
    for attribute in range(16):
        table.setdefault(colour_of(attribute), set()).add(attribute)
    return table


STANDARD_ATTRIBUTES = attributes_by_colour(standard_colour)
TWO_HUNDRED_LINE_ATTRIBUTES = attributes_by_colour(two_hundred_line_colour)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_pnm(path):
    """(width, height, pixels as bytes, 1 or 3 bytes a pixel) of a binary PBM, PGM or PPM; grey
    and bit levels are scaled to 0-255."""
    with open(path, 'rb') as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < (3 if data[:2] == b'P4' else 4):
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b'#':
            position = data.index(b'\n', position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    position += 1  # the single whitespace byte before the raster
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    raster = data[position:]
    if magic == b'P4':
        row_bytes = (width + 7) // 8
        pixels = bytearray()
        for y in range(height):
            row = raster[y * row_bytes:(y + 1) * row_bytes]
            pixels += bytes(0 if row[x >> 3] & (0x80 >> (x & 7)) else 255 for x in range(width))
        return width, height, bytes(pixels), 1
    maxval = int(fields[3])
    check(maxval < 256, f'{path}: 16-bit samples are not expected')
    depth = {b'P5': 1, b'P6': 3}[magic]
    raster = raster[:width * height * depth]
    check(len(raster) == width * height * depth, f'{path}: the raster is short')
    if maxval != 255:
        raster = bytes(value * 255 // maxval for value in raster)
    return width, height, raster, depth


def run(arguments, stdout=None, quiet=False):
    """Runs a decoder; returns its standard output; a failing exit status fails the check. What it
    prints on standard error is reported unless `quiet`."""
    result = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if not quiet:
        report_warnings(os.path.basename(arguments[0]), arguments[1], result.stderr.decode())
    check(result.returncode == 0, f'{os.path.basename(arguments[0])} exited with '
          f'{result.returncode} on {os.path.basename(arguments[1])}: {result.stderr.decode()}')
    if stdout:
        with open(stdout, 'wb') as f:
            f.write(result.stdout)
    return result.stdout.decode(errors='replace')


WARNINGS = []


def report_warnings(decoder, path, text):
    for line in text.splitlines():
        if line.strip():
            WARNINGS.append(f'{decoder} on {os.path.basename(path)}: {line.strip()}')


@contextlib.contextmanager
def read_with_pillow(path):
    """Opens a file with Pillow for the body of the `with`; its warnings are reported and its
    errors fail the check."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter('always')
        try:
            with Image.open(path) as image:
                yield image
        except (OSError, ValueError, SyntaxError) as error:
            raise Failure(f'Pillow cannot read {os.path.basename(path)}: {error}') from None
    for warning in caught:
        report_warnings('Pillow', path, str(warning.message))


def first_differences(expected, actual, width, depth, limit=5):
    lines = []
    for i in range(0, min(len(expected), len(actual)), depth):
        if expected[i:i + depth] != actual[i:i + depth]:
            pixel = i // depth
            lines.append(f'  ({pixel % width}, {pixel // width}): expected '
                         f'{tuple(expected[i:i + depth])}, decoded {tuple(actual[i:i + depth])}')
            if len(lines) == limit:
                break
    return '\n'.join(lines)


def compare_with_shot(decoder, path, shot, decoded, scenario):
    """Every pixel of a decoded GIF in the colour the view showed."""
    if decoded == shot:
        return
    raise Failure(f'{decoder} decodes {os.path.basename(path)} with other colours than the '
                  'view showed:\n' + first_differences(shot, decoded, scenario.size[0], 3))


def check_gif(scenario, folder, gif_dump):
    """Decodes the GIF with the four decoders; returns giflib's attribute (index) per pixel."""
    path = os.path.join(folder, scenario.name.upper() + '.GIF')
    check(os.path.isfile(path), f'no file {path}')
    width, height = scenario.size
    shot_image = Image.open(os.path.join(folder, 'gif-view.png')).convert('RGB')
    check(shot_image.size == scenario.screen,
          f'the shot is {shot_image.size}, the screen {scenario.screen}')
    shot = shot_image.crop((0, 0, width, height)).tobytes()
    check(set(shot) <= LEVELS, f'the shot has colour values outside {sorted(LEVELS)}: '
          f'{sorted(set(shot) - LEVELS)}')

    # giflib
    line = run([gif_dump, path, path + '.giflib.ppm', path + '.giflib.pgm']).split()
    screen, image = (int(line[1]), int(line[2])), [int(v) for v in line[4:8]]
    check(screen == scenario.screen, f'giflib: logical screen {screen}, expected {scenario.screen}')
    check(image == [0, 0, width, height], f'giflib: image {image}, expected 0 0 {width} {height}')
    check(line[9] == '16' and line[11] == '1', f'giflib: expected 16 colours and one image: {line}')
    compare_with_shot('giflib', path, shot, read_pnm(path + '.giflib.ppm')[2], scenario)
    indices = read_pnm(path + '.giflib.pgm')[2]

    # ImageMagick: the page is the logical screen.
    geometry = run(['convert', path, '-print', '%W %H %w %h %X %Y\n', 'ppm:' + path + '.im.ppm'])
    expected = f'{scenario.screen[0]} {scenario.screen[1]} {width} {height} +0 +0'
    check(geometry.strip() == expected, f'ImageMagick: page and image {geometry.strip()!r}, '
          f'expected {expected!r}')
    w, h, pixels, _ = read_pnm(path + '.im.ppm')
    check((w, h) == scenario.size, f'ImageMagick: {w} x {h}, expected {width} x {height}')
    compare_with_shot('ImageMagick', path, shot, pixels, scenario)

    # netpbm
    run(['giftopnm', path], stdout=path + '.netpbm.pnm')
    w, h, pixels, depth = read_pnm(path + '.netpbm.pnm')
    check((w, h) == scenario.size, f'netpbm: {w} x {h}, expected {width} x {height}')
    if depth == 1:  # an all-grey picture comes as PGM or PBM
        pixels = bytes(v for v in pixels for _ in range(3))
    compare_with_shot('netpbm', path, shot, pixels, scenario)

    # Pillow: the frame is the logical screen, the image its tile.
    with read_with_pillow(path) as gif:
        check(gif.size == scenario.screen, f'Pillow: screen {gif.size}, expected {scenario.screen}')
        check(gif.tile[0][1] == (0, 0, width, height), f'Pillow: image {gif.tile[0][1]}')
        pixels = gif.convert('RGB').crop((0, 0, width, height)).tobytes()
    compare_with_shot('Pillow', path, shot, pixels, scenario)

    return indices


def imagemagick_inverts_one_bit_pcx(work):
    """Whether ImageMagick reads a one-bit PCX with black and white swapped. Some versions do so
    for every such file, whoever wrote it; this asks it to read one written by netpbm's ppmtopcx,
    white on the left half and black on the right, and fails when it reads neither that nor its
    inverse."""
    ppm, pcx = os.path.join(work, 'control.ppm'), os.path.join(work, 'control.pcx')
    white_left = (b'\xff' * 8 + b'\0' * 8) * 2
    with open(ppm, 'wb') as f:
        f.write(b'P6\n16 2\n255\n' + bytes(v for v in white_left for _ in range(3)))
    run(['ppmtopcx', ppm], stdout=pcx, quiet=True)
    run(['convert', pcx, 'pgm:' + pcx + '.pgm'])
    pixels = read_pnm(pcx + '.pgm')[2]
    if pixels == white_left:
        return False
    check(pixels == bytes(255 - v for v in white_left),
          f'ImageMagick reads a one-bit PCX of netpbm as {list(pixels)}')
    WARNINGS.append('ImageMagick reads every one-bit PCX with black and white swapped (netpbm\'s '
                    'own too): its plane files are compared inverted')
    return True


IMAGEMAGICK_INVERTS = False


def decode_pcx(decoder, path):
    """(width, height, one byte a pixel, 0 or 255) as a decoder reads a plane file."""
    if decoder == 'Pillow':
        with read_with_pillow(path) as pcx:
            check(pcx.mode == '1', f'Pillow: {os.path.basename(path)} opens in mode {pcx.mode}')
            grey = pcx.convert('L')
        return grey.size + (grey.tobytes(),)
    if decoder == 'ImageMagick':
        run(['convert', path, 'pgm:' + path + '.im.pgm'])
        w, h, pixels, _ = read_pnm(path + '.im.pgm')
        return w, h, bytes(255 - v for v in pixels) if IMAGEMAGICK_INVERTS else pixels
    run(['pcxtoppm', path], stdout=path + '.netpbm.ppm')
    w, h, pixels, depth = read_pnm(path + '.netpbm.ppm')
    check(depth == 3, 'pcxtoppm writes PPM')
    check(all(pixels[i] == pixels[i + 1] == pixels[i + 2] for i in range(0, len(pixels), 3)),
          f'netpbm: {os.path.basename(path)} decodes to colours other than black and white')
    return w, h, pixels[::3]


def check_plane_files(scenario, folder, gif_attributes):
    width, height = scenario.size
    shot_image = Image.open(os.path.join(folder, 'pcx-view.png')).convert('RGB')
    shot = shot_image.crop((0, 0, width, height)).tobytes()
    shows = TWO_HUNDRED_LINE_ATTRIBUTES if scenario.menu_key in '12' else STANDARD_ATTRIBUTES

    # The second view showed the GIF's picture: each pixel's colour can show its attribute.
    for pixel, attribute in enumerate(gif_attributes):
        colour = tuple(shot[3 * pixel:3 * pixel + 3])
        check(attribute in shows.get(colour, ()),
              f'pixel ({pixel % width}, {pixel // width}): the second view shows {colour}, '
              f'which attribute {attribute} of the GIF does not show in the standard palette')
    if scenario.menu_key in '12':
        check(min(gif_attributes) >= 8, 'the WHT plane of a 200-line mode is not set everywhere')

    for name, bit in PLANES:
        path = os.path.join(folder, name)
        check(os.path.isfile(path), f'no file {path}')
        expected = bytes(255 if a & bit else 0 for a in gif_attributes)
        for decoder in ('Pillow', 'ImageMagick', 'netpbm'):
            w, h, pixels = decode_pcx(decoder, path)
            check((w, h) == scenario.size,
                  f'{decoder}: {name} is {w} x {h}, expected {width} x {height}')
            check(set(pixels) <= {0, 255},
                  f'{decoder}: {name} has grey levels {sorted(set(pixels))}')
            if pixels != expected:
                raise Failure(f'{decoder} reads {name} with other bits than the view showed '
                              f'(255 = bit {bit} set):\n'
                              + first_differences(expected, pixels, width, 1))


def scenario_keys(scenario):
    setup = (scenario.menu_key + 'Y' + scenario.user_mode + f'{scenario.factor}{{Enter}}'
             f'{scenario.name}/{{Enter}}{scenario.name.upper()}{{Enter}}NC')
    first = setup + scenario.gif_keys + f'{{shot {scenario.name}/gif-view.png}}{{Enter}}'
    second = (scenario.menu_key + 'NC' + scenario.pcx_keys +
              f'{{shot {scenario.name}/pcx-view.png}}P')
    return first + second


def show_picture(picture, work, huemill):
    """Makes the picture and runs the program through its scenarios; returns its folder."""
    folder = os.path.join(work, picture.name)
    os.makedirs(folder)
    subprocess.run(['convert', *picture.make, 'GIF87:' + picture.name + '.gif'], cwd=folder,
                   check=True)
    for scenario in picture.scenarios:
        os.makedirs(os.path.join(folder, scenario.name))
    keys = 'xG{Enter}' + picture.answer + ''.join(map(scenario_keys, picture.scenarios)) + 'QY'
    with open(os.path.join(folder, 'keys.txt'), 'w') as f:
        f.write(keys)
    result = subprocess.run([huemill, '--display=headless', '--keys=keys.txt'], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 0,
          f'the program exited with {result.returncode}: {result.stderr.decode()}')
    return folder


def check_scenario(scenario, folder, gif_dump):
    folder = os.path.join(folder, scenario.name)
    attributes = check_gif(scenario, folder, gif_dump)
    check_plane_files(scenario, folder, attributes)


def main():
    global IMAGEMAGICK_INVERTS
    huemill, gif_dump, work = (os.path.abspath(a) for a in sys.argv[1:4])
    failed = 0
    try:
        IMAGEMAGICK_INVERTS = imagemagick_inverts_one_bit_pcx(work)
    except Failure as failure:
        print(f'FAIL: {failure}')
        return 1
    for picture in PICTURES:
        try:
            folder = show_picture(picture, work, huemill)
        except Failure as failure:
            print(f'FAIL: {picture.name}: {failure}')
            failed += 1
            continue
        for scenario in picture.scenarios:
            try:
                check_scenario(scenario, folder, gif_dump)
                print(f'ok: {picture.name}/{scenario.name} ({scenario.size[0]} x '
                      f'{scenario.size[1]} on {scenario.screen[0]} x {scenario.screen[1]})')
            except Failure as failure:
                print(f'FAIL: {picture.name}/{scenario.name}: {failure}')
                failed += 1
    for warning in WARNINGS:
        print('WARNING: ' + warning)
    print(f'{failed} scenario(s) failed' if failed else 'PASS: every file read as shown')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
