"""What an install holds, relative to its prefix, and checks shared by the install and package
tests."""
import os
import re
import struct
import subprocess
import zlib

APP_ID = "org.zelvora.Zelvora"
ICON_SIZES = (16, 32, 48, 128, 256)
DESKTOP_ENTRY = f"share/applications/{APP_ID}.desktop"
METAINFO = f"share/metainfo/{APP_ID}.metainfo.xml"
# What each package carries, relative to the prefix; an install holds both.
PACKAGES = {
    "zelvora": [
        "bin/zelvora",
        DESKTOP_ENTRY,
        METAINFO,
        "share/man/man1/zelvora.1.gz",
    ] + [f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES],
    "zelvora-cli": [
        "bin/zelvora-sim",
        "bin/zelvora-cli",
        "share/man/man1/zelvora-sim.1.gz",
        "share/man/man1/zelvora-cli.1.gz",
        "share/bash-completion/completions/zelvora-cli",
        "share/zsh/vendor-completions/_zelvora-cli",
    ],
}
# Each language's catalogs (po/<language>.po) go with the programs that show them.
LANGUAGES = sorted(name[:-3] for name in os.listdir(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "po")) if name.endswith(".po"))
CATALOGS = {"zelvora": ["zelvora"], "zelvora-cli": ["zelvora-cli", "zelvora-sim"]}
for _package, _domains in CATALOGS.items():
    PACKAGES[_package] += [f"share/locale/{language}/LC_MESSAGES/{domain}.mo"
                           for language in LANGUAGES for domain in _domains]
for _package, _files in PACKAGES.items():
    _files += [f"share/doc/{_package}/{doc}" for doc in ("copyright", "changelog.gz", "README.md")]
FILES = PACKAGES["zelvora"] + PACKAGES["zelvora-cli"]
PROGRAMS = [path for path in FILES if path.startswith("bin/")]


def icon(size):
    return f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"


def decode_png(path):
    """(width, height, rows of (r, g, b, a) pixels) of an 8-bit RGBA PNG without filters."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour) == (8, 6), f"{path}: not 8-bit RGBA"
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, f"{path}: row {y} is filtered"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def window_icon(source_dir, size):
    """The image of the window's icon 128 at size, in RGBA rows, read from its XPM text."""
    text = open(os.path.join(source_dir, "resources/icon_128.cpp"), encoding="utf-8").read()
    body = re.search(r"kStopwatch%d\[\] = \{(.*?)\};" % size, text, re.S).group(1)
    lines = re.findall(r'"([^"]*)"', body)
    width, height, colours, per_pixel = map(int, lines[0].split())
    palette = {}
    for line in lines[1:1 + colours]:
        value = line.split()[-1]
        palette[line[:per_pixel]] = ((0, 0, 0, 0) if value == "None" else
                                     tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,))
    return [[palette[row[x:x + per_pixel]] for x in range(0, width * per_pixel, per_pixel)]
            for row in lines[1 + colours:1 + colours + height]]


def elf_sections(path):
    """The names of the sections of an ELF program."""
    out = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", out, re.M))


def validate(root):
    """Runs the desktop's own validators on the entry and the metainfo under root."""
    for command in (["desktop-file-validate", os.path.join(root, DESKTOP_ENTRY)],
                    ["appstreamcli", "validate", "--no-net", os.path.join(root, METAINFO)]):
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)}:\n{result.stdout}{result.stderr}")
    # The menu and the software centre show the name and summary in each language shipped.
    entry = open(os.path.join(root, DESKTOP_ENTRY), encoding="utf-8").read().splitlines()
    metainfo = open(os.path.join(root, METAINFO), encoding="utf-8").read()
    for language in LANGUAGES:
        for key in ("GenericName", "Comment"):
            if not any(line.startswith(f"{key}[{language}]=") for line in entry):
                raise AssertionError(f"{DESKTOP_ENTRY} has no {key}[{language}]")
        if f'<summary xml:lang="{language}">' not in metainfo:
            raise AssertionError(f"{METAINFO} has no summary in {language}")
