#!/usr/bin/python3
"""Checks a window's _NET_WM_ICON against the game's icon: usage window_icon_matches.py XPROP_OUTPUT SIZE RGBA_FILE.
XPROP_OUTPUT is `xprop -notype -id W 32c _NET_WM_ICON`; RGBA_FILE the SIZE x SIZE icon as raw 8-bit RGBA.
Prints what differs and exits 1, or exits 0 when the property holds that size pixel for pixel."""
import re
import sys

text, size, rgba_path = open(sys.argv[1]).read(), int(sys.argv[2]), sys.argv[3]
if "=" not in text:
    sys.exit(f"the window has no _NET_WM_ICON: {text.strip()}")
values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])]
rgba = open(rgba_path, "rb").read()
expected = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2] for i in range(0, len(rgba), 4)]
at, sizes = 0, []
while at + 2 <= len(values):
    width, height = values[at], values[at + 1]
    pixels = values[at + 2:at + 2 + width * height]
    sizes.append(f"{width}x{height}")
    if width == size and height == size:
        wrong = sum(1 for a, b in zip(pixels, expected) if a != b)
        if wrong or len(pixels) != len(expected):
            sys.exit(f"the {size}x{size} icon differs from the game's in {wrong} pixels")
        sys.exit(0)
    at += 2 + width * height
sys.exit(f"the icon has no {size}x{size} picture, only {' '.join(sizes) or 'none'}")
