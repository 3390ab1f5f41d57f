#!/usr/bin/env python3
"""The man page and --help of a program name the same options, so neither drifts from the other.

    man_page_matches_help.py PROGRAM MAN_PAGE

Options are read from the --help lines that begin with one (after indentation), and from the
man page's OPTIONS section. Run without a display: --help must not need one.
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")


def help_options(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    text = subprocess.run([program, "--help"], env=env, capture_output=True, text=True,
                          check=True, timeout=30).stdout
    options = set()
    for line in text.splitlines():
        if re.match(r"\s+-", line):
            # The option column ends where two spaces begin the explanation.
            options |= set(OPTION.findall(re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]))
    return options


def plain_text(troff):
    text = troff.replace("\\-", "-").replace("\\(en", "-")
    return re.sub(r"\\f[BIRP]|\\f\(..", "", text)


def man_options(page):
    text = plain_text(open(page, encoding="utf-8").read())
    section = re.search(r"^\.SH OPTIONS$(.*?)(?=^\.SH )", text, re.M | re.S)
    if not section:
        sys.exit(f"{page}: no OPTIONS section")
    options = set()
    lines = section.group(1).splitlines()
    for previous, line in zip(lines, lines[1:]):
        if previous.strip() == ".TP":  # the line after .TP is the tag: the option itself
            options |= set(OPTION.findall(line))
    return options


def main():
    program, page = sys.argv[1], sys.argv[2]
    in_help, in_page = help_options(program), man_options(page)
    if not in_help:
        sys.exit(f"{program} --help names no options")
    failed = False
    for option in sorted(in_help - in_page):
        print(f"{page}: {option} is in --help but not among the OPTIONS")
        failed = True
    for option in sorted(in_page - in_help):
        print(f"{page}: {option} is among the OPTIONS but not in --help")
        failed = True
    if failed:
        sys.exit(1)
    print(f"{os.path.basename(page)} and --help name the same {len(in_help)} options")


if __name__ == "__main__":
    main()
