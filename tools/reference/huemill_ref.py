#!/usr/bin/env python3
"""Reference model of HUEMILL's file outputs, written for cross-checking the program.

It models, plainly and step by step, what the program writes to disk: the working copy
"temp.bld", the 16-colour GIF of the shown screen and the four one-bit PCX plane files.
The picture road (GIF or .BLD/.PLT in, the video-mode menu, the set-up screen, the view with
its palette and Laboratory keys, Fine Tuning) is modelled only as far as it changes those
files. Nothing here is fast on purpose: each step follows the program's contract literally.

Decisions where the program's contract leaves room (the cross-check reports any disagreement):
  * Resample maps: entry i = trunc((i / W) * 319) in double precision.
  * The GIF decoder target is cleared to 0 before decoding on both the screen and the memory
    path, so bytes no pixel lands on are 0.
  * A first code that is not a clear code is taken as if it followed a clear code.
  * Pixels beyond the image's width x height, and pixels outside the logical screen, are dropped.
  * Codes after entry 4095 without a clear add no table entry.
  * An image with a local colour table: the table sits between the flags byte and the code-size
    byte and is read into the SourcePalette (levels v >> 2).
  * The GIF writer widens the end code by one bit when nextCode has just reached widthLimit
    (codeWidth < 12), as a GIF decoder expects.
  * A .BLD/.PLT pair leaves OutputName as it was; a GIF sets it to the chosen name without its
    extension, cut to six characters (never inside a UTF-8 sequence) and followed by "16"; when
    that equals the name without its extension (case ignored), "17" instead.
  * The Laboratory's panel text lies at x >= 456 or y >= 256, outside every saved area, so it
    is not drawn here.
"""

import re
import struct

WORK_WIDTH = 320
WORK_HEIGHT = 200
WORK_SIZE = WORK_WIDTH * WORK_HEIGHT
PLANE_SIZE = 65536

# Plane numbers and attribute bits: BLU 0 (1), GRN 1 (2), RED 2 (4), WHT 3 (8).
BLU, GRN, RED, WHT = 0, 1, 2, 3


def f32(x):
    """Rounds a Python float to the nearest 32-bit float (ties to even)."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def round_half_even(x):
    return int(round(x))


def trunc_div(a, b):
    """Integer division truncating toward zero (b > 0)."""
    q = abs(a) // b
    return q if a >= 0 else -q


# ---------------------------------------------------------------------------------------------
# Picture input: GIF reader, LZW decoder, resampler, work files
# ---------------------------------------------------------------------------------------------


class GifFormatError(Exception):
    """The reader's own failures (bad signature, no image separator, file cut short)."""


class ByteReader:
    """Front-to-back reads; a read at the end returns fewer bytes (possibly none)."""

    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0
        self.lastShort = False

    def read(self, n):
        chunk = self.data[self.pos:self.pos + n]
        self.pos += len(chunk)
        self.lastShort = len(chunk) < n
        return chunk

    def byte(self):
        b = self.read(1)
        if not b:
            raise GifFormatError('file ends inside a field (error 5)')
        return b[0]

    def word(self):
        b = self.read(2)
        if len(b) < 2:
            raise GifFormatError('file ends inside a field (error 5)')
        return b[0] | (b[1] << 8)


def read_colour_table(reader, count, palette):
    for i in range(count):
        for k in range(3):
            b = reader.read(1)
            if not b:
                raise GifFormatError('file ends inside a colour table (error 5)')
            palette[3 * i + k] = b[0] >> 2


def build_resample_maps(screen_width, screen_height):
    """Decision: trunc((i / W) * 319) in double precision, dividing first."""
    column_map = [int((i / screen_width) * 319) for i in range(screen_width + 1)]
    row_map = [int((i / screen_height) * 199) for i in range(screen_height + 1)]
    return column_map, row_map


class PixelWriter:
    """Walks the image row by row (or through the four interlace passes) and stores pixels."""

    PASSES = ((0, 8), (4, 8), (2, 4), (1, 2))

    def __init__(self, target, direct, column_map, row_map, screen_width, screen_height,
                 left, top, width, height, interlaced):
        self.target = target
        self.direct = direct
        self.column_map = column_map
        self.row_map = row_map
        # Pixels outside the logical screen are dropped; with direct placement the screen is
        # the 320 x 200 WorkFrame itself.
        self.screen_width = screen_width
        self.screen_height = screen_height
        self.left, self.top = left, top
        self.right, self.bottom = left + width, top + height
        self.interlaced = interlaced
        self.pass_index = 0
        self.x, self.y = left, top
        self.previous_column = None
        # Pixels beyond width x height are dropped.
        self.finished = width == 0 or height == 0

    def write(self, v):
        if self.finished:
            return
        x, y = self.x, self.y
        if x < self.screen_width and y < self.screen_height:
            if self.direct:
                self.target[WORK_WIDTH * y + x] = v
            else:
                c = self.column_map[x]
                if not (x != self.left and c == self.previous_column):
                    self.target[WORK_WIDTH * self.row_map[y] + c] = v
                self.previous_column = c
        self.advance()

    def advance(self):
        self.x += 1
        if self.x < self.right:
            return
        self.x = self.left
        self.previous_column = None
        if not self.interlaced:
            self.y += 1
            if self.y >= self.bottom:
                self.finished = True
            return
        self.y += self.PASSES[self.pass_index][1]
        while self.y >= self.bottom:
            self.pass_index += 1
            if self.pass_index >= len(self.PASSES):
                self.finished = True
                return
            self.y = self.top + self.PASSES[self.pass_index][0]


class CodeReader:
    """LSB-first variable-width codes from GIF data sub-blocks."""

    def __init__(self, reader):
        self.reader = reader
        self.bytes_left = 0
        self.end_of_data = False
        self.accumulator = 0
        self.bit_count = 0

    def next_byte(self):
        if self.bytes_left == 0:
            b = self.reader.read(1)
            if not b or b[0] == 0:
                self.end_of_data = True
                return 0
            self.bytes_left = b[0]
        b = self.reader.read(1)
        if not b:
            self.end_of_data = True
            return 0
        self.bytes_left -= 1
        return b[0]

    def read_code(self, width):
        while self.bit_count < width:
            b = self.next_byte()
            if self.end_of_data:
                return None
            self.accumulator |= b << self.bit_count
            self.bit_count += 8
        code = self.accumulator & ((1 << width) - 1)
        self.accumulator >>= width
        self.bit_count -= width
        return code


def decode_image(reader, code_size, writer):
    if code_size < 2 or code_size > 8:
        return
    codes = CodeReader(reader)
    suffix = [0] * 4096
    prefix = [0] * 4096
    clear = 1 << code_size
    end = clear + 1

    def reset():
        return clear + 2, code_size + 1

    next_free, width = reset()
    previous = None
    first_pixel = 0
    expect_first = True  # also at the very start: treat the first code as following a clear
    while True:
        code = codes.read_code(width)
        if code is None or code == end:
            return
        if code == clear:
            next_free, width = reset()
            expect_first = True
            continue
        if expect_first:
            previous = code
            first_pixel = code & 0xFF
            writer.write(first_pixel)
            expect_first = False
            continue
        incoming = code
        current = code
        stack = []
        if code >= next_free:
            stack.append(first_pixel)
            current = previous
        steps = 0
        while current >= clear and steps < 4096:
            stack.append(suffix[current])
            current = prefix[current]
            steps += 1
        first_pixel = current & 0xFF
        stack.append(first_pixel)
        while stack:
            writer.write(stack.pop())
        if next_free < 4096:
            suffix[next_free] = first_pixel
            prefix[next_free] = previous
            next_free += 1
        previous = incoming
        if next_free >= (1 << width) and width != 12:
            width += 1


def read_gif(data, palette):
    """Reads a GIF file's bytes; returns (workFrame, info). palette (768 bytes) is updated.

    Raises GifFormatError for the reader's own failures."""
    r = ByteReader(data)
    while True:
        b = r.read(1)
        if not b or b[0] == 0x47:
            break
    r.read(2)
    version = r.read(3)
    if version != b'87a':
        raise GifFormatError('Bad GIF siganture')
    screen_width = r.word()
    screen_height = r.word()
    flags = r.byte()
    r.byte()
    r.byte()
    colours = 1 << ((flags & 7) + 1)
    if flags & 0x80:
        read_colour_table(r, colours, palette)
    while True:
        if r.lastShort:
            raise GifFormatError('Bad Image Block Separator')
        b = r.read(1)
        if b == b',':
            break
    left, top, width, height = r.word(), r.word(), r.word(), r.word()
    image_flags = r.byte()
    if image_flags & 0x80:
        read_colour_table(r, 1 << ((image_flags & 7) + 1), palette)
    code_size = r.byte()
    direct = screen_width == WORK_WIDTH and screen_height == WORK_HEIGHT
    frame = bytearray(WORK_SIZE)  # decision: the target starts cleared on both paths
    if direct:
        column_map = row_map = None
        writer = PixelWriter(frame, True, None, None, WORK_WIDTH, WORK_HEIGHT, left, top,
                             width, height, bool(image_flags & 0x40))
    else:
        column_map, row_map = build_resample_maps(screen_width, screen_height)
        writer = PixelWriter(frame, False, column_map, row_map, screen_width, screen_height,
                             left, top, width, height, bool(image_flags & 0x40))
    decode_image(r, code_size, writer)
    info = {'width': screen_width, 'height': screen_height, 'colours': colours,
            'direct': direct}
    return frame, info


def memory_image(data, segment=0xA000, offset=0):
    """A memory-image file: FD, segment, offset, length (little-endian words), then the data."""
    return bytes([0xFD]) + struct.pack('<HHH', segment, offset, len(data)) + bytes(data)


def temp_bld_bytes(frame):
    return memory_image(frame, 0xA000, 0x0000)


def load_memory_image(file_bytes, place):
    """Loads a memory-image file into place (not past its end); returns bytes stored."""
    if len(file_bytes) < 7:
        raise GifFormatError('error 54')
    length = file_bytes[5] | (file_bytes[6] << 8)
    data = file_bytes[7:7 + length][:len(place)]
    place[:len(data)] = data
    return len(data)


# ---------------------------------------------------------------------------------------------
# Colour separation: plane settings, intensity tables, attribute palette
# ---------------------------------------------------------------------------------------------


class PlaneSettings:
    def __init__(self):
        self.reset()

    def reset(self):
        # Indexed by plane number (BLU, GRN, RED, WHT).
        self.colourFactor = [1.0, 1.0, 1.0, 1.0]
        self.contrast = [0, 0, 0, 0]
        self.ditherDensity = 1

    def copy(self):
        s = PlaneSettings()
        s.colourFactor = list(self.colourFactor)
        s.contrast = list(self.contrast)
        s.ditherDensity = self.ditherDensity
        return s


SELECTION_PLANES = {
    'A': (RED, GRN, BLU, WHT), 'R': (RED,), 'G': (GRN,), 'B': (BLU,), 'W': (WHT,),
    'Y': (RED, GRN), 'M': (RED, BLU), 'C': (GRN, BLU),
}

COLOUR_STEP = f32(0.05)


def adjust_plane_settings(settings, selection, adjust_mode, up):
    planes = SELECTION_PLANES[selection]
    if adjust_mode == 'COLOR':
        step = COLOUR_STEP if up else -COLOUR_STEP
        for p in planes:
            settings.colourFactor[p] = f32(settings.colourFactor[p] + step)
        settings.colourFactor = [min(max(f, 0.0), 2.0) for f in settings.colourFactor]
    else:
        step = 12 if up else -12
        for p in planes:
            settings.contrast[p] += step
        settings.contrast = [min(max(c, 0), 255) for c in settings.contrast]


def build_intensity_table(plane, palette, settings):
    table = bytearray(256)
    factor = settings.colourFactor[plane]
    contrast = settings.contrast[plane]
    component = {RED: 0, GRN: 1, BLU: 2}.get(plane)
    for i in range(256):
        r, g, b = palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]
        if plane == WHT:
            level = r & g & b
        else:
            level = (r, g, b)[component]
        v = round_half_even(level * factor)  # the product of a 6-bit level and a float32 is exact
        v *= 4
        if v > 255:
            v = 0 if plane == WHT else 255
        if v < contrast:
            v = 0
        table[i] = v
    return table


def ega_colour_code(red, green, blue):
    contrib = {
        0: {21: 0x20, 42: 0x04, 63: 0x24},
        1: {21: 0x10, 42: 0x02, 63: 0x12},
        2: {21: 0x08, 42: 0x01, 63: 0x09},
    }
    return contrib[0].get(red, 0) + contrib[1].get(green, 0) + contrib[2].get(blue, 0)


PALETTE_LEVELS = {  # key: (high, middle, low, white)
    '1': (42, 21, 0, 42), '2': (63, 21, 0, 63),
    '3': (21, None, 0, None), '4': (42, None, 0, None), '5': (63, None, 0, None),
    '6': (42, None, 21, None), '7': (63, None, 21, None), '8': (63, None, 42, None),
}

PALETTE_NINE = [
    (21, 0, 0), (21, 0, 63), (21, 63, 0), (21, 63, 63),
    (63, 0, 0), (63, 0, 63), (63, 63, 0), (63, 63, 63),
    (42, 21, 21), (42, 21, 63), (42, 63, 21), (42, 63, 63),
    (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
]


def build_palette(attrs, levels, eight_colour, mode_key):
    """attrs: list of 16 [r, g, b]; the stored triples (what the GIF colour table shows)."""
    high, middle, low, white = levels
    two_hundred = mode_key in ('1', '2')
    steps = [(low, low, low), (low, low, high), (low, high, low), (low, high, high),
             (high, low, low), (high, low, high)]
    for a, t in enumerate(steps):
        attrs[a] = list(t)
        if eight_colour:
            attrs[a + 8] = list(t)
    attrs[6] = [high, high, low]
    if two_hundred:
        attrs[6] = [63, 42, low]
    if eight_colour:
        attrs[14] = list(attrs[6])
    attrs[7] = [high, high, high]
    high_before = high
    if two_hundred:
        high, middle, white = 63, 21, 63
    if eight_colour:
        attrs[15] = [high_before, high_before, high_before]
        return
    attrs[8] = [middle, middle, middle]
    attrs[9] = [middle, middle, high]
    attrs[10] = [middle, high, middle]
    attrs[11] = [middle, high, high]
    attrs[12] = [high, middle, middle]
    attrs[13] = [high, middle, high]
    attrs[14] = [high, high, middle]
    attrs[15] = [white, white, white]


def select_palette(attrs, key, mode_key):
    if key == '9':
        for a in range(16):
            attrs[a] = list(PALETTE_NINE[a])
        return
    build_palette(attrs, PALETTE_LEVELS[key], key in '345678', mode_key)


def standard_palette(mode_key):
    attrs = [[0, 0, 0] for _ in range(16)]
    build_palette(attrs, (63, 21, 0, 63), False, mode_key)
    return attrs


def two_hundred_line_palette(mode_key):
    attrs = [[0, 0, 0] for _ in range(16)]
    build_palette(attrs, (42, 21, 0, None), False, mode_key)
    return attrs


# ---------------------------------------------------------------------------------------------
# Planar display memory
# ---------------------------------------------------------------------------------------------


class PlanarMemory:
    """Four 64 KB planes; pixel (x, y) at offset (y * bytesPerRow + x // 8) mod 65536, bit
    7 - x mod 8."""

    def __init__(self):
        self.planes = [bytearray(PLANE_SIZE) for _ in range(4)]
        self.bytesPerRow = 80
        self.writeMask = 15
        self.readPlane = 0

    def set_mode(self):
        """Any mode set clears all four planes and resets the access state."""
        self.planes = [bytearray(PLANE_SIZE) for _ in range(4)]
        self.writeMask = 15
        self.readPlane = 0

    def select_planes(self, write_mask, read_plane):
        self.writeMask = write_mask
        self.readPlane = read_plane

    def read_plane_byte(self, offset):
        return self.planes[self.readPlane][offset & 0xFFFF]

    def write_plane_byte(self, offset, value):
        for n in range(4):
            if self.writeMask & (1 << n):
                self.planes[n][offset & 0xFFFF] = value

    def clear_selected_planes(self):
        for n in range(4):
            if self.writeMask & (1 << n):
                self.planes[n][0:65535] = bytes(65535)  # byte 65535 is left alone

    def locate(self, x, y):
        return (y * self.bytesPerRow + x // 8) % PLANE_SIZE, 0x80 >> (x % 8)

    def read_pixel(self, x, y):
        offset, bit = self.locate(x, y)
        result = 0
        for n in (3, 2, 1, 0):
            result = result * 2 + (1 if self.planes[n][offset] & bit else 0)
        self.readPlane = 0
        return result

    def write_pixel(self, x, y, attribute):
        offset, bit = self.locate(x, y)
        for n in range(4):
            if self.writeMask & (1 << n):
                if attribute & (1 << n):
                    self.planes[n][offset] |= bit
                else:
                    self.planes[n][offset] &= ~bit & 0xFF

    def put_pixel_all_planes(self, x, y, attribute):
        offset, bit = self.locate(x, y)
        for n in range(4):
            if attribute & (1 << n):
                self.planes[n][offset] |= bit
            else:
                self.planes[n][offset] &= ~bit & 0xFF

    def fill_rectangle(self, x1, y1, x2, y2, attribute):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put_pixel_all_planes(x, y, attribute)

    def save_rectangle(self, x1, y1, x2, y2):
        return (x1, y1, [[self.read_pixel(x, y) for x in range(x1, x2 + 1)]
                         for y in range(y1, y2 + 1)])

    def restore_rectangle(self, x, y, block, and_mode):
        for j, row in enumerate(block[2]):
            for i, a in enumerate(row):
                if and_mode:
                    a &= self.read_pixel(x + i, y + j)
                self.put_pixel_all_planes(x + i, y + j, a)

    def flood_fill_cleared_screen(self, width, height, attribute):
        """FloodFill on a freshly cleared screen: every pixel of width x height is connected to
        the seed and none has the attribute yet, so all of them take it."""
        for y in range(height):
            for x in range(width):
                self.put_pixel_all_planes(x, y, attribute)


# ---------------------------------------------------------------------------------------------
# Plane renderer
# ---------------------------------------------------------------------------------------------


def build_screen_column_map(w):
    return [x * 319 // w for x in range(w)]


def render_plane(memory, plane, frame, palette, settings, w, h, column_map):
    table = build_intensity_table(plane, palette, settings)
    work = bytes(table[b] for b in frame)
    memory.select_planes(1 << plane, plane)
    memory.clear_selected_planes()
    threshold = settings.ditherDensity
    next_row = [work[c] for c in column_map]
    for a in range(1, h + 1):
        current = next_row
        source_row = min(a * 199 // (h - 1), 199)  # the row loaded for a = h is never shown
        base = WORK_WIDTH * source_row
        next_row = [work[base + c] for c in column_map]
        y = a - 1
        for x in range(1, w - 2):
            v = current[x]
            if v >= threshold:
                offset = y * memory.bytesPerRow + x // 8
                memory.write_plane_byte(offset, memory.read_plane_byte(offset) | (0x80 >> (x % 8)))
                e = v - 255
            else:
                e = v
            current[x + 1] += trunc_div(e * 8, 16)
            next_row[x + 1] += trunc_div(e * 2, 16)
            next_row[x - 1] += trunc_div(e * 2, 16)
            next_row[x] += trunc_div(e * 4, 16)


# ---------------------------------------------------------------------------------------------
# Picture output: GIF writer and PCX plane files
# ---------------------------------------------------------------------------------------------


class SubBlockWriter:
    def __init__(self):
        self.out = bytearray()
        self.block_count = 0
        self.length_at = None

    def append(self, b):
        if self.block_count == 0:
            self.length_at = len(self.out)
            self.out.append(255)
            self.block_count = 255
        self.out.append(b)
        self.block_count -= 1

    def close(self):
        if self.length_at is not None:
            self.out[self.length_at] = len(self.out) - self.length_at - 1
        self.out += b'\x00\x3b'
        return bytes(self.out)


def encode_gif_image_data(pixels):
    """pixels: iterable of attributes 0-15 in row order. Returns the bytes from offset 72 on."""
    blocks = SubBlockWriter()
    state = {'acc': 0, 'bits': 0}

    def output(code, width):
        state['acc'] |= code << state['bits']
        state['bits'] += width
        while state['bits'] >= 8:
            blocks.append(state['acc'] & 0xFF)
            state['acc'] >>= 8
            state['bits'] -= 8

    clear_code, end_code = 16, 17

    def reset():
        return {}, 18, 5, 32

    table, next_code, code_width, width_limit = reset()
    output(clear_code, code_width)
    it = iter(pixels)
    prefix = next(it)
    for c in it:
        child = table.get((prefix, c))
        if child is not None:
            prefix = child
            continue
        new_code = next_code
        if new_code < 4096:
            table[(prefix, c)] = new_code
            next_code += 1
        output(prefix, code_width)
        if new_code >= width_limit:
            if code_width < 12:
                code_width += 1
                width_limit *= 2
            else:
                output(clear_code, code_width)
                table, next_code, code_width, width_limit = reset()
        prefix = c
    output(prefix, code_width)
    end_width = code_width + 1 if (next_code == width_limit and code_width < 12) else code_width
    output(end_code, end_width)
    if state['bits'] > 0:
        blocks.append(state['acc'] & 0xFF)
    return blocks.close()


def gif_level(v):
    return 4 * v + (v % 4)


def write_gif_file(memory, attrs, screen_width, screen_height, w, h):
    header = bytearray(b'GIF87a')
    header += struct.pack('<HH', screen_width, screen_height)
    header += bytes([0x93, 0, 0])
    for a in range(16):
        header += bytes(gif_level(v) for v in attrs[a])
    header += b','
    header += struct.pack('<HHHH', 0, 0, w, h)
    header += bytes([0x03, 4])
    assert len(header) == 72
    pixels = (memory.read_pixel(x, y) for y in range(h) for x in range(w))
    return bytes(header) + encode_gif_image_data(pixels)


def encode_pcx_row(row):
    out = bytearray()
    value, length = row[0], 1
    for b in row[1:]:
        if b == value and length < 63:
            length += 1
        else:
            out += bytes([0xC0 + length, value])
            value, length = b, 1
    out += bytes([0xC0 + length, value])
    return bytes(out)


def pcx_header(w, h):
    hdr = bytearray(128)
    hdr[0:4] = bytes([0x0A, 2, 1, 1])
    struct.pack_into('<HHHHHH', hdr, 4, 0, 0, w - 1, h - 1, w, h)
    hdr[16:19] = bytes(3)
    hdr[19:64] = b'\xff' * 45
    hdr[65] = 1
    struct.pack_into('<H', hdr, 66, round_half_even(w / 8))
    return bytes(hdr)


PCX_PLANES = (('REDPLANE.PCX', 4, 2, 4), ('GRNPLANE.PCX', 2, 1, 2),
              ('BLUPLANE.PCX', 1, 0, 1), ('WHTPLANE.PCX', 8, 3, 8))


def write_plane_files(memory, w, h):
    """Returns {file name: bytes} in writing order; erases each row of each plane after it."""
    files = {}
    for name, write_mask, read_plane, bit in PCX_PLANES:
        memory.select_planes(write_mask, read_plane)
        data = bytearray(pcx_header(w, h))
        last_pair = b''
        for y in range(h):
            row = bytearray(w // 8)
            for x in range(w):
                if memory.read_pixel(x, y) & bit:
                    row[x // 8] |= 0x80 >> (x % 8)
            encoded = encode_pcx_row(row)
            data += encoded
            last_pair = encoded[-2:]
            for x in range(w):
                memory.write_pixel(x, y, 0)
        data += last_pair
        files[name] = bytes(data)
    return files


# ---------------------------------------------------------------------------------------------
# The session: what one run of the program writes, key by key
# ---------------------------------------------------------------------------------------------

PRESETS = {  # card key: (adapterName, modeNumber, width, height)
    '5': ('Everex EEGA', 0x00, 640, 480), '6': ('Genoa EEGA', 0x73, 640, 480),
    '7': ('Tseng EEGA', 0x25, 640, 480), '8': ('Ahead EEGA', 0x26, 640, 480),
    'A': ('ATI EGA Wonder', 0x53, 800, 560), 'E': ('Everex EEGA', 0x02, 800, 600),
    'P': ('Paradise/AST/Compaq', 0x58, 800, 600), 'T': ('Tseng/STB/Orchid/Genoa', 0x29, 800, 600),
    'V': ('Video7/Cirrus', 0x62, 800, 600),
}

STANDARD_SIZES = {'1': (320, 200), '2': (640, 200), '3': (640, 350), '4': (640, 480),
                  'L': (640, 350)}

LAB_AREA = (0, 0, 448, 245)
VIEW_FILL = {'R': 4, 'G': 2, 'B': 1, 'W': 8, 'Y': 6, 'M': 5, 'C': 3}
DITHER_KEEP = {'R': (11, (RED,)), 'G': (13, (GRN,)), 'B': (14, (BLU,)), 'W': (7, (WHT,)),
               'Y': (9, (RED, GRN)), 'M': (10, (RED, BLU)), 'C': (12, (BLU, GRN)),
               'A': (None, (WHT, RED, GRN, BLU))}


def leading_number(text):
    """The number a line begins with (BASIC-style), 0 when it begins with none."""
    m = re.match(r'\s*([+-]?(\d+\.?\d*|\.\d+))', text)
    return float(m.group(1)) if m else 0.0


def read_setting_field(text, value):
    if text == '':
        return value
    n = round_half_even(leading_number(text))
    return min(max(n, 0), 200)


def default_output_name(chosen_name):
    """The GIF name offered for a picture: never the picture's own name."""
    dot = chosen_name.rfind('.')
    base = chosen_name if dot <= 0 else chosen_name[:dot]
    raw = base.encode('utf-8', 'surrogateescape')
    cut = min(len(raw), 6)
    while cut > 0 and cut < len(raw) and (raw[cut] & 0xC0) == 0x80:
        cut -= 1
    name = raw[:cut].decode('utf-8', 'surrogateescape') + '16'
    fold = str.maketrans('ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
    if name.translate(fold) == base.translate(fold):  # case ignored in A-Z only
        name = name[:-1] + '7'
    return name


class Session:
    """One run of the program from start-up: inputs, Fine Tuning and views."""

    def __init__(self, files=None):
        self.palette = bytearray(768)
        self.frame = bytearray(WORK_SIZE)
        self.temp_bld = None
        self.settings = PlaneSettings()
        self.selection = ''
        self.adjust_mode = 'COLOR'
        self.key = None
        self.card = 'X'
        self.screenWidth = 0
        self.screenHeight = 0
        self.modeNumber = 0
        self.resizingFactor = 0
        self.outputPath = ''   # '' stands for the current directory
        self.outputName = ''
        self.memory = PlanarMemory()
        self.attrs = standard_palette('3')
        # relative path -> bytes: files present before the run and everything written
        self.files = dict(files or {})

    # --- inputs ------------------------------------------------------------------------------
    def new_picture(self):
        """The video-mode menu's N: plane settings reset; everything else stays."""
        self.settings.reset()

    def load_gif(self, data, chosen_name):
        self.frame, info = read_gif(data, self.palette)
        self.outputName = default_output_name(chosen_name)
        self.finish_input()
        return info

    def load_pair(self, plt_bytes, bld_bytes):
        load_memory_image(plt_bytes, self.palette)
        frame = bytearray(self.frame)
        load_memory_image(bld_bytes, frame)
        self.frame = frame
        self.finish_input()

    def finish_input(self):
        self.temp_bld = temp_bld_bytes(self.frame)
        self.files['temp.bld'] = self.temp_bld

    def working_copy(self):
        return self.temp_bld[7:7 + WORK_SIZE]

    # --- Fine Tuning -------------------------------------------------------------------------
    def fine_tuning(self, entries):
        """entries: nine texts (empty keeps), in the dialog's order RED, GRN, BLU, WHT levels,
        RED, GRN, BLU, WHT contrasts, dither density."""
        order = (RED, GRN, BLU, WHT)
        s = self.settings
        for i, p in enumerate(order):
            n = round_half_even(s.colourFactor[p] * 100)
            n = read_setting_field(entries[i], n)
            s.colourFactor[p] = f32(n / 100)
        for i, p in enumerate(order):
            s.contrast[p] = read_setting_field(entries[4 + i], s.contrast[p])
        s.ditherDensity = max(read_setting_field(entries[8], s.ditherDensity), 1)

    # --- set-up screen -----------------------------------------------------------------------
    def set_up_defaults(self):
        if self.key == 'X':
            if self.card != 'X':
                _, self.modeNumber, self.screenWidth, self.screenHeight = PRESETS[self.card]
            elif self.modeNumber == 0:
                self.modeNumber, self.screenWidth, self.screenHeight = 0x25, 640, 480
        if self.resizingFactor == 0:
            self.resizingFactor = 100
        if self.outputName == '':
            self.outputName = 'NONAME'
        if self.key == 'L' and self.resizingFactor > 70:
            self.resizingFactor = 70

    def prompt_fields(self):
        user = self.key == 'X' and self.card == 'X'
        return (['mode', 'width', 'height'] if user else []) + ['factor', 'path', 'name']

    def prompt_pass(self, typed):
        """One pass through the change prompts; typed: (field, text) pairs in prompt order,
        ending at the prompt that refuses its entry. True when every entry was accepted."""
        typed = list(typed)
        fields = self.prompt_fields()
        if [f for f, _ in typed] != fields[:len(typed)]:
            raise ValueError('typed fields %r do not follow the prompts %r' % (typed, fields))
        mode_text = ''
        for field, text in typed:
            accepted = True
            if field == 'mode':
                mode_text = text  # taken only after both sizes are accepted
            elif field in ('width', 'height'):
                if text:
                    value = round_half_even(leading_number(text))
                    if field == 'width':
                        self.screenWidth = value
                    else:
                        self.screenHeight = value
                size = self.screenWidth if field == 'width' else self.screenHeight
                accepted = size <= 2048  # a refused size stays, and is refused again if kept
                if accepted and field == 'height' and mode_text:
                    if mode_text.upper().startswith('&H'):
                        self.modeNumber = int(mode_text[2:], 16)
                    else:
                        self.modeNumber = round_half_even(leading_number(mode_text))
            elif field == 'factor':
                if text:
                    value = leading_number(text)
                    accepted = 1 <= value <= 100  # a refused factor is not stored
                    if accepted:
                        self.resizingFactor = round_half_even(value)
            elif field == 'path':
                if text:
                    self.outputPath = text if text[-1] in '\\/' else ''
            elif field == 'name':
                self.outputName = text  # stored even when refused
                accepted = len(text) <= 8 and '.' not in text
            if not accepted:
                if field != typed[-1][0]:
                    raise ValueError('entries typed after a refused one: %r' % (typed,))
                return False
        if len(typed) != len(fields):
            raise ValueError('the pass %r ends before the last prompt' % (typed,))
        return True

    def set_up(self, changes):
        """changes: None to accept at once; a dict of texts typed at the prompts ('mode',
        'width', 'height' for the user mode; 'factor', 'path', 'name'); or a list of passes
        through the prompts, each a list of (field, text), all but the last ending in a
        refused entry."""
        self.set_up_defaults()
        if changes is not None:
            if isinstance(changes, dict):
                changes = [[(f, changes.get(f, '')) for f in self.prompt_fields()]]
            for i, typed in enumerate(changes):
                if self.prompt_pass(typed) != (i == len(changes) - 1):
                    raise ValueError('pass %d of %r is refused or accepted unexpectedly'
                                     % (i, changes))
            self.set_up_defaults()
        self.memory.bytesPerRow = self.screenWidth // 8

    # --- the view ----------------------------------------------------------------------------
    def out_path(self, name):
        return self.outputPath.replace('\\', '/') + name

    def render_all(self):
        for plane in (RED, WHT, GRN, BLU):
            if plane == WHT and self.key in ('1', '2'):
                continue
            self.render(plane)
        self.memory.select_planes(15, 0)

    def render(self, plane):
        render_plane(self.memory, plane, self.working_copy(), self.palette, self.settings,
                     self.w, self.h, self.column_map)

    def start_view(self):
        if self.key == 'X':
            self.memory.set_mode()  # mode 10h, then the card's mode
            self.attrs = standard_palette('X')
        if self.key == 'L':
            self.memory.fill_rectangle(*LAB_AREA, 0)
        self.render_all()
        if self.key == 'L':
            self.snapshot = self.memory.save_rectangle(*LAB_AREA)

    def view(self, menu_key, changes, keys, finish):
        """One display choice: menu key, set-up changes, view keys (tokens such as '5', '+',
        ' ', 'D'), and the closing key 'Enter', 'P' or 'Esc'."""
        menu_key = menu_key.upper()
        if menu_key in PRESETS:
            self.card, self.key = menu_key, 'X'
        else:
            self.card, self.key = 'X', menu_key
        if self.key in STANDARD_SIZES:
            self.screenWidth, self.screenHeight = STANDARD_SIZES[self.key]
        self.set_up(changes)
        if finish == 'Abort':
            return  # any key but C at the closing question: no view
        if self.key in ('1', '2'):
            self.memory.set_mode()
            self.memory.flood_fill_cleared_screen(self.screenWidth, self.screenHeight, 8)
            self.attrs = two_hundred_line_palette(self.key)
            # Project decision: the screen shows attribute 8 black (palette register 8 = 0),
            # and the GIF's colour table follows the screen.
            self.attrs[8] = [0, 0, 0]
        elif self.key in ('3', '4', 'L'):
            self.memory.set_mode()
            self.attrs = standard_palette(self.key)
        self.w = (self.screenWidth * self.resizingFactor // 800) * 8
        self.h = self.screenHeight * self.resizingFactor // 100
        self.column_map = build_screen_column_map(self.w)
        self.start_view()
        for token in keys:
            self.view_key(token.upper())
        if finish == 'Enter':
            self.files[self.out_path(self.outputName + '.GIF')] = write_gif_file(
                self.memory, self.attrs, self.screenWidth, self.screenHeight, self.w, self.h)
        elif finish == 'P':
            for name in list(self.files):
                if (name.startswith(self.out_path('')) and '/' not in name[len(self.out_path('')):]
                        and re.fullmatch(r'...PLANE\.PCX', name[len(self.out_path('')):])):
                    del self.files[name]  # every ???PLANE.PCX of the output path goes first
            for name, data in write_plane_files(self.memory, self.w, self.h).items():
                self.files[self.out_path(name)] = data

    def view_key(self, k):
        lab = self.key == 'L'
        if k in '123456789' and len(k) == 1:
            if self.key not in ('1', '2'):
                select_palette(self.attrs, k, self.key)
        elif not lab:
            return
        elif k in SELECTION_PLANES:
            self.selection = k
        elif k == ' ':
            self.adjust_mode = 'CONTRAST' if self.adjust_mode == 'COLOR' else 'COLOR'
        elif k in '+-':
            adjust_plane_settings(self.settings, self.selection or 'A', self.adjust_mode, k == '+')
        elif k == 'V':
            self.lab_view()
        elif k == 'D':
            self.lab_dither()
        elif k == 'U':
            self.settings.reset()
            self.start_view()

    def lab_view(self):
        sel = self.selection or 'A'
        if sel == 'A':
            self.memory.restore_rectangle(0, 0, self.snapshot, False)
        else:
            self.memory.fill_rectangle(*LAB_AREA, VIEW_FILL[sel])
            self.memory.restore_rectangle(0, 0, self.snapshot, True)

    def lab_dither(self):
        sel = self.selection or 'A'
        keep, planes = DITHER_KEEP[sel]
        self.memory.restore_rectangle(0, 0, self.snapshot, False)
        if keep is None:
            self.memory.fill_rectangle(*LAB_AREA, 0)
        else:
            self.memory.fill_rectangle(*LAB_AREA, keep)
            self.memory.restore_rectangle(0, 0, self.snapshot, True)
        for plane in planes:
            self.render(plane)
        self.snapshot = self.memory.save_rectangle(*LAB_AREA)
