#!/usr/bin/env python3
"""Runs the program headless over a generated corpus and compares its files byte for byte with
the reference model in tools/reference/huemill_ref.py.

usage: crosscheck.py PATH/TO/huemill [CASE-NAME-SUBSTRING ...]

Every case gets a fresh temporary directory holding just its input; the program runs there with
a key script; then "temp.bld", every GIF and every PCX plane file it wrote are compared with the
reference's bytes, and the input must be as it was given. A mismatch prints the case, the file, the first differing offset with a few
bytes of context, and a decoded explanation (first differing pixel or PCX row). Exit status 1
when any case disagrees.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'reference'))

import huemill_ref as ref  # noqa: E402

# ---------------------------------------------------------------------------------------------
# Corpus: a small GIF87a encoder and deterministic pictures
# ---------------------------------------------------------------------------------------------


class Lcg:
    """Deterministic noise, independent of Python's random module across versions."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 16) % n


def lzw_codes(pixels, min_code_size, clear_every=None, end_code=True, first_clear=True,
              defer_clear=False):
    """Plain GIF LZW: returns (code, width) pairs. The width grows when an assigned code reaches
    2^width; a full table (4095 assigned) is followed by a clear code, or with defer_clear the
    codes go on at 12 bits without new entries."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = []

    def reset():
        return {}, clear + 2, min_code_size + 1

    table, nxt, width = reset()
    if first_clear:
        out.append((clear, width))
    since_clear = 0
    prefix = pixels[0]
    for c in pixels[1:]:
        key = (prefix, c)
        if key in table:
            prefix = table[key]
            continue
        out.append((prefix, width))
        since_clear += 1
        prefix = c
        if nxt == 4096:
            continue  # deferred clear: the table stays full
        table[key] = nxt
        if nxt == (1 << width) and width < 12:
            width += 1
        nxt += 1
        if (nxt == 4096 and not defer_clear) or (clear_every and since_clear >= clear_every):
            out.append((clear, width))
            table, nxt, width = reset()
            since_clear = 0
    out.append((prefix, width))
    if end_code:
        end_width = width + 1 if nxt == (1 << width) and width < 12 else width
        out.append((end, end_width))
    return out


def pack_codes(codes, block_size=255):
    acc, bits, data = 0, 0, bytearray()
    for code, width in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc & 0xFF)
    out = bytearray()
    for i in range(0, len(data), block_size):
        chunk = data[i:i + block_size]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def colour_table(colours, bits):
    table = bytearray()
    for i in range(1 << bits):
        r, g, b = colours[i] if i < len(colours) else (0, 0, 0)
        table += bytes([r, g, b])
    return bytes(table)


def interlace_order(rows):
    order = []
    for first, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        order += list(range(first, rows, step))
    return order


def make_gif(screen_w, screen_h, bits, colours, pixels, image=None, interlaced=False,
             global_table=True, local=None, lead=b'', extension=b'', clear_every=None,
             end_code=True, block_size=255, first_clear=True, defer_clear=False,
             code_size_byte=None, extra=()):
    """pixels: rows of palette indices of the image (image = (left, top, w, h), default the
    whole screen). local = (bits, colours) puts a local colour table on the image; extra
    pixels follow the image's own in the stream; code_size_byte overrides the code size."""
    left, top, w, h = image or (0, 0, screen_w, screen_h)
    flags = (0x80 if global_table else 0) | ((bits - 1) << 4) | (bits - 1)
    data = bytearray(lead)
    data += b'GIF87a' + screen_w.to_bytes(2, 'little') + screen_h.to_bytes(2, 'little')
    data += bytes([flags, 0, 0])
    if global_table:
        data += colour_table(colours, bits)
    data += extension
    image_flags = (0x40 if interlaced else 0)
    code_bits = bits
    if local:
        image_flags |= 0x80 | (local[0] - 1)
        code_bits = max(bits, local[0])
    data += b',' + b''.join(v.to_bytes(2, 'little') for v in (left, top, w, h))
    data.append(image_flags)
    if local:
        data += colour_table(local[1], local[0])
    min_code_size = max(2, code_bits)
    data.append(min_code_size if code_size_byte is None else code_size_byte)
    rows = interlace_order(h) if interlaced else range(h)
    flat = [v for y in rows for v in pixels[y]] + list(extra)
    data += pack_codes(lzw_codes(flat, min_code_size, clear_every, end_code, first_clear,
                                 defer_clear), block_size)
    data += b';'
    return bytes(data)


def ramp_palette(n, phase=0):
    """n colours along a smooth path through the colour cube (bytes 0-255)."""
    cols = []
    for i in range(n):
        t = i / max(n - 1, 1)
        r = int(255 * min(1.0, 2 * t))
        g = int(255 * (1 - abs(2 * t - 1)))
        b = int(255 * max(0.0, 1 - 2 * t)) if phase == 0 else int(255 * t * t)
        cols.append((r, g, b))
    return cols


def scene(w, h, n, seed, noise=3, flat=False):
    """Gradient sky, a few discs and bars, a little noise; palette indices below n."""
    rnd = Lcg(seed)
    discs = [(rnd.next(w), rnd.next(h), 8 + rnd.next(max(w, h) // 4), rnd.next(n))
             for _ in range(4)]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = ((x * n) // (2 * w) + (y * n) // (2 * h)) % n
            if flat:
                v = ((x // 64) * 5 + (y // 48) * 3) % n
            for cx, cy, rad, c in discs:
                if (x - cx) ** 2 + (y - cy) ** 2 < rad * rad:
                    v = c
            if (x // 16 + y // 16) % 7 == 0 and not flat:
                v = (v + n // 3) % n
            if noise and not flat and rnd.next(100) < noise:
                v = rnd.next(n)
            row.append(v)
        rows.append(row)
    return rows


def build_corpus():
    """name -> (file name, bytes, asks a size question); a dict of inputs."""
    corpus = {}
    pal256 = ramp_palette(256)
    corpus['plasma'] = ('plasma.gif', make_gif(320, 200, 8, pal256, scene(320, 200, 256, 1)),
                        False)
    pal16 = [(170 * (i >> 2 & 1) + 85 * (i >> 3), 170 * (i >> 1 & 1) + 85 * (i >> 3),
              170 * (i & 1) + 85 * (i >> 3)) for i in range(16)]
    comment = b'\x21\xfe\x0bhello there\x00'  # a comment extension, skipped before the image
    corpus['sixteen'] = ('Sixteen.GIF', make_gif(320, 200, 4, pal16, scene(320, 200, 16, 2),
                                                 interlaced=True, extension=comment), False)
    corpus['vga16'] = ('vga16.gif', make_gif(640, 480, 4, pal16, scene(640, 480, 16, 3),
                                             interlaced=True), True)
    pal4 = [(0, 0, 0), (200, 40, 40), (40, 200, 90), (250, 250, 250)]
    corpus['quarter'] = ('quarter.gif', make_gif(160, 100, 2, pal4, scene(160, 100, 4, 4)), True)
    corpus['big'] = ('big.gif', make_gif(1024, 768, 8, ramp_palette(256, 1),
                                         scene(1024, 768, 256, 5, flat=True)), True)
    corpus['mono'] = ('mono.gif', make_gif(320, 240, 1, [(0, 0, 0), (255, 255, 255)],
                                           scene(320, 240, 2, 6)), True)
    corpus['c128'] = ('c128.gif', make_gif(640, 400, 7, ramp_palette(128, 1),
                                           scene(640, 400, 128, 7), interlaced=True), True)
    # 128 bytes of lead-in without a "G", then a 100 x 50 image at (10, 20) of a 320 x 200 screen
    lead = bytes((i * 7 + 1) % 70 for i in range(128))
    corpus['partial'] = ('partial.gif', make_gif(320, 200, 4, pal16, scene(100, 50, 16, 8),
                                                 image=(10, 20, 100, 50), lead=lead), False)
    # global table of 64 colours, then a local table of 32 that overrides entries 0-31
    corpus['local'] = ('local.gif', make_gif(320, 200, 6, ramp_palette(64), scene(320, 200, 32, 9),
                                             local=(5, ramp_palette(32, 1)[::-1])), False)
    corpus['offset'] = ('offset.gif', make_gif(640, 480, 4, pal16, scene(320, 240, 16, 10),
                                               image=(0, 0, 320, 240)), True)
    # clear codes every 300 codes, 100-byte sub-blocks, and no end code before the terminator
    corpus['clears'] = ('clears.gif', make_gif(320, 200, 3, pal16[:8], scene(320, 200, 8, 11),
                                               clear_every=300, end_code=False, block_size=100),
                        False)
    # decoder corner cases, all on a 320 x 200 screen
    corpus['noclear'] = ('noclear.gif', make_gif(320, 200, 4, pal16, scene(320, 200, 16, 14),
                                                 first_clear=False), False)
    corpus['deferred'] = ('deferred.gif', make_gif(320, 200, 8, pal256,
                                                   scene(320, 200, 256, 15, noise=30),
                                                   defer_clear=True), False)
    # a 320 x 100 image whose stream carries two more rows of colour 15
    corpus['excess'] = ('excess.gif', make_gif(320, 200, 4, pal16, scene(320, 100, 15, 16),
                                               image=(0, 0, 320, 100), extra=[15] * 640), False)
    corpus['overhang'] = ('overhang.gif', make_gif(320, 200, 4, pal16, scene(100, 50, 16, 17),
                                                   image=(280, 170, 100, 50)), False)
    corpus['codesize9'] = ('codesize9.gif', make_gif(320, 200, 4, pal16, scene(320, 200, 16, 18),
                                                     code_size_byte=9), False)
    # all noise in 130-byte sub-blocks: relative offset 61439 = 469 x 131 of the data, the last
    # byte of the decoder's first 61440-byte read, is a sub-block length byte
    corpus['fill'] = ('fill.gif', make_gif(320, 200, 8, pal256, scene(320, 200, 256, 24, noise=100),
                                           block_size=130), False)
    # 398 rows: (i / 398) x 199 is whole for even i, and lands just below it in double
    # precision for some (i = 30 gives 14.999...); which row such a source row lands on is
    # left to the implementation's floating point
    corpus['h398'] = ('h398.gif', make_gif(320, 398, 4, pal16, scene(320, 398, 16, 19)), True)
    # a comma inside a comment extension is taken as the image separator; the bytes after it
    # read as a 16 x 16 image at (0, 0) with code size 9, which decodes nothing
    fake = b',' + bytes([0, 0, 0, 0, 16, 0, 16, 0, 0, 9])
    comment = b'\x21\xfe' + bytes([len(fake)]) + fake + b'\x00'
    corpus['comma'] = ('comma.gif', make_gif(320, 200, 4, pal16, scene(320, 200, 16, 20),
                                             extension=comment), False)
    # no global colour table: the previous picture's palette stays
    corpus['noglobal'] = ('noglobal.gif', make_gif(320, 200, 8, [], scene(320, 200, 256, 21),
                                                   global_table=False), False)
    corpus['gif89a'] = ('gif89a.gif', make_gif(320, 200, 4, pal16, scene(320, 200, 16, 22))
                        .replace(b'GIF87a', b'GIF89a'), False)
    corpus['noimage'] = ('noimage.gif', b'GIF87a\x40\x01\xc8\x00\x80\x00\x00' + bytes(6) + b';',
                         False)
    # a work-file pair: any segment and offset in the headers
    rnd = Lcg(12)
    plt = bytes(rnd.next(64) for _ in range(768))
    bld = bytes(v for row in scene(320, 200, 256, 13) for v in row)
    corpus['pair'] = (('PIC.BLD', 'PIC.PLT'),
                      (ref.memory_image(bld, 0x1234, 0x0010), ref.memory_image(plt, 0x5678, 0)),
                      False)
    # Eight pure colours (levels 0 and 63), noise in the first 31930 pixels and colour 0
    # after them. Every plane intensity is 0 or 252, so the dither copies the picture exactly,
    # and at 800 x 600 its GIF holds 65017 bytes of LZW data: the last data sub-block (255
    # blocks in, 247 bytes long) straddles the first 65264-byte buffer flush.
    rnd = Lcg(23)
    flush = bytes([rnd.next(8) for _ in range(31930)] + [0] * (64000 - 31930))
    eight = bytes(v for i in range(8) for v in (63 * (i >> 2 & 1), 63 * (i >> 1 & 1), 63 * (i & 1)))
    corpus['flush'] = (('FLUSH.BLD', 'FLUSH.PLT'),
                       (ref.memory_image(flush), ref.memory_image(eight)), False)
    # a palette file of 16 entries: entries 16-255 keep their start-up zeros
    corpus['pair16'] = (('SHORT.BLD', 'SHORT.PLT'),
                        (ref.memory_image(bld, 0xA000, 0), ref.memory_image(plt[:48], 0xA000, 0)),
                        False)
    return corpus


# ---------------------------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------------------------


def V(menu_key, factor=None, name=None, path='', keys='', finish='Enter', user=None,
      accept=False, passes=None):
    """A view: menu key, set-up, view keys, closing key ('Enter', 'P', 'Esc', or 'Abort' at the
    continue question). The set-up is accepted at once (accept=True), or takes one pass of
    prompts (factor, path, name, and user = (mode, width, height)), or the given passes: lists
    of (field, text), all but the last ending in an entry the screen refuses."""
    changes = passes
    if not accept and passes is None:
        changes = {'factor': '' if factor is None else str(factor), 'path': path,
                   'name': name or ''}
        if user:
            changes.update({'mode': user[0], 'width': str(user[1]), 'height': str(user[2])})
    return ('view', menu_key, changes, list(keys), finish)


def F(*entries):
    """Fine Tuning: the nine texts typed, each followed by Return."""
    return ('fine', list(entries))


def K(keys):
    """Keys typed as they stand; the reference takes them to change no file."""
    return ('keys', keys)


def N(input_name):
    """The menu's New Picture, then the main menu's G or B and the chooser's pick."""
    return ('new', input_name)


SP = ' '

CASES = [
    # name, input (or inputs: the first is picked at start), adapter, actions[, files present
    # before the run]
    # Inputs and the decoder; every case also compares temp.bld.
    ('input-interlaced-320-pcx', 'sixteen', 'vga', [V('3', 20, 'S3', keys='1', finish='P')]),
    ('input-interlaced-640x480', 'vga16', 'vga', [V('4', 25, 'G4', keys='7')]),
    ('input-interlaced-shrink-pcx', 'c128', 'vga', [V('P', 12, 'CP', keys='8', finish='P')]),
    ('input-ega-interlaced-shrink-pcx', 'c128', 'ega', [V('1', 40, 'EC', finish='P')]),
    # The offered name beside a picture named in capitals: the result must not replace it.
    ('default-name-beside-input', 'sixteen', 'vga', [V('3', accept=True)]),
    ('input-first-code-not-clear', 'noclear', 'vga', []),
    ('input-deferred-clear', 'deferred', 'vga', []),
    ('input-excess-pixels', 'excess', 'vga', []),
    ('input-image-over-screen-edge', 'overhang', 'vga', []),
    ('input-code-size-9', 'codesize9', 'vga', []),
    ('input-read-buffer-boundary', 'fill', 'vga', []),
    ('input-resample-map-rounding', 'h398', 'vga', []),
    ('input-comma-in-extension', 'comma', 'vga', []),
    ('input-no-global-table-keeps-palette', ['plasma', 'noglobal'], 'vga',
     [N('noglobal'), V('3', 20, 'NG')]),
    # A wrong version: the message, a key, Esc from the chooser, then the main menu's Q.
    ('input-gif89a-refused', 'gif89a', 'vga', [K('x{Esc}')]),
    # No image separator: the message, a key, and the program ends.
    ('input-no-image-ends-program', 'noimage', 'vga', [K('x')]),
    ('input-short-plt', 'pair16', 'vga', [V('3', 10, 'S16')]),
    ('input-ega-plasma-mode3', 'plasma', 'ega', [V('3', 25, 'EG')]),
    ('input-ega-quarter-lab', 'quarter', 'ega', [V('L', 25, 'EL', keys='R+D')]),
    # Modes, sizes and palettes.
    ('defaults-mode1-then-mode2-pcx', 'plasma', 'vga',
     [V('1', accept=True), V('2', 25, 'M2', 'o2/', '5', 'P')]),
    ('mode3-palettes', 'plasma', 'vga', [V('3', 50, 'P3', keys='52819')]),
    ('mode3-factor-33', 'mono', 'vga', [V('3', 33, 'M33', keys='8')]),
    ('mode4-pal9-then-pcx', 'plasma', 'vga',
     [V('4', 30, 'P4', keys='93'), V('4', 20, 'P4B', 'o2/', '7', 'P')]),
    ('quarter-mode2-mode1', 'quarter', 'vga',
     [V('2', 40, 'Q2', keys='5'), V('1', 50, 'Q1', 'o2/', finish='P')]),
    ('mode1-mode2-digits-ignored', 'clears', 'vga',
     [V('1', 60, 'D1', keys='5'), V('2', 30, 'D2', keys='9')]),
    ('preset-A-big-input', 'big', 'vga', [V('A', 10, 'BA')]),
    ('preset-E', 'mono', 'vga', [V('E', 10, 'ME', keys='2')]),
    ('preset-P-pcx', 'local', 'vga', [V('P', 12, 'PP', keys='8', finish='P')]),
    ('preset-T-partial-input', 'partial', 'vga', [V('T', 15, 'PT')]),
    ('preset-V-local-table-input', 'local', 'vga', [V('V', 15, 'LV', keys='6')]),
    ('preset-5-offset-input', 'offset', 'vga', [V('5', 20, 'O5')]),
    ('preset-6-clears-input', 'clears', 'vga', [V('6', 20, 'C6', keys='1')]),
    ('preset-7-8-pair', 'pair', 'vga',
     [V('7', 20, 'B7', keys='4'), V('8', 20, 'B8', 'o2/', finish='P')]),
    ('user-wrap-2048', 'plasma', 'vga', [V('X', 13, 'UW', user=('&H62', 2048, 2048))]),
    ('user-wrap-2048-pcx', 'local', 'vga',
     [V('X', 13, 'UW', user=('98', 2048, 2048), finish='P')]),
    ('user-720x400-pcx', 'plasma', 'vga', [V('X', 40, 'U7', user=('&H2E', 720, 400), finish='P')]),
    ('gif-last-block-across-buffer-flush', 'flush', 'vga', [V('E', 100, 'FL')]),
    ('big-output-E-100', 'plasma', 'vga', [V('E', 100, 'BIG', keys='7')]),
    # All levels 0 give a picture of attribute 0 alone; 160 x 178 pixels of one value end with
    # nextCode = widthLimit = 256 and a widened end code that needs a byte of its own.
    ('gif-end-code-widened', 'plasma', 'vga',
     [F('0', '0', '0', '0', '', '', '', '', ''), V('X', 100, 'Z1', user=('&H25', 160, 178))]),
    ('user-mode-inherits-size', 'mono', 'vga',
     [V('A', 5, 'IA', finish='Esc'), V('X', accept=True), V('6', 5, 'I6', finish='Esc'),
      V('3', 5, 'I3', finish='Esc'), V('X', accept=True)]),
    # Refused entries restart the prompts: width 2049, height 3000, factor 0, a 11-letter
    # name; a path without a closing slash falls back to the current directory.
    ('setup-refusals-user-mode', 'plasma', 'vga',
     [V('X', passes=[[('mode', '&H25'), ('width', '2049')],
                     [('mode', '&H25'), ('width', '320'), ('height', '3000')],
                     [('mode', '99'), ('width', '320'), ('height', '240'), ('factor', '0')],
                     [('mode', ''), ('width', ''), ('height', ''), ('factor', '30'),
                      ('path', ''), ('name', 'TOOLONGNAME')],
                     [('mode', ''), ('width', ''), ('height', ''), ('factor', ''),
                      ('path', 'o2'), ('name', 'UR')]])]),
    ('setup-abort-keeps-values', 'quarter', 'vga',
     [V('3', 20, 'AB', 'o2/', finish='Abort'), V('3', accept=True, keys='7')]),
    ('pcx-deletes-plane-files', 'plasma', 'vga', [V('3', 10, 'PD', finish='P')],
     {'ABCPLANE.PCX': b'old', 'ABPLANE.PCX': b'kept', 'o2/XYZPLANE.PCX': b'other directory'}),
    # Outputs go to o2/ so that the chooser lists just the two inputs.
    ('new-picture-resets-settings', ['plasma', 'quarter'], 'vga',
     [F('150', '', '', '', '', '', '', '', '4'), V('L', 20, 'N1', 'o2/', keys='R+D'),
      N('quarter'), V('L', 20, 'N2', keys='D')]),
    ('esc-then-enter', 'mono', 'vga', [V('3', 15, 'E1', keys='5', finish='Esc'), V('3', 15, 'E2')]),
    # The Laboratory.
    ('lab-all-plus-dither', 'plasma', 'vga', [V('L', 30, 'L1', keys='++D')]),
    ('lab-red-green-view', 'plasma', 'vga',
     [V('L', 30, 'L2', keys=['R', '+', '+', '+', 'D', 'G', SP, '+', '+', 'D', 'V'])]),
    ('lab-yellow-minus-white-view-pcx', 'offset', 'vga',
     [V('L', 25, 'L3', keys='Y----DWV', finish='P')]),
    ('lab-view-yellow-magenta-cyan', 'plasma', 'vga',
     [V('L', 15, 'VY', keys='YV'), V('L', 15, 'VM', 'o2/', keys='MV', finish='P'),
      V('L', 15, 'VC', keys='CV')]),
    ('lab-magenta-undo-cyan', 'plasma', 'vga', [V('L', 30, 'L4', keys='M+DUC+DBVAV')]),
    ('lab-white-overflow-70', 'plasma', 'vga', [V('L', 100, 'L5', keys='W+++++D5')]),
    # Contrast clamps at 0 and 255 (255 drops the 252 entries); the adjust mode carries over.
    ('lab-contrast-two-views', 'partial', 'vga',
     [V('L', 30, 'L6', keys=[SP, '-'] + ['+'] * 22 + ['D']),
      V('L', 30, 'L7', 'o2/', keys='B' + '-' * 20 + 'DV', finish='P')]),
    # Ten float32 steps give 1.4999995 and 0.4999999 (63 x factor rounds to 94 and 31); Fine
    # Tuning's Return then makes them 1.5 and 0.5 (94.5 -> 94, 31.5 -> 32, 10.5 -> 10).
    ('lab-float32-steps-then-fine-tuning', 'plasma', 'vga',
     [V('L', 30, 'H1', keys='R' + '+' * 10 + 'G' + '-' * 10 + 'YD'),
      F('', '', '', '', '', '', '', '', ''), V('L', 30, 'H2', 'o2/')]),
    ('lab-adjust-mode-persists', 'plasma', 'vga',
     [V('L', 20, 'M1', keys=[SP, '+', '+', 'D'], finish='Esc'), V('L', 20, 'M2', keys='R+D')]),
    ('lab-plus-twenty-one', 'quarter', 'vga', [V('L', 20, 'L8', keys='G' + '+' * 21 + 'D')]),
    ('lab-lower-case-keys', 'plasma', 'vga', [V('l', 30, 'LL', keys='r++dvgd')]),
    # Fine Tuning.
    ('fine-tuning-mode3', 'plasma', 'vga',
     [F('150', '80', '', '120', '24', '', '36', '', '3'), V('3', 25, 'F3')]),
    ('fine-tuning-edges-mode4-pcx', 'quarter', 'vga',
     [F('250', '-5', '99999', '13.5', '12.5', '255', '0', '7', '0'), V('4', 20, 'F4', finish='P')]),
    ('lab-steps-then-fine-tuning', 'plasma', 'vga',
     [V('L', 20, 'L9', keys='R++', finish='Esc'), F('', '', '', '', '', '', '', '', '5'),
      V('3', 20, 'F5'), V('L', 20, 'LA', keys='UD')]),
]


def case_inputs(case):
    inputs = case[1] if isinstance(case[1], list) else [case[1]]
    return inputs


def pick_keys(input_name, case, corpus):
    """Main-menu letter, chooser moves and the size question's answer for one input."""
    names, _, question = corpus[input_name]
    pair = isinstance(names, tuple)
    listed = [corpus[i][0] for i in case_inputs(case) if isinstance(corpus[i][0], tuple) == pair]
    listed = sorted(n[0] if pair else n for n in listed)
    listed.sort(key=str.lower)
    index = listed.index(names[0] if pair else names)
    return ('B' if pair else 'G') + '{Right}' * index + '{Enter}' + ('Y' if question else '')


def key_script(case, corpus, screen_path):
    actions = case[3]
    parts = ['x', pick_keys(case_inputs(case)[0], case, corpus)]
    for action in actions:
        if action[0] == 'fine':
            parts.append('F')
            parts += [text + '{Enter}' for text in action[1]]
            continue
        if action[0] == 'new':
            parts += ['N', pick_keys(action[1], case, corpus)]
            continue
        if action[0] == 'keys':
            parts.append(action[1])
            continue
        _, menu_key, changes, keys, finish = action
        parts.append(menu_key)
        if changes is None:
            parts.append('N')
        else:
            if isinstance(changes, dict):
                fields = (['mode', 'width', 'height'] if menu_key.upper() == 'X' else []) + \
                    ['factor', 'path', 'name']
                changes = [[(f, changes[f]) for f in fields]]
            parts.append('Y')
            for typed in changes:
                parts += [text + '{Enter}' for _, text in typed]
            parts.append('N')
        if finish == 'Abort':
            parts.append('{Esc}')
            continue
        parts.append('C')
        parts += ['{Space}' if k == ' ' else k for k in keys]
        parts.append({'Enter': '{Enter}', 'P': 'P', 'Esc': '{Esc}'}[finish])
    parts.append('{text %s}' % screen_path)
    parts.append('QY')
    return ''.join(parts)


def load_input(session, input_name, corpus):
    names, data, _ = corpus[input_name]
    if isinstance(names, tuple):
        session.load_pair(data[1], data[0])
    else:
        session.load_gif(data, names)


def reference_files(case, corpus):
    session = ref.Session(case[4] if len(case) > 4 else None)
    try:
        load_input(session, case_inputs(case)[0], corpus)
    except ref.GifFormatError:
        return session.files  # the picture is refused: nothing is written
    for action in case[3]:
        if action[0] == 'keys':
            continue
        if action[0] == 'fine':
            session.fine_tuning(action[1])
        elif action[0] == 'new':
            session.new_picture()
            load_input(session, action[1], corpus)
        else:
            _, menu_key, changes, keys, finish = action
            session.view(menu_key, changes, keys, finish)
    return session.files


# ---------------------------------------------------------------------------------------------
# Comparison and explanation
# ---------------------------------------------------------------------------------------------


class Collector:
    def __init__(self, count):
        self.pixels = []
        self.count = count

    def write(self, v):
        if len(self.pixels) < self.count:
            self.pixels.append(v)


def decode_output_gif(data):
    """(screen w, h, colour table, image w, h, pixels) of a GIF the program wrote."""
    r = ref.ByteReader(data)
    r.read(6)
    sw, sh = r.word(), r.word()
    flags = r.byte()
    r.byte()
    r.byte()
    table = r.read(3 << ((flags & 7) + 1)) if flags & 0x80 else b''
    while r.read(1) not in (b',', b''):
        pass
    r.word()
    r.word()
    w, h = r.word(), r.word()
    r.byte()
    code_size = r.byte()
    collector = Collector(w * h)
    ref.decode_image(r, code_size, collector)
    return sw, sh, table, w, h, collector.pixels


def decode_pcx(data):
    w = int.from_bytes(data[8:10], 'little') + 1
    h = int.from_bytes(data[10:12], 'little') + 1
    per_row = w // 8
    rows, pos = [], 128
    for _ in range(h):
        row = bytearray()
        while len(row) < per_row and pos + 1 < len(data):
            n = data[pos] & 0x3F if data[pos] >= 0xC0 else 1
            value = data[pos + 1] if data[pos] >= 0xC0 else data[pos]
            pos += 2 if data[pos] >= 0xC0 else 1
            row += bytes([value]) * n
        rows.append(bytes(row))
    return rows


def explain(name, actual, expected):
    lines = []
    try:
        if name.upper().endswith('.GIF'):
            a, e = decode_output_gif(actual), decode_output_gif(expected)
            labels = ('screen width', 'screen height', 'colour table', 'image width',
                      'image height')
            for label, va, ve in zip(labels, a, e):
                if va != ve:
                    lines.append('    %s: program %r, reference %r' % (label, va, ve))
            if a[3:5] == e[3:5]:
                w = a[3]
                for i, (pa, pe) in enumerate(zip(a[5], e[5])):
                    if pa != pe:
                        diff = sum(1 for p, q in zip(a[5], e[5]) if p != q)
                        lines.append('    first differing pixel (%d, %d): program %d, reference %d;'
                                     ' %d pixels differ' % (i % w, i // w, pa, pe, diff))
                        break
                else:
                    if len(a[5]) != len(e[5]):
                        lines.append('    decoded pixel counts: program %d, reference %d'
                                     % (len(a[5]), len(e[5])))
                    else:
                        lines.append('    same pixels and header: the compressed stream differs')
        elif name.upper().endswith('.PCX'):
            if actual[:128] != expected[:128]:
                lines.append('    headers differ')
            ra, re_ = decode_pcx(actual), decode_pcx(expected)
            for y, (p, q) in enumerate(zip(ra, re_)):
                if p != q:
                    n = min(len(p), len(q))
                    x = next((i for i in range(n) if p[i] != q[i]), n)
                    diff = sum(1 for p2, q2 in zip(ra, re_) if p2 != q2)
                    lines.append('    first differing row %d at byte %d (pixels %d-%d); %d rows'
                                 ' differ' % (y, x, 8 * x, 8 * x + 7, diff))
                    break
        elif name == 'temp.bld':
            fa, fe = actual[7:], expected[7:]
            if actual[:7] != expected[:7]:
                lines.append('    headers: program %s, reference %s'
                             % (actual[:7].hex(' '), expected[:7].hex(' ')))
            diff = [i for i in range(min(len(fa), len(fe))) if fa[i] != fe[i]]
            if diff:
                i = diff[0]
                lines.append('    first differing pixel (%d, %d): program %d, reference %d;'
                             ' %d bytes differ' % (i % 320, i // 320, fa[i], fe[i], len(diff)))
    except Exception as exc:  # the explanation is a diagnostic aid only
        lines.append('    (could not decode for explanation: %s)' % exc)
    return lines


def compare(case_name, name, actual, expected):
    if actual == expected:
        return []
    n = min(len(actual), len(expected))
    at = next((i for i in range(n) if actual[i] != expected[i]), n)
    lo = max(0, at - 4)
    lines = ['MISMATCH %s: %s differs at offset %d (sizes: program %d, reference %d)'
             % (case_name, name, at, len(actual), len(expected)),
             '    program   [%d..]: %s' % (lo, actual[lo:at + 8].hex(' ')),
             '    reference [%d..]: %s' % (lo, expected[lo:at + 8].hex(' '))]
    return lines + explain(name, actual, expected)


def run_case(binary, case, corpus):
    case_name, adapter = case[0], case[2]
    with tempfile.TemporaryDirectory(prefix='huemill-xc-') as top:
        run_dir = os.path.join(top, 'run')
        os.mkdir(run_dir)
        os.mkdir(os.path.join(run_dir, 'o2'))
        inputs = {}
        for input_name in case_inputs(case):
            names, data, _ = corpus[input_name]
            if not isinstance(names, tuple):
                names, data = (names,), (data,)
            for n, d in zip(names, data):
                with open(os.path.join(run_dir, n), 'wb') as f:
                    f.write(d)
                inputs[n] = d
        for rel, d in (case[4] if len(case) > 4 else {}).items():
            with open(os.path.join(run_dir, rel), 'wb') as f:
                f.write(d)
        screen_path = os.path.join(top, 'screen.txt')
        keys_path = os.path.join(top, 'keys.txt')
        with open(keys_path, 'w', encoding='utf-8') as f:
            f.write(key_script(case, corpus, screen_path))
        proc = subprocess.Popen([binary, '--display=headless', '--keys=' + keys_path,
                                 '--adapter=' + adapter], cwd=run_dir,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        expected = reference_files(case, corpus)  # computed while the program runs
        try:
            out, err = proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            return ['MISMATCH %s: the program did not finish within 60 s' % case_name]
        problems = []
        if proc.returncode != 0:
            problems.append('MISMATCH %s: exit status %d; stderr: %s'
                            % (case_name, proc.returncode, err.decode(errors='replace').strip()))
        actual = {}
        for dirpath, _, files in os.walk(run_dir):
            for fname in files:
                rel = os.path.relpath(os.path.join(dirpath, fname), run_dir).replace(os.sep, '/')
                if rel in inputs:
                    with open(os.path.join(dirpath, fname), 'rb') as f:
                        if f.read() != inputs[rel]:
                            problems.append('MISMATCH %s: the input %s was changed'
                                            % (case_name, rel))
                    continue
                with open(os.path.join(dirpath, fname), 'rb') as f:
                    actual[rel] = f.read()
        for name in sorted(expected):
            if name not in actual:
                problems.append('MISMATCH %s: %s was not written' % (case_name, name))
            else:
                problems += compare(case_name, name, actual[name], expected[name])
        for name in sorted(set(actual) - set(expected)):
            problems.append('MISMATCH %s: unexpected file %s' % (case_name, name))
        if problems and os.path.exists(screen_path):
            with open(screen_path, encoding='utf-8', errors='replace') as f:
                screen = [line.rstrip() for line in f if line.strip()]
            problems.append('    last text screen: ' + ' | '.join(screen[7:12]))
        return problems


def main(argv):
    if len(argv) < 2:
        print(next(line for line in __doc__.splitlines() if line.startswith('usage')))
        return 2
    binary = os.path.abspath(argv[1])
    filters = argv[2:]
    start = time.time()
    corpus = build_corpus()
    failed, ran = [], 0
    for case in CASES:
        if filters and not any(f in case[0] for f in filters):
            continue
        ran += 1
        problems = run_case(binary, case, corpus)
        if problems:
            failed.append(case[0])
            print('\n'.join(problems), flush=True)
    print('reference cross-check: %d of %d cases agree (%.0f s)%s'
          % (ran - len(failed), ran, time.time() - start,
             '; disagreeing: ' + ', '.join(failed) if failed else ''))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
