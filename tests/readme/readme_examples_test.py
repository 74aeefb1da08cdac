#!/usr/bin/env python3
"""Runs every example of the README as written.

usage: readme_examples_test.py PATH/TO/huemill PATH/TO/README.md

The examples are the README's indented code blocks that start with a command. Each picture
directory (in a temporary directory) holds one GIF named photo.gif: 320 x 200 with 16 colours
(no size question), 640 x 480 with 16 colours, 1024 x 768 with 256 colours, and one converted
from a JPEG by the README's own conversion lines. build/huemill in each directory leads to the
program under test, so the lines run exactly as they stand. In every directory:

  * the conversion lines (those reading photo.jpg) run first, in the JPEG's directory only, and
    must leave a GIF87a photo.gif;
  * every other line runs in README order; it must end with status 0, and a key script must not
    run out ("key script ended");
  * a key script's {shot}, {text} and {attr} captures must be written, and each example must
    write the same files, and shots of the same size, in every directory: an example that works
    for one size of picture only (its keys taken by the size question) differs there.

"bash SCRIPT" lines (building, benchmarks, fuzzing: CI runs them, or they take an hour) are only
checked to name a script that exists. Exit status 0 when all pass, 1 on a failure, 77 (skipped)
when a tool an example needs is missing and nothing failed.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))

import crosscheck as xc  # noqa: E402  (the GIF writer of the cross-check's corpus)

# First words of the code blocks that are commands; other blocks (the layer diagram) are text.
COMMANDS = {'bash', 'printf', 'build/huemill', 'anytopnm', 'convert'}
# The programs each command needs besides the shell's own.
NEEDS = {'anytopnm': ['anytopnm', 'pnmquant', 'pamtogif'], 'convert': ['convert']}
CAPTURE = re.compile(r'\{(?:shot|text|attr) ([^}]+)\}')


def examples(readme):
    """The code blocks as lists of (line number, text), blank lines dropped."""
    blocks, block, previous = [], None, ''
    with open(readme, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.startswith('    ') and (block is not None or previous.strip() == ''):
                if block is None:
                    block = []
                    blocks.append(block)
                block.append((number, line[4:]))
            elif line.strip() == '' and block is not None:
                pass  # a blank line inside a block
            else:
                block = None
            previous = line
    return blocks


def classify(blocks):
    """Commands to run and scripts to look for; the synopsis and text blocks are left out."""
    commands, scripts = [], []
    for block in blocks:
        first = block[0][1].split()[0]
        if first not in COMMANDS:
            continue
        if first == 'build/huemill' and '[' in block[0][1]:
            continue  # the synopsis of the options
        for number, text in block:
            words = text.split()
            if words[0] == 'bash':
                scripts.append((number, words[1]))
            else:
                commands.append((number, text))
    return commands, scripts


def picture(width, height, bits, seed):
    colours = 1 << bits
    return xc.make_gif(width, height, bits, xc.ramp_palette(colours, seed),
                       xc.scene(width, height, colours, seed))


def make_jpeg(path):
    """A 500 x 375 photograph-like JPEG: a PPM of gradients through netpbm's pnmtojpeg."""
    w, h = 500, 375
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            pixels += bytes(((x * 255) // w, (y * 255) // h, ((x + y) * 3) & 0xFF))
    ppm = b'P6 %d %d 255\n' % (w, h) + bytes(pixels)
    with open(path, 'wb') as f:
        subprocess.run(['pnmtojpeg'], input=ppm, stdout=f, stderr=subprocess.DEVNULL, check=True)


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    return struct.unpack('>II', head[16:24]) if head[:8] == b'\x89PNG\r\n\x1a\n' else None


def listing(directory):
    found = set()
    for dirpath, dirnames, names in os.walk(directory):
        dirnames[:] = [d for d in dirnames if os.path.relpath(os.path.join(dirpath, d),
                                                              directory) != 'build']
        for name in names:
            found.add(os.path.relpath(os.path.join(dirpath, name), directory))
    return found


def run_line(text, directory):
    return subprocess.run(['bash', '-c', 'set -o pipefail; ' + text], cwd=directory,
                          capture_output=True, timeout=120)


def main(argv):
    if len(argv) != 3:
        print(__doc__.splitlines()[2])
        return 2
    binary, readme = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    source = os.path.dirname(readme)
    commands, scripts = classify(examples(readme))
    failures, skipped = [], []

    for number, script in scripts:
        if not os.path.isfile(os.path.join(source, script)):
            failures.append('README line %d: %s does not exist' % (number, script))

    runnable = []
    for number, text in commands:
        missing = [p for p in NEEDS.get(text.split()[0], []) if shutil.which(p) is None]
        if missing:
            skipped.append('README line %d needs %s' % (number, ', '.join(missing)))
        else:
            runnable.append((number, text))
    conversions = [c for c in runnable if 'photo.jpg' in c[1]]
    others = [c for c in runnable if 'photo.jpg' not in c[1]]

    with tempfile.TemporaryDirectory(prefix='huemill-readme-') as top:
        directories = {}
        for name, data in (('320x200x16', picture(320, 200, 4, 31)),
                           ('640x480x16', picture(640, 480, 4, 32)),
                           ('1024x768x256', picture(1024, 768, 8, 33))):
            directories[name] = os.path.join(top, name)
            os.makedirs(directories[name])
            with open(os.path.join(directories[name], 'photo.gif'), 'wb') as f:
                f.write(data)
        if shutil.which('pnmtojpeg'):
            directories['jpeg'] = os.path.join(top, 'jpeg')
            os.makedirs(directories['jpeg'])
            make_jpeg(os.path.join(directories['jpeg'], 'photo.jpg'))
        else:
            skipped.append('the JPEG picture needs pnmtojpeg')
        for directory in directories.values():
            os.makedirs(os.path.join(directory, 'build'))
            os.symlink(binary, os.path.join(directory, 'build', 'huemill'))
            module = os.path.join(os.path.dirname(binary), 'huemill-hosts.so')
            if os.path.exists(module):
                os.symlink(module, os.path.join(directory, 'build', 'huemill-hosts.so'))

        # What each line left behind, by directory: (new files, shot sizes).
        outcome = {}
        for kind, directory in directories.items():
            lines = (conversions if kind == 'jpeg' else []) + others
            for number, text in lines:
                before = listing(directory)
                proc = run_line(text, directory)
                where = 'README line %d (%s picture)' % (number, kind)
                err = proc.stderr.decode(errors='replace').strip()
                if proc.returncode != 0:
                    failures.append('%s: status %d: %s' % (where, proc.returncode, err[-300:]))
                    continue
                if 'key script ended' in err:
                    failures.append('%s: the key script ran out' % where)
                captures = CAPTURE.findall(text)
                for capture in captures:
                    if not os.path.isfile(os.path.join(directory, capture)):
                        failures.append('%s: %s was not written' % (where, capture))
                if text in dict(conversions).values():
                    with open(os.path.join(directory, 'photo.gif'), 'rb') as f:
                        if f.read(6) != b'GIF87a':
                            failures.append('%s: photo.gif is not a GIF87a' % where)
                    continue
                shots = tuple((c, png_size(os.path.join(directory, c))) for c in captures
                              if c.endswith('.png') and os.path.isfile(os.path.join(directory, c)))
                outcome.setdefault(number, {})[kind] = (tuple(sorted(listing(directory) - before)), shots)

        for number, by_kind in sorted(outcome.items()):
            seen = set(by_kind.values())
            if len(seen) > 1:
                detail = '; '.join('%s: files %s, shots %s' % (k, v[0], v[1])
                                   for k, v in sorted(by_kind.items()))
                failures.append('README line %d does not do the same for every picture: %s'
                                % (number, detail))

    for line in failures:
        print('FAIL ' + line)
    for line in skipped:
        print('SKIP ' + line)
    print('README examples: %d commands run, %d scripts looked for, %d failures'
          % (len(runnable), len(scripts), len(failures)))
    if failures:
        return 1
    return 77 if skipped else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
