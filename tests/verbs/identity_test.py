#!/usr/bin/env python3
"""`huemill convert` writes byte for byte what the screens write with the same choices.

Each case runs the program twice in a fresh directory holding one picture: once through the
screens from a key script (open the picture, Fine Tuning, the video-mode key, the set-up screen's
answers, a palette key in the view, Return for the GIF or P for the plane files), once as
`huemill convert` with the same choices; the GIF or the four PCX files must be equal. An
imported photo goes the screens' way as `huemill import` then the B road, and `convert` reads
the photo itself. A PNG asked for beside the GIF must show the GIF's pixels and colours.

usage: identity_test.py PATH/TO/huemill
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))
import crosscheck as xc  # noqa: E402

PHOTO = '/usr/share/backgrounds/mate/nature/LadyBird.jpg'
TUNE = ['120', '80', '100', '90', '24', '0', '12', '36', '7']

# name, input, convert's arguments, and the choices the screens get: Fine Tuning (None: none),
# the menu key, the set-up answers (X: mode, width, height; then factor; '' or None keeps a
# value), the palette key, and the closing key (Return: a GIF, P: the plane files).
CASES = [
    ('vga-standard', 'plasma', ['--mode', '4'], None, '4', None, '', 'Return'),
    ('ega-350-palette-tuned', 'plasma',
     ['--mode', '3', '--factor', '60', '--palette', '7', '--tune', ','.join(TUNE)],
     TUNE, '3', ('', '', '', '60'), '7', 'Return'),
    ('two-hundred-lines-resampled', 'vga16', ['--mode', '1', '--factor', '90'], None, '1',
     ('', '', '', '90'), '5', 'Return'),
    ('two-hundred-lines-planes', 'c128', ['--mode', '2'], None, '2', None, '', 'P'),
    ('laboratory-factor-limit', 'local', ['--mode', 'L', '--factor', '100', '--palette', '9'],
     None, 'L', ('', '', '', '100'), '9', 'Return'),
    ('laboratory-planes', 'plasma', ['--mode', 'l', '--factor', '45'], None, 'L',
     ('', '', '', '45'), '', 'P'),
    ('preset-pair', 'pair', ['--mode', 'E', '--factor', '50', '--palette', '3'], None, 'E',
     ('', '', '', '50'), '3', 'Return'),
    ('preset-pair-planes', 'pair', ['--mode', 'P', '--tune', ',,,,,100,,,20'],
     ['', '', '', '', '', '100', '', '', '20'], 'P', None, '', 'P'),
    ('user-mode-size', 'vga16', ['--mode', 'X', '--size', '1000x700', '--factor', '80',
                                 '--palette', '8'], None, 'X', ('', '1000', '700', '80'), '8',
     'Return'),
    ('user-mode-planes', 'plasma', ['--mode', 'x', '--size', '512x300'], None, 'X',
     ('', '512', '300', ''), '', 'P'),
    ('photo-imported', 'photo', ['--mode', '4', '--palette', '6', '--tune', ','.join(TUNE)], TUNE,
     '4', None, '6', 'Return'),
    ('photo-imported-preset-planes', 'photo', ['--mode', 'V', '--factor', '75'], None, 'V',
     ('', '', '', '75'), '', 'P'),
]

PLANES = ['REDPLANE.PCX', 'GRNPLANE.PCX', 'BLUPLANE.PCX', 'WHTPLANE.PCX']


def put_input(name, corpus, directory, binary):
    """Writes the input into directory; returns (file convert reads, the main menu's keys)."""
    if name == 'photo':
        shutil.copy(PHOTO, os.path.join(directory, 'ladybird.jpg'))
        run([binary, 'import', 'ladybird.jpg'], directory)
        return 'ladybird.jpg', 'B{Enter}'
    names, data, question = corpus[name]
    if isinstance(names, tuple):
        for file_name, content in zip(names, data):
            with open(os.path.join(directory, file_name), 'wb') as f:
                f.write(content)
        return names[0], 'B{Enter}'
    with open(os.path.join(directory, names), 'wb') as f:
        f.write(data)
    return names, 'G{Enter}' + ('Y' if question else '')


def screens_script(opening, tune, key, setup, palette, finish):
    parts = ['x', opening]
    if tune is not None:
        parts.append('F' + ''.join(value + '{Enter}' for value in tune))
    # The set-up screen: the answers given (Return keeps a value), and the file name OUT.
    mode, width, height, factor = setup or ('', '', '', '')
    parts.append(key + 'Y')
    if key == 'X':
        parts.append(''.join(v + '{Enter}' for v in (mode, width, height)))
    parts.append(factor + '{Enter}' + '{Enter}' + 'OUT{Enter}N')
    parts.append('C' + palette + ('{Enter}' if finish == 'Return' else 'P'))
    parts.append('QY')
    return ''.join(parts)


def run(command, directory, stdin=None):
    result = subprocess.run(command, cwd=directory, input=stdin, capture_output=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError('%s exited %d: %s' % (' '.join(command), result.returncode,
                                                 result.stderr.decode(errors='replace')))
    return result


def png_pixels(data):
    """(width, height, pHYs (x, y), palette, pixels) of a 4-bit indexed PNG, without a library."""
    chunks, at = {}, 8
    idat = b''
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b'IDAT':
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height = (int.from_bytes(chunks[b'IHDR'][i:i + 4], 'big') for i in (0, 4))
    if chunks[b'IHDR'][8:10] != bytes([4, 3]):
        raise AssertionError('not a 4-bit indexed PNG')
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 1] if i else 0
            b, c = previous[i], (previous[i - 1] if i else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([(line[x // 2] >> (0 if x & 1 else 4)) & 15 for x in range(width)])
        previous = line
    phys = chunks[b'pHYs']
    aspect = (int.from_bytes(phys[0:4], 'big'), int.from_bytes(phys[4:8], 'big'))
    return width, height, aspect, chunks[b'PLTE'], rows


def check_png(png, gif, screen):
    width, height, aspect, palette, rows = png_pixels(png)
    _, _, _, gif_width, gif_height, pixels = xc.decode_output_gif(gif)
    flat = [v for row in rows for v in row]
    if (width, height) != (gif_width, gif_height) or flat != list(pixels):
        raise AssertionError('the PNG shows other pixels than the GIF')
    if palette != gif[13:61]:
        raise AssertionError('the PNG has other colours than the GIF')
    sw, sh = screen
    if aspect[0] * 4 * sh != aspect[1] * 3 * sw:
        raise AssertionError('pHYs %r is not the pixel shape of a %dx%d screen' % (aspect, sw, sh))


def batch_matches_single(binary, corpus):
    """A picture converted after others in one call comes out as when converted alone: a GIF
    without a colour table does not take the palette of the picture before it."""
    work = tempfile.mkdtemp(prefix='huemill-batch-')
    try:
        for name in ('plasma', 'noglobal'):
            put_input(name, corpus, work, binary)
        for out in ('alone', 'batch'):
            os.mkdir(os.path.join(work, out))
        run([binary, 'convert', 'noglobal.gif', '--mode', '4', '--gif-dir', 'alone'], work)
        run([binary, 'convert', 'plasma.gif', 'noglobal.gif', '--mode', '4', '--gif-dir', 'batch'],
            work)
        with open(os.path.join(work, 'alone', 'noglobal.GIF'), 'rb') as f:
            alone = f.read()
        with open(os.path.join(work, 'batch', 'noglobal.GIF'), 'rb') as f:
            batch = f.read()
        if alone != batch:
            raise AssertionError('noglobal.GIF differs after plasma.gif in the same call')
    finally:
        shutil.rmtree(work)


def main(argv):
    binary = os.path.abspath(argv[1])
    corpus = xc.build_corpus()
    failures = 0
    try:
        batch_matches_single(binary, corpus)
        print('ok   batch-order')
    except (AssertionError, RuntimeError, OSError) as error:
        failures += 1
        print('FAIL batch-order: %s' % error)
    for name, picture, arguments, tune, key, setup, palette, finish in CASES:
        if picture == 'photo' and not os.path.exists(PHOTO):
            print('skip %s: %s is missing (package mate-backgrounds)' % (name, PHOTO))
            continue
        work = tempfile.mkdtemp(prefix='huemill-identity-')
        try:
            screens, verb = os.path.join(work, 'screens'), os.path.join(work, 'verb')
            os.mkdir(screens)
            os.mkdir(verb)
            source, opening = put_input(picture, corpus, screens, binary)
            put_input(picture, corpus, verb, binary)
            script = screens_script(opening, tune, key, setup, palette, finish)
            run([binary, '--display=headless', '--keys=-'], screens, script.encode())
            if finish == 'Return':
                run([binary, 'convert', source, *arguments, '--gif', 'out.gif',
                     '--png', 'out.png'], verb)
                pairs = [('OUT.GIF', 'out.gif')]
            else:
                os.mkdir(os.path.join(verb, 'planes'))
                run([binary, 'convert', source, *arguments, '--pcx', 'planes'], verb)
                pairs = [(p, os.path.join('planes', p)) for p in PLANES]
            for expected, actual in pairs:
                with open(os.path.join(screens, expected), 'rb') as f:
                    want = f.read()
                with open(os.path.join(verb, actual), 'rb') as f:
                    got = f.read()
                if want != got:
                    raise AssertionError('%s differs from the screens\' %s (%d and %d bytes)' %
                                         (actual, expected, len(got), len(want)))
            if finish == 'Return':
                with open(os.path.join(verb, 'out.png'), 'rb') as f:
                    png = f.read()
                with open(os.path.join(verb, 'out.gif'), 'rb') as f:
                    gif = f.read()
                screen = (int.from_bytes(gif[6:8], 'little'), int.from_bytes(gif[8:10], 'little'))
                check_png(png, gif, screen)
            print('ok   %s' % name)
        except (AssertionError, RuntimeError, OSError) as error:
            failures += 1
            print('FAIL %s: %s' % (name, error))
        finally:
            shutil.rmtree(work)
    print('%d passed, %d failed' % (len(CASES) + 1 - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
