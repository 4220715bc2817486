#!/usr/bin/env python3
"""Prints every character the interface can show: printable ASCII plus whatever the content and the
game's sources hold beyond it. The browser build packs the font cut down to these."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
folders = ["content", "game", "tools", "characters", "campaign", "presentation", "publisher", "props"]
chars = {chr(c) for c in range(0x20, 0x7F)}
for folder in folders:
    for path in (root / folder).rglob("*"):
        if path.suffix not in {".json", ".txt", ".cpp", ".h"} or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8", errors="ignore")
        chars.update(c for c in text if ord(c) > 0x7F and c != "\ufffd" and c.isprintable())
# The number and punctuation forms the interface may build at run time.
chars.update("，。！？：；、…—“”‘’（）《》·％＋－×÷")
sys.stdout.write("".join(sorted(chars)))
