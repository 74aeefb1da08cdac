#!/usr/bin/env python3
"""Runs every example of the README as written.

usage: readme_examples_test.py PATH/TO/huemill PATH/TO/README.md

The examples are the README's indented code blocks that start with a command. They run in a
temporary directory, with a `huemill` on the PATH that is the program under test (its modules
beside it) and HOME set to a directory of its own, so the lines run exactly as they stand:

  * the key-script examples and the others run in each picture directory, which holds one GIF
    named photo.gif: 320 x 200 with 16 colours (no size question), 640 x 480 with 16 colours,
    1024 x 768 with 256 colours; and in a directory holding a JPEG, photo.jpg, where the
    README's conversion lines (those reading photo.jpg) run first and must leave what they say
    (the PHOTO.BLD/PHOTO.PLT pair and a GIF87a PHOTO.GIF), which the later examples then open;
  * the examples of the verbs' section run in a directory of the pictures they name (made from
    the test's own pictures with ImageMagick: photo.webp, scan.png, old.gif, ~/Pictures/ and
    photos/ with JPEGs).

Every line must end with status 0, and a key script must not run out ("key script ended"); a key
script's {shot}, {text} and {attr} captures must be written, and each example must write the
same files (names compared without regard to case: a picture imported as PHOTO.GIF is saved as
PHOTO16.GIF), and shots of the same size, in every picture directory: an example that works for
one size of picture only (its keys taken by the size question) differs there. Every line that
runs `huemill import` or `huemill convert` must write, afresh, the files its arguments name, each
of its kind: the pair or NAME.GIF of import, the GIF87a with the mode's screen, the indexed PNG
with its pHYs, the four plane files of convert.

"bash SCRIPT" lines (building, benchmarks, fuzzing: CI runs them, or they take an hour) are only
checked to name a script that exists; "sudo" lines (installing the package on this machine) are
left to the test `package`, which installs it into a fresh root. Exit status 0 when all pass, 1
on a failure, 77 (skipped) when a tool an example needs is missing and nothing failed.
"""

import glob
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
COMMANDS = {'bash', 'printf', 'build/huemill', 'huemill', 'convert', 'mkdir', 'find'}
# The programs each command needs besides the shell's own.
NEEDS = {'convert': ['convert']}
CAPTURE = re.compile(r'\{(?:shot|text|attr) ([^}]+)\}')
VERB = re.compile(r'(?:^|\s)((?:build/)?huemill)\s+(import|convert)\b')
# The section whose examples run on the pictures they name.
VERBS_SECTION = 'The verbs: `import` and `convert`'
# Files an example names that earlier examples save only from a picture of a given name.
SAVED_FROM = {'photo16.GIF': 'photo.gif'}

# The screen of each video-mode menu key (X: --size, 640 x 480 by default).
MODE_SCREENS = {'1': (320, 200), '2': (640, 200), '3': (640, 350), 'L': (640, 350),
                '4': (640, 480), '5': (640, 480), '6': (640, 480), '7': (640, 480),
                '8': (640, 480), 'A': (800, 560), 'E': (800, 600), 'P': (800, 600),
                'T': (800, 600), 'V': (800, 600), 'X': (640, 480)}
PLANE_FILES = ('REDPLANE.PCX', 'GRNPLANE.PCX', 'BLUPLANE.PCX', 'WHTPLANE.PCX')
# The options of each verb that take a value, and those that do not.
VERB_OPTIONS = {
    'import': ({'--dir'}, {'--fit', '--fill', '--stretch', '--gif'}),
    'convert': ({'--mode', '--size', '--factor', '--palette', '--tune', '--gif', '--gif-dir',
                 '--pcx', '--pcx-dir', '--png', '--png-dir'}, {'--fit', '--fill', '--stretch'}),
}


def examples(readme):
    """The code blocks as (section title, [(line number, text)]), blank lines dropped."""
    blocks, block, previous, section = [], None, '', ''
    with open(readme, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            heading = re.match(r'^#+\s+(.*)$', line)
            if heading:
                section = heading.group(1).strip()
            if line.startswith('    ') and (block is not None or previous.strip() == ''):
                if block is None:
                    block = []
                    blocks.append((section, block))
                block.append((number, line[4:]))
            elif line.strip() == '' and block is not None:
                pass  # a blank line inside a block
            else:
                block = None
            previous = line
    return blocks


def classify(blocks):
    """Commands to run, as (line number, text, section), and scripts to look for; the synopses
    (a first line with [--options]) and text blocks are left out."""
    commands, scripts = [], []
    for section, block in blocks:
        first = block[0][1].split()[0]
        if first not in COMMANDS or ' [--' in block[0][1]:
            continue
        for number, text in block:
            words = text.split()
            if words[0] == 'bash':
                scripts.append((number, words[1]))
            elif words[0] == 'sudo':
                continue  # installing on this machine: the test `package` does it in a fresh root
            else:
                commands.append((number, text, section))
    return commands, scripts


def picture(width, height, bits, seed):
    colours = 1 << bits
    return xc.make_gif(width, height, bits, xc.ramp_palette(colours, seed),
                       xc.scene(width, height, colours, seed))


def photo_ppm(w, h):
    """A photograph-like picture of gradients, as a binary PPM."""
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            pixels += bytes(((x * 255) // w, (y * 255) // h, ((x + y) * 3) & 0xFF))
    return b'P6 %d %d 255\n' % (w, h) + bytes(pixels)


def magick(source, target):
    """ImageMagick's convert from a file, or from bytes (given with their format) on its input."""
    if isinstance(source, tuple):
        kind, data = source
        subprocess.run(['convert', kind + ':-', target], input=data, check=True,
                       stderr=subprocess.DEVNULL)
    else:
        subprocess.run(['convert', source, target], check=True, stderr=subprocess.DEVNULL)


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    return struct.unpack('>II', head[16:24]) if head[:8] == b'\x89PNG\r\n\x1a\n' else None


# ---- what a verb's line says it writes ------------------------------------------------------

def stem(path):
    name = os.path.basename(path)
    dot = name.rfind('.')
    return name if dot <= 0 else name[:dot]


def shell_words(text, directory, env, stdin=None):
    """The words of `text` as bash expands them in `directory` (globs, ~, quotes), and then those
    given NUL-separated on stdin."""
    proc = subprocess.run(['bash', '-c', 'printf "%s\\0" ' + text], cwd=directory, env=env,
                          capture_output=True, check=True)
    words = proc.stdout.decode().split('\0')[:-1]
    return words + ([w for w in stdin.split('\0') if w] if stdin else [])


def verb_call(text, directory, env):
    """(verb, arguments) of a line that runs a verb, its pictures expanded as the line will;
    arguments that xargs adds are those the commands before its pipe print."""
    segments = text.split(' | ')
    for i, segment in enumerate(segments):
        match = VERB.search(segment)
        if not match:
            continue
        stdin = None
        if 'xargs' in segment[:match.start(1)]:
            if ' -0' not in segment[:match.start(1)]:
                raise ValueError('an xargs without -0 in "%s"' % text)
            stdin = subprocess.run(['bash', '-c', ' | '.join(segments[:i])], cwd=directory,
                                   env=env, capture_output=True, check=True).stdout.decode()
        words = shell_words(segment[match.end(1):], directory, env, stdin)
        return words[0], words[1:]
    return None


def parse_verb(verb, arguments):
    """({option: value or True}, pictures)."""
    valued, flags = VERB_OPTIONS[verb]
    options, pictures, i = {}, [], 0
    while i < len(arguments):
        word = arguments[i]
        name, equals, value = word.partition('=')
        if name in valued:
            if not equals:
                i += 1
                value = arguments[i]
            options[name] = value
        elif word in flags:
            options[word] = True
        elif word.startswith('--'):
            raise ValueError('the test does not know the option %s of %s' % (word, verb))
        else:
            pictures.append(word)
        i += 1
    return options, pictures


def expected_files(verb, options, pictures):
    """[(path, kind, detail)] the line says it writes."""
    files = []
    if verb == 'import':
        for p in pictures:
            directory = options.get('--dir') or os.path.dirname(p)
            name = stem(p).upper()[:8] or 'NONAME'
            if options.get('--gif'):
                files.append((os.path.join(directory, name + '.GIF'), 'gif', (320, 200)))
            else:
                files.append((os.path.join(directory, name + '.BLD'), 'bld', None))
                files.append((os.path.join(directory, name + '.PLT'), 'plt', None))
        return files
    key = options['--mode'].upper()
    screen = MODE_SCREENS[key]
    if key == 'X' and '--size' in options:
        screen = tuple(int(n) for n in options['--size'].lower().split('x'))
    if '--gif' in options:
        files.append((options['--gif'], 'gif', screen))
    if '--png' in options:
        files.append((options['--png'], 'png', screen))
    if '--pcx' in options:
        files += [(os.path.join(options['--pcx'], f), 'pcx', None) for f in PLANE_FILES]
    for p in pictures:
        if '--gif-dir' in options:
            files.append((os.path.join(options['--gif-dir'], stem(p) + '.GIF'), 'gif', screen))
        if '--png-dir' in options:
            files.append((os.path.join(options['--png-dir'], stem(p) + '.PNG'), 'png', screen))
        if '--pcx-dir' in options:
            files += [(os.path.join(options['--pcx-dir'], stem(p), f), 'pcx', None)
                      for f in PLANE_FILES]
    return files


def png_chunks(data):
    chunks, at = {}, 8
    while at + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunks.setdefault(kind, data[at + 8:at + 8 + length])
        at += 12 + length
    return chunks


def wrong_kind(path, kind, detail):
    """Why the file at path is not what the line says, or None."""
    with open(path, 'rb') as f:
        data = f.read()
    if kind == 'gif':
        if data[:6] != b'GIF87a':
            return 'is not a GIF87a'
        if struct.unpack('<HH', data[6:10]) != detail:
            return 'has the logical screen %s, not %s' % (struct.unpack('<HH', data[6:10]), detail)
    elif kind == 'png':
        if data[:8] != b'\x89PNG\r\n\x1a\n':
            return 'is not a PNG'
        chunks = png_chunks(data)
        width, height, depth, colour = struct.unpack('>IIBB', chunks[b'IHDR'][:10])
        if (width, height) != detail or (depth, colour) != (4, 3) or b'pHYs' not in chunks:
            return ('is %d x %d, depth %d, colour type %d, pHYs %s; expected %s, 4-bit indexed '
                    'with pHYs' % (width, height, depth, colour, b'pHYs' in chunks, detail))
    elif kind == 'pcx':
        if data[:1] != b'\x0a' or data[3:4] != b'\x01':
            return 'is not a one-bit PCX'
    elif kind in ('bld', 'plt'):
        head = {'bld': bytes.fromhex('FD00A0000000FA'), 'plt': bytes.fromhex('FD000000000003')}
        size = {'bld': 7 + 64000, 'plt': 7 + 768}
        if data[:7] != head[kind] or len(data) != size[kind]:
            return 'is not a .%s memory image of %d bytes' % (kind.upper(), size[kind])
    return None


def stamp(path):
    """What changes when a file is written again (the program replaces it by a rename)."""
    st = os.lstat(path)
    return (st.st_ino, st.st_mtime_ns)


def stamps(*directories):
    """{path: stamp} of every file under the directories."""
    return {os.path.join(dirpath, name): stamp(os.path.join(dirpath, name))
            for top in directories for dirpath, _, names in os.walk(top) for name in names}


# ---- the run --------------------------------------------------------------------------------

def listing(directory):
    found = set()
    for dirpath, dirnames, names in os.walk(directory):
        dirnames[:] = [d for d in dirnames if os.path.relpath(os.path.join(dirpath, d),
                                                              directory) != 'build']
        for name in names:
            found.add(os.path.relpath(os.path.join(dirpath, name), directory).casefold())
    return found


def run_line(text, directory, env):
    return subprocess.run(['bash', '-c', 'set -o pipefail; ' + text], cwd=directory, env=env,
                          capture_output=True, timeout=120)


def link_program(binary, directory):
    """The program and its modules, linked into directory."""
    os.makedirs(directory, exist_ok=True)
    os.symlink(binary, os.path.join(directory, 'huemill'))
    for module in glob.glob(os.path.join(os.path.dirname(binary), 'huemill-*.so')):
        os.symlink(module, os.path.join(directory, os.path.basename(module)))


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
    for number, text, section in commands:
        missing = [p for p in NEEDS.get(text.split()[0], []) if shutil.which(p) is None]
        if missing:
            skipped.append('README line %d needs %s' % (number, ', '.join(missing)))
        else:
            runnable.append((number, text, section))
    conversions = [c for c in runnable if 'photo.jpg' in c[1]]
    conversion_lines = {c[0] for c in conversions}
    verb_examples = [c for c in runnable if c[2] == VERBS_SECTION and c not in conversions]
    others = [c for c in runnable if c not in conversions and c not in verb_examples]
    magick_here = shutil.which('convert') is not None
    if not magick_here:
        skipped.append('the JPEG picture and the pictures of the verbs\' examples need '
                       'ImageMagick\'s convert')

    with tempfile.TemporaryDirectory(prefix='huemill-readme-') as top:
        home = os.path.join(top, 'home')
        os.makedirs(home)
        link_program(binary, os.path.join(top, 'bin'))
        env = dict(os.environ, HOME=home,
                   PATH=os.path.join(top, 'bin') + os.pathsep + os.environ.get('PATH', ''))

        gifs = {'320x200x16': picture(320, 200, 4, 31), '640x480x16': picture(640, 480, 4, 32),
                '1024x768x256': picture(1024, 768, 8, 33)}
        directories = {}
        for name, data in gifs.items():
            directories[name] = os.path.join(top, name)
            os.makedirs(directories[name])
            with open(os.path.join(directories[name], 'photo.gif'), 'wb') as f:
                f.write(data)
        jpeg = ('ppm', photo_ppm(500, 375))
        if magick_here:
            directories['jpeg'] = os.path.join(top, 'jpeg')
            os.makedirs(directories['jpeg'])
            magick(jpeg, os.path.join(directories['jpeg'], 'photo.jpg'))
        for directory in directories.values():
            link_program(binary, os.path.join(directory, 'build'))

        # The pictures the verbs' examples name.
        verbs_directory = os.path.join(top, 'verbs')
        if magick_here:
            os.makedirs(os.path.join(verbs_directory, 'photos'))
            os.makedirs(os.path.join(home, 'Pictures'))
            source_gifs = {}
            for name, data in gifs.items():
                source_gifs[name] = os.path.join(top, name + '.gif')
                with open(source_gifs[name], 'wb') as f:
                    f.write(data)
            made = [(jpeg, 'photo.webp'), (source_gifs['1024x768x256'], 'scan.png'),
                    (source_gifs['320x200x16'], os.path.join(home, 'Pictures', 'beach.jpg')),
                    (jpeg, os.path.join(home, 'Pictures', 'Holiday-2024.jpg')),
                    (source_gifs['640x480x16'], 'photos/garden.jpg'),
                    (source_gifs['1024x768x256'], 'photos/harbour.jpg'),
                    (jpeg, 'photos/sunset.jpg')]
            for source_picture, target in made:
                magick(source_picture, os.path.join(verbs_directory, target))
            # An old picture is a GIF87a, read by the program's own reader.
            shutil.copy(source_gifs['640x480x16'], os.path.join(verbs_directory, 'old.gif'))

        # What each line left behind, by directory: (new files, shot sizes).
        outcome = {}
        runs = [(kind, directory, (conversions if kind == 'jpeg' else []) + others)
                for kind, directory in directories.items()]
        if magick_here:
            runs.append(('verbs', verbs_directory, verb_examples))
        for kind, directory, lines in runs:
            for number, text, _ in lines:
                where = 'README line %d (%s)' % (number, kind)
                needed = [p for f, p in SAVED_FROM.items() if f in text]
                if any(not os.path.exists(os.path.join(directory, p)) for p in needed):
                    continue  # the line is about a picture of another name
                try:
                    call = verb_call(text, directory, env)
                    expected = expected_files(call[0], *parse_verb(*call)) if call else []
                except (ValueError, KeyError, subprocess.CalledProcessError) as error:
                    failures.append('%s: cannot tell what it writes: %s' % (where, error))
                    continue
                before_files = stamps(directory, home)
                before = listing(directory)
                proc = run_line(text, directory, env)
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
                for path, file_kind, detail in expected:
                    full = os.path.join(directory, path)
                    if not os.path.isfile(full):
                        failures.append('%s: %s was not written' % (where, path))
                    elif before_files.get(full) == stamp(full):
                        failures.append('%s: %s was there before and not written' % (where, path))
                    elif why := wrong_kind(full, file_kind, detail):
                        failures.append('%s: %s %s' % (where, path, why))
                if kind == 'verbs' or number in conversion_lines:
                    continue
                shots = tuple((c, png_size(os.path.join(directory, c))) for c in captures
                              if c.endswith('.png') and os.path.isfile(os.path.join(directory, c)))
                outcome.setdefault(number, {})[kind] = (tuple(sorted(listing(directory) - before)),
                                                        shots)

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
