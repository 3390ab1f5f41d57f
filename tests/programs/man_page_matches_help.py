#!/usr/bin/env python3
"""The man page and --help of a program agree, so neither drifts from the other, and both fit
a terminal of 80 columns.

    man_page_matches_help.py PROGRAM MAN_PAGE

- They name the same options: read from the --help lines that begin with one (after
  indentation), and from the man page's OPTIONS section.
- They list the same exit statuses: the --help lines under "Exit status:" that begin with a
  number, and the tags of the man page's EXIT STATUS section.
- Every --help line fits 80 columns; man renders the page at 80 columns without a warning
  and without a longer line.
- The man page's SEE ALSO names each of the project's other programs.

Run without a display: --help must not need one.
"""
import os
import re
import subprocess
import sys

# The project's programs: each page points to the other two.
PROGRAMS = ("zelvora", "zelvora-cli", "zelvora-sim")
COLUMNS = 80
OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")


def help_text(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([program, "--help"], env=env, capture_output=True, text=True,
                          check=True, timeout=30).stdout


def help_options(text):
    options = set()
    for line in text.splitlines():
        if re.match(r"\s+-", line):
            # The option column ends where two spaces begin the explanation.
            options |= set(OPTION.findall(re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]))
    return options


def plain_text(troff):
    text = troff.replace("\\-", "-").replace("\\(en", "-")
    return re.sub(r"\\f[BIRP]|\\f\(..", "", text)


def help_exit_statuses(text):
    block = re.search(r"^Exit status:\n((?:[ \t].*\n?)*)", text, re.M)
    return set(re.findall(r"^  (\d+) ", block.group(1), re.M)) if block else set()


def section(text, name):
    """The troff lines of section name, up to the next .SH."""
    found = re.search(r"^\.SH %s$(.*?)(?=^\.SH |\Z)" % re.escape(name), text, re.M | re.S)
    return found.group(1) if found else None


def tags(lines):
    """The tags of a section's .TP paragraphs: the line after each .TP."""
    lines = lines.splitlines()
    return [line for previous, line in zip(lines, lines[1:]) if previous.strip() == ".TP"]


def man_options(text):
    options = set()
    for tag in tags(section(text, "OPTIONS") or ""):
        options |= set(OPTION.findall(tag))
    return options


def man_exit_statuses(text):
    statuses = set()
    for tag in tags(section(text, "EXIT STATUS") or ""):
        statuses |= set(re.findall(r"\b\d+\b", tag))
    return statuses


def rendered(page):
    """The page as man shows it at 80 columns, and what groff warned about."""
    env = dict(os.environ, MANWIDTH=str(COLUMNS), LC_ALL="C.UTF-8")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    shown = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True,
                           text=True, timeout=60)
    return shown.stdout, shown.stderr


def wide_lines(text):
    return [line for line in text.splitlines() if len(line) > COLUMNS]


def faults(program, page):
    name = os.path.basename(program)
    usage = help_text(program)
    troff = open(page, encoding="utf-8").read()
    text = plain_text(troff)
    in_help, in_page = help_options(usage), man_options(text)
    if not in_help:
        yield f"{name} --help names no options"
    if section(text, "OPTIONS") is None:
        yield f"{page}: no OPTIONS section"
    for option in sorted(in_help - in_page):
        yield f"{page}: {option} is in --help but not among the OPTIONS"
    for option in sorted(in_page - in_help):
        yield f"{page}: {option} is among the OPTIONS but not in --help"

    help_statuses, page_statuses = help_exit_statuses(usage), man_exit_statuses(text)
    if not page_statuses:
        yield f"{page}: no exit status in EXIT STATUS"
    if help_statuses != page_statuses:
        yield (f"exit statuses: --help lists {sorted(help_statuses, key=int)}, "
               f"the man page {sorted(page_statuses, key=int)}")

    for line in wide_lines(usage):
        yield f"{name} --help: a line of {len(line)} columns: {line}"
    shown, warnings = rendered(page)
    if warnings:
        yield f"man --warnings at {COLUMNS} columns:\n{warnings}"
    for line in wide_lines(shown):
        yield f"{page} as shown: a line of {len(line)} columns: {line}"

    see_also = section(text, "SEE ALSO") or ""
    for other in PROGRAMS:
        if other != name and not re.search(r"(?<![\w-])%s \(1\)" % re.escape(other),
                                           see_also.replace(".BR ", " ")):
            yield f"{page}: SEE ALSO does not name {other}(1)"


def main():
    program, page = sys.argv[1], sys.argv[2]
    found = list(faults(program, page))
    for fault in found:
        print(fault)
    if found:
        sys.exit(1)
    print(f"{os.path.basename(page)} and --help agree and fit {COLUMNS} columns")


if __name__ == "__main__":
    main()
