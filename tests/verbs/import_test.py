#!/usr/bin/env python3
"""`huemill import` and `huemill convert` as a user meets them, on real pictures.

A photo that Debian ships (package mate-backgrounds) is written by ImageMagick as PNG, JPEG,
GIF89a, BMP, TGA and WebP (and a PNG with transparency). Each is imported: the .BLD/.PLT pair has
the layout the B road reads, its picture is the photo framed as asked (compared with
ImageMagick's own reduction of the photo), the GIF87a of --gif holds the same picture, and the
screens take both the pair and the GIF to the same working copy. Bad pictures get one line on
standard error naming the file and why, nothing is written, the other pictures go on, and a
huge picture header costs no memory. Without the picture module beside the program, a GIF87a and
a .BLD still convert. Exits 77 (skipped) without ImageMagick or the photo.

usage: import_test.py PATH/TO/huemill
"""

import os
import shutil
import subprocess
import sys
import tempfile

PHOTO = '/usr/share/backgrounds/mate/nature/LadyBird.jpg'  # 2560 x 1600
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print('FAIL ' + what)


def run(command, cwd, stdin=None):
    return subprocess.run(command, cwd=cwd, input=stdin, capture_output=True, timeout=120)


def magick(*arguments):
    return subprocess.run(['convert', *arguments], capture_output=True, check=True).stdout


def work_picture_rgb(bld, plt):
    """The 320 x 200 work picture as 8-bit RGB bytes, levels v shown as 4v + v mod 4."""
    levels = plt[7:7 + 768]
    rgb = bytearray()
    for index in bld[7:7 + 64000]:
        for c in range(3):
            v = levels[3 * index + c]
            rgb.append(4 * v + v % 4)
    return bytes(rgb)


def region(rgb, width, left, top, w, h):
    out = bytearray()
    for y in range(top, top + h):
        out += rgb[3 * (y * width + left):3 * (y * width + left + w)]
    return bytes(out)


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def formats(binary, work):
    """Every format imported; the picture framed as asked; the pair and the GIF alike."""
    sources = {
        'photo.png': [], 'photo.jpg': ['-quality', '85'], 'photo.gif': [], 'photo.bmp': [],
        'photo.tga': [], 'photo.webp': ['-quality', '80'],
    }
    base = os.path.join(work, 'base.ppm')
    magick(PHOTO, '-resize', '1280x800!', base)  # a 16:10 photo
    for name, options in sources.items():
        magick(base, *options, os.path.join(work, name))
    gif_head = open(os.path.join(work, 'photo.gif'), 'rb').read(6)
    check(gif_head == b'GIF89a', 'ImageMagick wrote a GIF89a (%r)' % gif_head)
    # The reference: the photo reduced by ImageMagick to where --fit puts it (rows 16-182).
    expected = magick(base, '-colorspace', 'RGB', '-resize', '320x167!', '-colorspace', 'sRGB',
                      '-depth', '8', 'rgb:-')
    for name in sources:
        out = os.path.join(work, 'out-' + name.replace('.', '-'))
        os.mkdir(out)
        result = run([binary, 'import', name, '--dir', out], work)
        check(result.returncode == 0, '%s: import exits 0 (%d: %s)' % (name, result.returncode,
                                                                       result.stderr))
        check(result.stdout.decode() == '%s -> %s/PHOTO.BLD, %s/PHOTO.PLT\n' % (name, out, out),
              '%s: says what it wrote (%r)' % (name, result.stdout))
        bld = open(os.path.join(out, 'PHOTO.BLD'), 'rb').read()
        plt = open(os.path.join(out, 'PHOTO.PLT'), 'rb').read()
        check(bld[:7] == bytes([0xFD, 0x00, 0xA0, 0x00, 0x00, 0x00, 0xFA]) and len(bld) == 64007,
              '%s: the .BLD layout' % name)
        check(plt[:7] == bytes([0xFD, 0, 0, 0, 0, 0x00, 0x03]) and len(plt) == 775
              and max(plt[7:]) <= 63, '%s: the .PLT layout and 6-bit levels' % name)
        rgb = work_picture_rgb(bld, plt)
        bars = region(rgb, 320, 0, 0, 320, 16) + region(rgb, 320, 0, 183, 320, 17)
        check(max(bars) == 0, '%s: black bars above and below' % name)
        difference = mean_difference(region(rgb, 320, 0, 16, 320, 167), expected)
        check(difference < 10, '%s: the picture is the photo (mean difference %.1f of 255)' %
              (name, difference))

    # --gif: the same work picture as a GIF87a, which a standard decoder and the G road read.
    out = os.path.join(work, 'out-photo-png')
    result = run([binary, 'import', 'photo.png', '--gif', '--dir', out], work)
    gif_path = os.path.join(out, 'PHOTO.GIF')
    gif = open(gif_path, 'rb').read()
    check(result.returncode == 0 and gif[:6] == b'GIF87a', '--gif writes a GIF87a')
    bld = open(os.path.join(out, 'PHOTO.BLD'), 'rb').read()
    plt = open(os.path.join(out, 'PHOTO.PLT'), 'rb').read()
    check(magick(gif_path, '-depth', '8', 'rgb:-') == work_picture_rgb(bld, plt),
          'ImageMagick reads the GIF as the pair\'s picture')
    copies = []
    for keys in ('xB{Enter}QY', 'xG{Enter}QY'):
        result = run([binary, '--display=headless', '--keys=-'], out, keys.encode())
        check(result.returncode == 0, 'the screens open the import (%s)' % keys)
        copies.append(open(os.path.join(out, 'temp.bld'), 'rb').read())
    check(copies[0] == copies[1] == bld, 'B road and G road hold the same work picture')

    # Transparency shows black, as the bars do.
    magick('-size', '400x300', 'xc:none', '-fill', 'red', '-draw', 'rectangle 200,0 399,299',
           os.path.join(work, 'half.png'))
    result = run([binary, 'import', 'half.png'], work)
    rgb = work_picture_rgb(open(os.path.join(work, 'HALF.BLD'), 'rb').read(),
                           open(os.path.join(work, 'HALF.PLT'), 'rb').read())
    check(result.returncode == 0 and rgb[3 * (100 * 320 + 60):][:3] == b'\0\0\0'
          and rgb[3 * (100 * 320 + 260)] > 240, 'a transparent half is black')


def png_chunk(kind, body):
    import zlib
    return (len(body).to_bytes(4, 'big') + kind + body +
            zlib.crc32(kind + body).to_bytes(4, 'big'))


def png_header(width, height):
    ihdr = width.to_bytes(4, 'big') + height.to_bytes(4, 'big') + bytes([8, 2, 0, 0, 0])
    return b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', ihdr)


def bad_pictures(binary, work):
    """One line each, nothing written, the good picture still imported."""
    bad = os.path.join(work, 'bad')
    os.mkdir(bad)
    good = open(os.path.join(work, 'photo.png'), 'rb').read()
    jpeg = bytearray(open(os.path.join(work, 'photo.jpg'), 'rb').read())
    table = jpeg.index(b'\xff\xdb')
    jpeg[table + 2:table + 4] = b'\x00\x01'  # a quantisation table of impossible length
    pictures = {
        'cut.png': (good[:len(good) * 3 // 5], 'is a PNG that cannot be decoded: '),
        'header.jpg': (bytes(jpeg), 'has a header that ends early or is broken'),
        'empty.png': (png_header(0, 0) + png_chunk(b'IEND', b''), 'has no pixels (0 x 0)'),
        'huge.png': (png_header(30000, 30000) + png_chunk(b'IEND', b''),
                     'is 30000 x 30000 pixels, more than HUEMILL decodes (16384 a side, '
                     '100 megapixels)'),
        'notes.png': (b'just some text\n', 'is not a picture of a format HUEMILL reads'),
    }
    for name, (data, _) in pictures.items():
        open(os.path.join(bad, name), 'wb').write(data)
    os.mkdir(os.path.join(bad, 'folder.png'))
    names = sorted(pictures) + ['folder.png', 'missing.png']
    shutil.copy(os.path.join(work, 'photo.png'), os.path.join(bad, 'good.png'))
    out = os.path.join(bad, 'out')
    os.mkdir(out)
    result = run([binary, 'import', *names, 'good.png', '--dir', 'out'], bad)
    lines = result.stderr.decode().splitlines()
    check(result.returncode == 1, 'bad pictures: exit status 1 (%d)' % result.returncode)
    check(len(lines) == len(names), 'bad pictures: one line each (%r)' % lines)
    whys = {name: why for name, (_, why) in pictures.items()}
    whys['folder.png'] = 'Path or File not found.'
    whys['missing.png'] = 'Path or File not found.'
    for name, line in zip(names, lines):
        prefix = 'huemill: %s: %s' % (name, whys[name])
        check(line.startswith(prefix), '%s: %r starts %r' % (name, line, prefix))
    check(sorted(os.listdir(out)) == ['GOOD.BLD', 'GOOD.PLT'],
          'only the good picture was written (%r)' % os.listdir(out))

    # The huge header alone: refused without decoding, so the process stays small (decoding it
    # would take 3.6 GB).
    child = subprocess.Popen([binary, 'import', 'huge.png'], cwd=bad, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    check(child.returncode == 1, 'the huge header is refused')
    check(usage.ru_maxrss < 40 * 1024,
          'the huge header costs no memory (peak %d KB of resident memory)' % usage.ru_maxrss)

    # convert: the program's own refusals for a GIF, the same lines for the rest.
    open(os.path.join(bad, 'odd.gif'), 'wb').write(b'GIF88a' + bytes(20))
    result = run([binary, 'convert', 'odd.gif', 'huge.png', '--mode', '4', '--gif-dir', 'out'],
                 bad)
    check(result.returncode == 1 and result.stderr.decode().splitlines() == [
        'huemill: odd.gif: IFBad GIF siganture', 'huemill: huge.png: ' + whys['huge.png']],
        'convert: each refusal on its line (%r)' % result.stderr)


def own_files(binary, work):
    """Never over the picture itself; the same name twice is refused; usage errors."""
    place = os.path.join(work, 'own')
    os.mkdir(place)
    shutil.copy(os.path.join(work, 'photo.png'), os.path.join(place, 'PIC.GIF'))
    before = open(os.path.join(place, 'PIC.GIF'), 'rb').read()
    # PIC.GIF is a PNG: importing it with --gif would write PIC.GIF.
    result = run([binary, 'import', 'PIC.GIF', '--gif'], place)
    check(result.returncode == 1 and b'would be written over itself as PIC.GIF' in result.stderr,
          'import refuses to write over its picture (%r)' % result.stderr)
    result = run([binary, 'convert', 'PIC.GIF', '--mode', '3', '--gif', 'PIC.GIF'], place)
    check(result.returncode == 1 and b'would be written over itself' in result.stderr,
          'convert refuses to write over its picture (%r)' % result.stderr)
    check(open(os.path.join(place, 'PIC.GIF'), 'rb').read() == before, 'the picture is untouched')
    shutil.copy(os.path.join(work, 'photo.png'), os.path.join(place, 'same.png'))
    shutil.copy(os.path.join(work, 'photo.bmp'), os.path.join(place, 'same.bmp'))
    result = run([binary, 'import', 'same.png', 'same.bmp'], place)
    check(result.returncode == 1 and b'same.bmp: SAME.BLD was already written' in result.stderr,
          'a second picture of the same name is refused (%r)' % result.stderr)
    for arguments, status in ((['import'], 2), (['import', '--fit'], 2), (['convert', 'a.png'], 2),
                              (['import', '--help'], 0), (['convert', '--help'], 0)):
        result = run([binary, *arguments], place)
        usage = b'usage: huemill ' + arguments[0].encode()
        check(result.returncode == status and usage in result.stdout + result.stderr,
              '%s: status %d and the usage (%d)' % (' '.join(arguments), status,
                                                    result.returncode))


def directories(binary, work):
    """The directories the options name are made, parents too; one that cannot be is said once,
    before any picture is read."""
    place = os.path.join(work, 'dirs')
    os.mkdir(place)
    for name in ('a.png', 'b.png'):
        shutil.copy(os.path.join(work, 'photo.png'), os.path.join(place, name))
    result = run([binary, 'convert', 'a.png', 'b.png', '--mode', '4', '--gif-dir', 'new/gifs',
                  '--pcx-dir', 'new/planes'], place)
    made = sorted(os.path.relpath(os.path.join(top, name), place)
                  for top, _, names in os.walk(os.path.join(place, 'new')) for name in names)
    check(result.returncode == 0 and made == [
        'new/gifs/a.GIF', 'new/gifs/b.GIF',
        *['new/planes/%s/%sPLANE.PCX' % (p, c) for p in 'ab' for c in ('BLU', 'GRN', 'RED', 'WHT')]],
        'convert makes its directories (%r, %r)' % (made, result.stderr))
    result = run([binary, 'import', 'a.png', '--dir', 'work/b/'], place)
    check(result.returncode == 0 and sorted(os.listdir(os.path.join(place, 'work/b'))) ==
          ['A.BLD', 'A.PLT'], 'import makes its directory (%r)' % result.stderr)
    open(os.path.join(place, 'blocker'), 'w').write('a file in the way')
    for arguments in (['convert', 'a.png', 'b.png', '--mode', '4', '--png-dir', 'blocker'],
                      ['import', 'a.png', 'b.png', '--dir', 'blocker/under']):
        before = sorted(os.listdir(place))
        result = run([binary, *arguments], place)
        lines = result.stderr.decode().splitlines()
        check(result.returncode == 1 and len(lines) == 1 and
              lines[0].startswith('huemill: cannot make blocker/') and
              sorted(os.listdir(place)) == before,
              '%s: a directory that cannot be made is said once (%r)' % (arguments[0], lines))


def without_module(binary, work):
    """The program alone, without huemill-pictures.so beside it: a GIF87a and a pair convert as
    ever, an import says why it cannot."""
    alone = os.path.join(work, 'alone')
    os.mkdir(alone)
    shutil.copy(binary, os.path.join(alone, 'huemill'))
    pair = os.path.join(work, 'out-photo-png')  # PHOTO.BLD, .PLT and .GIF from formats()
    for picture in ('PHOTO.GIF', 'PHOTO.BLD'):
        outputs = []
        for program in (binary, os.path.join(alone, 'huemill')):
            target = os.path.join(alone, 'out.gif')
            result = run([program, 'convert', picture, '--mode', '3', '--gif', target], pair)
            check(result.returncode == 0, '%s converts with %s (%r)' % (picture, program,
                                                                       result.stderr))
            if result.returncode == 0:
                outputs.append(open(target, 'rb').read())
                os.remove(target)
        check(len(outputs) == 2 and outputs[0] == outputs[1],
              '%s: the same GIF without the module' % picture)
    result = run([os.path.join(alone, 'huemill'), 'import', 'photo.png'], work)
    line = result.stderr.decode()
    check(result.returncode == 1 and line.startswith('huemill: photo.png: cannot be imported: ')
          and line.count('\n') == 1, 'an import without the module says why (%r)' % line)


def main(argv):
    binary = os.path.abspath(argv[1])
    if shutil.which('convert') is None or not os.path.exists(PHOTO):
        print('SKIP: needs ImageMagick and %s (packages imagemagick, mate-backgrounds)' % PHOTO)
        return 77
    work = tempfile.mkdtemp(prefix='huemill-import-')
    try:
        formats(binary, work)
        bad_pictures(binary, work)
        own_files(binary, work)
        directories(binary, work)
        without_module(binary, work)
    finally:
        shutil.rmtree(work)
    print('%d failed' % len(FAILURES) if FAILURES else 'all import checks passed')
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
