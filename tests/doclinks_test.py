#!/usr/bin/env python3
"""Every relative link of the README and docs/ leads somewhere.

The README and the files in docs/ point at each other's sections; renaming or
moving a section must not leave a link to nothing. A link's file must exist,
and its #anchor must be a heading of that file, slugged as GitHub does.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1]).resolve()
LINK = re.compile(r"\]\(([^)\s]+)\)")


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    return {slug(l.lstrip("#")) for l in lines if re.match(r"#{1,6} ", l)}


def broken(page):
    faults = []
    for target in LINK.findall(page.read_text(encoding="utf-8")):
        if re.match(r"[a-z]+:", target):
            continue
        name, _, anchor = target.partition("#")
        dest = (page.parent / name).resolve() if name else page
        if not dest.exists():
            faults.append(f"{page.relative_to(root)}: {target}: no such file")
        elif anchor and dest.suffix == ".md" and anchor not in anchors(dest):
            faults.append(f"{page.relative_to(root)}: {target}: no such heading")
    return faults


pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
faults = [f for page in pages for f in broken(page)]
print("\n".join(faults) or f"{len(pages)} pages, every link leads somewhere")
sys.exit(1 if faults else 0)
