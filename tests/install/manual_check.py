#!/usr/bin/env python3
"""The manual page and the README name the same options, verbs, keys, files and exit statuses,
and the program's --help names the options the manual names.

Compared, each as an ordered list of labels:
  - every table of the README's "Running", "Key scripts", "The screens and their keys" (one per
    screen, by its bold name) and "Files" against the labelled list (.TP) of the manual's
    OPTIONS, KEY SCRIPTS, SCREENS AND KEYS (one .SS per screen) and FILES ("Pictures and work
    files"); the screens themselves, in order, including those described without a table;
  - the {Key} names of the key scripts, and the exit statuses;
  - the options (names and literal values) of the README's "Running" section and of any section
    whose heading names a verb, against the manual's OPTIONS and COMMANDS;
  - the verbs: those of the README's synopsis, of `huemill --help` and the manual's COMMANDS;
  - `huemill --help`: its own options against OPTIONS, and the options its line for a verb
    names must be among that verb's in COMMANDS (the line may leave some out as [OPTIONS]);
    `huemill VERB --help` against that verb's subsection.
The manual must also format without a single groff warning.

usage: manual_check.py README MANPAGE BINARY
"""

import os
import re
import subprocess
import sys

OPTION = re.compile(r'--([a-z][a-z0-9-]*)(?:=([A-Za-z0-9|_.-]+))?')
NAMED_KEY = re.compile(r'\{([A-Z][A-Za-z0-9]*)\}')


# ---- the README ---------------------------------------------------------------------------

def markdown_sections(text):
    """[(level, title, lines)] for every heading; a section's lines stop at the next heading."""
    sections, current = [], (0, '', [])
    for line in text.splitlines():
        heading = re.match(r'^(#+)\s+(.*)$', line)
        if heading:
            sections.append(current)
            current = (len(heading.group(1)), heading.group(2).strip(), [])
        else:
            current[2].append(line)
    sections.append(current)
    return sections


def own_lines(sections, title):
    """The lines of the section titled `title`, without its subsections."""
    for _, name, lines in sections:
        if name == title:
            return lines
    raise SystemExit(f'FAIL: the README has no section "{title}"')


def with_subsections(sections, title):
    """The lines of the section titled `title` and of every section below it."""
    for i, (level, name, lines) in enumerate(sections):
        if name == title:
            collected = list(lines)
            for deeper, _, more in sections[i + 1:]:
                if deeper <= level:
                    break
                collected += more
            return collected
    raise SystemExit(f'FAIL: the README has no section "{title}"')


def plain_markdown(cell):
    return re.sub(r'\s+', ' ', cell.replace('`', '').replace('**', '')).strip()


def table_labels(lines):
    """The first cells of the body rows of every table in `lines`, in order."""
    labels = []
    for i, line in enumerate(lines):
        if not line.startswith('|') or re.match(r'^\|[-| :]+\|$', line):
            continue
        if i + 1 < len(lines) and re.match(r'^\|[-| :]+\|$', lines[i + 1]):
            continue  # a header row
        labels.append(plain_markdown(line.split('|')[1]))
    return labels


def screens_of_readme(lines):
    """{screen name: [key labels]} from the bold paragraph heads, in order."""
    paragraphs = {}
    current = None
    for line in lines:
        head = re.match(r'^\*\*([^*]+?)\.?\*\*', line)
        if head:
            current = normal_screen(head.group(1))
            paragraphs[current] = []
        elif current is not None:
            paragraphs[current].append(line)
    return {name: table_labels(body) for name, body in paragraphs.items()}


# ---- the manual page ----------------------------------------------------------------------

ESCAPES = {r'\-': '-', r'\~': ' ', r'\|': '', r'\^': '', r'\&': '', r'\c': '', r'\e': '\\',
           r'\(mu': '×', r'\(em': '—', r'\(en': '–', r'\(lq': '“', r'\(rq': '”', r"\(aq": "'",
           r'\[ti]': '~'}


def plain_roff(text):
    text = re.sub(r'\\f(\[[^\]]*\]|\(..|.)', '', text)
    text = re.sub(r'\\\[u([0-9A-Fa-f]{4,5})\]', lambda m: chr(int(m.group(1), 16)), text)
    for escape, replacement in ESCAPES.items():
        text = text.replace(escape, replacement)
    return text


def macro_text(line):
    """The text a line of the page sets: request arguments joined as the macro joins them."""
    if not line.startswith('.'):
        return plain_roff(line)
    parts = line[1:].split(None, 1)
    macro, rest = parts[0], parts[1] if len(parts) > 1 else ''
    arguments = [a if a[:1] != '"' else a[1:-1] for a in re.findall(r'"[^"]*"|\S+', rest)]
    joiner = ' ' if macro in ('B', 'I', 'SM', 'SH', 'SS', 'OP') else ''
    return plain_roff(joiner.join(arguments))


def manual_sections(text):
    """{(SH title, SS title or ''): lines} of the page."""
    sections, key = {}, ('', '')
    for line in text.splitlines():
        if line.startswith('.SH '):
            key = (macro_text(line), '')
        elif line.startswith('.SS '):
            key = (key[0], macro_text(line))
        sections.setdefault(key, []).append(line)
    return sections


def manual_labels(lines):
    """The labels of the .TP (and .TQ) items, in order."""
    return [re.sub(r'\s+', ' ', macro_text(lines[i + 1])).strip()
            for i, line in enumerate(lines[:-1]) if line in ('.TP', '.TQ')]


def manual_text(lines):
    return ' '.join(macro_text(line) for line in lines if not line.startswith('.\\"'))


def normal_screen(name):
    return name.strip().rstrip('.').lower()


# ---- options ------------------------------------------------------------------------------

def options_in(text):
    """Option names, and name=value for each literal value (placeholders such as FILE, KIND or
    - name no value)."""
    found = set()
    for name, values in OPTION.findall(text):
        found.add('--' + name)
        for value in values.split('|') if values else []:
            if re.fullmatch(r'[a-z]+', value):
                found.add(f'--{name}={value}')
    return found


SYNOPSIS_VERB = re.compile(r'^\s*(?:usage:\s*)?(?:build/)?huemill\s+([a-z]+)\b')


def synopsis_verbs(lines):
    """The verbs a synopsis names, one line each (`huemill VERB ...`), in order."""
    return [m.group(1) for m in map(SYNOPSIS_VERB.match, lines) if m]


def usage_parts(text):
    """The main program's part of a usage text, and {verb: its lines}. The synopsis is the first
    paragraph; a line naming a verb and the lines that continue it are that verb's."""
    main, verbs, current, in_synopsis = [], {}, None, True
    for line in text.splitlines():
        if not line.strip():
            in_synopsis, current = False, None
        verb = SYNOPSIS_VERB.match(line) if in_synopsis else None
        if verb:
            current = verb.group(1)
        elif in_synopsis and re.match(r'^\s*(?:usage:\s*)?huemill\b', line):
            current = None
        if current:
            verbs.setdefault(current, []).append(line)
        else:
            main.append(line)
    return '\n'.join(main), {verb: '\n'.join(lines) for verb, lines in verbs.items()}


def program_help(binary, verb):
    command = [binary] + ([verb] if verb else []) + ['--help']
    run = subprocess.run(command, capture_output=True, text=True, timeout=30)
    return run.stdout if run.returncode == 0 else None


# ---- the check ----------------------------------------------------------------------------

class Check:
    def __init__(self):
        self.failures = 0

    def same(self, what, readme, manual, left='README', right='manual'):
        if readme == manual:
            return
        self.failures += 1
        print(f'FAIL: {what} differ')
        if isinstance(readme, set):
            print(f'  only in the {left}: {sorted(readme - manual)}')
            print(f'  only in the {right}: {sorted(manual - readme)}')
        else:
            print(f'  {left}: {readme}\n  {right}: {manual}')

    def within(self, what, part, whole, left='program'):
        if part <= whole:
            return
        self.failures += 1
        print(f'FAIL: {what} differ')
        print(f'  only in the {left}: {sorted(part - whole)}')


def groff_warnings(page):
    env = dict(os.environ, LC_ALL='C.UTF-8', MANROFFSEQ='', MANWIDTH='80')
    run = subprocess.run(['man', '--warnings', '-E', 'UTF-8', '-l', '-Tutf8', '-Z', page],
                         capture_output=True, text=True, env=env, timeout=60)
    return run.stderr.strip() or (f'man exited {run.returncode}' if run.returncode else '')


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    readme_path, page_path, binary = argv[1:]
    readme = markdown_sections(open(readme_path, encoding='utf-8').read())
    page = manual_sections(open(page_path, encoding='utf-8').read())
    check = Check()

    def page_part(section, subsection=''):
        if (section, subsection) not in page:
            raise SystemExit(f'FAIL: the manual has no {section} {subsection}'.rstrip())
        return page[(section, subsection)]

    running = with_subsections(readme, 'Running')
    key_scripts = with_subsections(readme, 'Key scripts')
    check.same('the options table', table_labels(own_lines(readme, 'Running')),
               manual_labels(page_part('OPTIONS')))
    check.same('the key-script commands', table_labels(key_scripts),
               manual_labels(page_part('KEY SCRIPTS')))
    check.same('the named keys of key scripts', set(NAMED_KEY.findall('\n'.join(key_scripts))),
               set(NAMED_KEY.findall(manual_text(page_part('KEY SCRIPTS')))))

    readme_screens = screens_of_readme(with_subsections(readme, 'The screens and their keys'))
    page_screens = {normal_screen(sub): manual_labels(lines) for (section, sub), lines in page.items()
                    if section == 'SCREENS AND KEYS' and sub}
    check.same('the screens', list(readme_screens), list(page_screens))
    for screen in readme_screens.keys() & page_screens.keys():
        check.same(f'the keys of "{screen}"', readme_screens[screen], page_screens[screen])

    check.same('the files', table_labels(with_subsections(readme, 'Files')),
               manual_labels(page_part('FILES', 'Pictures and work files')))
    statuses = re.search(r'Exit status: (.*?)(?:\n\n|$)', '\n'.join(running), re.S)
    check.same('the exit statuses',
               re.findall(r'(?:^|, )(\d+) ', statuses.group(1)) if statuses else [],
               manual_labels(page_part('EXIT STATUS')))

    # Options and verbs: the program's own help, the README and the manual.
    main_help = program_help(binary, None)
    if main_help is None:
        raise SystemExit(f'FAIL: {binary} --help failed')
    main_usage, usage_verbs = usage_parts(main_help)
    page_options = options_in(manual_text(page_part('OPTIONS')))
    check.same('the options of --help', options_in(main_usage), page_options, 'program', 'manual')
    verbs = [sub for (section, sub) in page if section == 'COMMANDS' and sub]
    readme_synopsis = [line for line in own_lines(readme, 'Running') if line.startswith('    ')]
    check.same('the verbs', synopsis_verbs(readme_synopsis), verbs)
    check.same('the verbs of --help', list(usage_verbs), verbs, 'program', 'manual')
    readme_options = options_in('\n'.join(running))
    for verb in verbs:
        verb_help = program_help(binary, verb)
        if verb_help is None:
            check.failures += 1
            print(f'FAIL: the manual documents "{verb}", but "huemill {verb} --help" fails')
            continue
        verb_options = options_in(manual_text(page_part('COMMANDS', verb)))
        check.same(f'the options of {verb} --help', options_in(verb_help), verb_options,
                   'program', 'manual')
        check.within(f'the options of {verb} in --help', options_in(usage_verbs.get(verb, '')),
                     verb_options)
        page_options |= verb_options
        for _, title, lines in readme:
            if re.search(rf'\b{verb}\b', title, re.I):
                readme_options |= options_in('\n'.join(lines))
    check.same('the options', readme_options, page_options)

    warnings = groff_warnings(page_path)
    if warnings:
        check.failures += 1
        print(f'FAIL: groff warns about the manual:\n{warnings}')

    if check.failures:
        return 1
    print('PASS: the manual, the README and --help name the same options, verbs, keys, files '
          'and exit statuses')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
