#!/usr/bin/env python3
"""Every include of a library's sources names a folder that library links.

Each folder of the program is one static library (barwiki_<folder>) that links
only the layers below it. A header-only include of a higher layer would still
build, so the links alone do not keep the layers apart: this check reads each
library's target_link_libraries (transitively) from its CMakeLists.txt and
fails on any #include "<folder>/..." of a folder the library does not link.
It also holds the large decoders to the layer that prepares parents' files:
the libraries on the child's side never reach OpenCV, Poppler or libseccomp,
not even through a library they link.
Usage: includes_follow_links.py <source tree>
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
LINK = re.compile(r'target_link_libraries\(\s*barwiki_(\w+)\b(.*?)\)', re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)

links = {}
# Other libraries each barwiki library links directly (CMake's own names).
others = {}
for cmake in root.glob('*/CMakeLists.txt'):
    folder = cmake.parent.name
    text = cmake.read_text(encoding='utf-8')
    if not re.search(r'add_library\(\s*barwiki_' + folder + r'\b', text):
        continue
    named, foreign = set(), set()
    for target, rest in LINK.findall(text):
        if target == folder:
            named |= set(re.findall(r'\bbarwiki_(\w+)', rest))
            foreign |= set(re.findall(r'(PkgConfig::\w+|\$\{OPENCV_\w+\})', rest))
    links[folder] = named
    others[folder] = foreign


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        for below in links.get(todo.pop(), ()):
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return seen


faults = []
for folder in sorted(links):
    allowed = reachable(folder) | {folder}
    for source in sorted((root / folder).rglob('*')):
        if source.suffix not in ('.h', '.cpp'):
            continue
        for included in INCLUDE.findall(source.read_text(encoding='utf-8')):
            if included not in allowed:
                faults.append(f'{source.relative_to(root)} includes {included}/, '
                              f'which barwiki_{folder} does not link')

# The child's side: what draws, colours and browses pictures already made.
DECODERS = ('OPENCV', 'POPPLER', 'SECCOMP')
for folder in ('imaging', 'colouring', 'browser', 'widgets'):
    if folder not in links:
        faults.append(f'barwiki_{folder} not found under {root}')
        continue
    for below in sorted(reachable(folder) | {folder}):
        for library in sorted(others.get(below, ())):
            if any(name in library for name in DECODERS):
                faults.append(f'barwiki_{folder} reaches {library} through barwiki_{below}')

if len(links) < 5:
    faults.append(f'only {len(links)} libraries found under {root}')
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
