#!/usr/bin/env python3
"""The file chooser on a large directory, through the whole program: how long the first page
takes to appear, and that paging shows every name in order. (The chooser's own time and heap
memory are measured in process by huemill_bench's BM_Chooser* cases.)

usage: large_directory.py BINARY [--files N] [--pages K | --all-pages] [--repeat R] [--check]

Makes N empty files (default 100000) named like a0000001.gif, B0000002.GIF, ... (letters of
both cases, so the order is the one without regard to case) in a tmpfs mounted for the run
(a directory under /tmp where mounting is not allowed), then runs BINARY headless:

  first page  "xG", Space, the directory, Return: the chooser's first page, then Esc and quit.
              Timed against the same run on an empty directory (median of R runs).
  paging      Return on the "MORE" marker K times (or through every page), each page's names
              read off the text screen and compared with the sorted names.

--check exits 1 when a page shows other names than it should (the smoke test of the suite);
the times and sizes are reported, never judged.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PER_PAGE = 59
MARKER = '\u00ab\u00abMORE\u00bb\u00bb'


def make_names(count):
    letters = 'aBcD'
    return ['%s%07d.%s' % (letters[i % 4], i, 'gif' if i % 3 else 'GIF') for i in range(count)]


def sorted_like_the_chooser(names):
    # Without regard to case; names equal but for case in byte order.
    return sorted(names, key=lambda n: (n.lower(), n))


def label(name):
    base = name[:-4] if len(name) > 4 else ''
    return base[:7] + '~' if len(base) > 8 else base


def run(binary, keys, cwd):
    """Runs the program on a key script; returns (seconds, status)."""
    script = os.path.join(cwd, 'keys.txt')
    with open(script, 'w', encoding='utf-8') as f:
        f.write(keys)
    started = time.perf_counter()
    proc = subprocess.Popen([binary, '--display=headless', '--keys=' + script], cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc.wait()
    return time.perf_counter() - started, proc.returncode


def page_names(text_file):
    with open(text_file, encoding='utf-8') as f:
        rows = f.read().split('\n')
    names = []
    for row in rows[9:21]:
        for column in range(5):
            cell = row[16 * column:16 * column + 8].rstrip()
            if cell == MARKER:
                return names
            if cell:
                names.append(cell)
    return names


class Place:
    """A tmpfs mounted for the run, or a plain temporary directory."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix='huemill-bigdir-')
        self.mounted = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=256m', 'tmpfs',
                                       self.path], capture_output=True).returncode == 0

    def close(self):
        if self.mounted:
            subprocess.run(['umount', self.path])
        shutil.rmtree(self.path, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('binary')
    parser.add_argument('--files', type=int, default=100000)
    parser.add_argument('--pages', type=int, default=20)
    parser.add_argument('--all-pages', action='store_true')
    parser.add_argument('--repeat', type=int, default=5)
    parser.add_argument('--check', action='store_true')
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)

    place = Place()
    try:
        listed = os.path.join(place.path, 'listed') + '/'
        empty = os.path.join(place.path, 'empty') + '/'
        work = os.path.join(place.path, 'work')
        for d in (listed, empty, work):
            os.makedirs(d)
        names = make_names(args.files)
        made = time.perf_counter()
        for name in names:
            open(listed + name, 'wb').close()
        made = time.perf_counter() - made
        expected = [label(n) for n in sorted_like_the_chooser(names)]
        print('%d files in %s (%s), made in %.1f s' % (
            args.files, listed, 'tmpfs' if place.mounted else 'not a tmpfs', made))

        def first_page(directory):
            return 'xG{Space}%s{Enter}{text %s/first.txt}{Esc}QY' % (directory, work)

        base = [run(binary, first_page(empty), work) for _ in range(args.repeat)]
        full = [run(binary, first_page(listed), work) for _ in range(args.repeat)]
        if any(r[1] != 0 for r in base + full):
            print('the program failed: statuses', [r[1] for r in base + full])
            return 1
        wrong = []
        if page_names(work + '/first.txt') != expected[:PER_PAGE]:
            wrong.append(0)
        base_time = statistics.median(r[0] for r in base)
        full_time = statistics.median(r[0] for r in full)
        print('first page: %.3f s for the run, %.3f s with an empty directory: the listing %.3f s'
              % (full_time, base_time, full_time - base_time))

        pages = (len(expected) + PER_PAGE - 1) // PER_PAGE
        turns = pages - 1 if args.all_pages else min(args.pages, pages - 1)
        keys = ['xG{Space}%s{Enter}' % listed]
        for page in range(1, turns + 1):
            # To the marker (slot 60, from slot 1: left wraps to 5, up wraps to the last row).
            keys.append('{Left}{Up}{Enter}{text %s/page%d.txt}' % (work, page))
        keys.append('{Esc}QY')
        seconds, status = run(binary, ''.join(keys), work)
        if status != 0:
            print('the paging run failed with status', status)
            return 1
        for page in range(1, turns + 1):
            want = expected[page * PER_PAGE:(page + 1) * PER_PAGE]
            if page_names('%s/page%d.txt' % (work, page)) != want:
                wrong.append(page)
        print('paging: %d pages turned in %.3f s (%.3f s a page)'
              % (turns, seconds, (seconds - full_time) / max(turns, 1)))
        if wrong:
            print('pages showing other names than they should:', wrong[:20])
        else:
            print('pages 1 to %d of %d show their names in order' % (turns + 1, pages))
        return 1 if wrong and args.check else 0
    finally:
        place.close()


if __name__ == '__main__':
    sys.exit(main())
