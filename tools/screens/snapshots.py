#!/usr/bin/env python3
"""Photographs every screen of a fixed set of scripted runs, so two builds can be compared
screen by screen.

usage: snapshots.py PATH/TO/huemill OUTDIR [CASE-NAME-SUBSTRING ...]

The runs are the cross-check's cases (tests/reference/crosscheck.py) and a few more that reach
the screens no output file shows (notes, refusals, traps). Before every key of every run the
text screen ({text}), the attributes ({attr}) and a picture ({shot}) are written to
OUTDIR/CASE/NNN.txt, .attr and .png; the files the run wrote go to OUTDIR/CASE/files/. Two
builds agree when `diff -r` of their OUTDIRs finds nothing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tests', 'reference'))

import crosscheck as xc  # noqa: E402

# name, inputs, adapter, key script (the corpus' first GIF is picked with G{Enter}).
EXTRA = [
    ('notes-and-user-mode', 'plasma', 'vga', 'xG{Enter}XH{Space}Y&H25{Enter}640{Enter}480{Enter}'
     '20{Enter}{Enter}UM{Enter}N{Esc}QY'),
    ('chooser-path-prompt', 'plasma', 'vga', 'xG{Space}nowhere{Enter}nowhere/{Enter}{Esc}QY'),
    ('chooser-moves', ['plasma', 'quarter', 'mono'], 'vga',
     'xG{Right}{Right}{Down}{Left}{Up}{Esc}B{Esc}QN3N{Esc}QY'),
    ('missing-output-directory', 'plasma', 'vga',
     'xG{Enter}3Y{Enter}nodir/{Enter}{Enter}NC{Enter}x4NC{Esc}QY'),
    ('tiny-output', 'plasma', 'vga', 'xG{Enter}XY&H25{Enter}8{Enter}2{Enter}1{Enter}{Enter}'
     '{Enter}N{Esc}QY'),
    ('fine-tuning-screen', 'plasma', 'vga', 'xG{Enter}F1{Enter}2{Enter}{Enter}{Enter}{Enter}'
     '{Enter}{Enter}{Enter}{Enter}QY'),
    ('mono-refused', 'plasma', 'mono', 'x'),
    ('ega-lab-pcx', 'quarter', 'ega', 'xG{Enter}YLNCR+DP{Esc}QY'),
]

TOKEN = re.compile(r'\{\{|\}\}|\{[^}]*\}|.', re.S)


def with_captures(script, out_dir):
    """The script with {text}, {attr} and {shot} before every key."""
    parts, n = [], 0
    for token in TOKEN.findall(script):
        if token.startswith('{') and token not in ('{{',) and ' ' in token:
            continue  # the case's own captures are replaced by ours
        base = os.path.join(out_dir, '%03d' % n)
        parts.append('{text %s.txt}{attr %s.attr}{shot %s.png}' % (base, base, base))
        parts.append(token)
        n += 1
    base = os.path.join(out_dir, '%03d' % n)
    # The last screen: captured when the program asks for a key the script no longer has.
    parts.append('{text %s.txt}{attr %s.attr}{shot %s.png}' % (base, base, base))
    return ''.join(parts)


def run(binary, name, inputs, adapter, script, corpus, out_root, files_before=None):
    out_dir = os.path.join(out_root, name)
    os.makedirs(out_dir)
    # A fixed place: the screens show the directory, and two builds must show the same one.
    top = os.path.join(tempfile.gettempdir(), 'huemill-snapshots')
    shutil.rmtree(top, ignore_errors=True)
    run_dir = os.path.join(top, 'run')
    os.makedirs(os.path.join(run_dir, 'o2'))
    given = set()
    for input_name in (inputs if isinstance(inputs, list) else [inputs]):
        names, data, _ = corpus[input_name]
        if not isinstance(names, tuple):
            names, data = (names,), (data,)
        for n, d in zip(names, data):
            with open(os.path.join(run_dir, n), 'wb') as f:
                f.write(d)
            given.add(n)
    for rel, d in (files_before or {}).items():
        with open(os.path.join(run_dir, rel), 'wb') as f:
            f.write(d)
        given.add(rel)
    keys = os.path.join(top, 'keys.txt')
    with open(keys, 'w', encoding='utf-8') as f:
        f.write(with_captures(script, out_dir))
    proc = subprocess.run([binary, '--display=headless', '--keys=' + keys,
                           '--adapter=' + adapter], cwd=run_dir, capture_output=True,
                          timeout=120)
    with open(os.path.join(out_dir, 'status'), 'w') as f:
        f.write('%d\n%s' % (proc.returncode, proc.stderr.decode(errors='replace')))
    files = os.path.join(out_dir, 'files')
    for dirpath, _, names in os.walk(run_dir):
        for fname in names:
            rel = os.path.relpath(os.path.join(dirpath, fname), run_dir)
            if rel in given:
                continue
            target = os.path.join(files, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(dirpath, fname), target)


def main(argv):
    if len(argv) < 3:
        print(next(line for line in __doc__.splitlines() if line.startswith('usage')))
        return 2
    binary, out_root, filters = os.path.abspath(argv[1]), argv[2], argv[3:]
    if os.path.exists(out_root):
        shutil.rmtree(out_root)
    corpus = xc.build_corpus()
    count = 0
    for case in xc.CASES:
        if filters and not any(f in case[0] for f in filters):
            continue
        script = xc.key_script(case, corpus, os.devnull)
        run(binary, case[0], case[1], case[2], script, corpus, out_root,
            case[4] if len(case) > 4 else None)
        count += 1
    for name, inputs, adapter, script in EXTRA:
        if filters and not any(f in name for f in filters):
            continue
        run(binary, name, inputs, adapter, script, corpus, out_root)
        count += 1
    print('%d runs photographed into %s' % (count, out_root))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
