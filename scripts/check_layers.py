#!/usr/bin/env python3
"""Checks that each source includes only headers of its own folder or of the folders the layer
table of CONTRIBUTING.md lets its folder use: the include lines name their folder, so the folder
tells what is used. Run by ctest.

The table is the one list of the layers (cmake/Layers.cmake reads it too): the second column
names a row's folders, the third the folders they may use, each in backquotes (`rows/`); what
those folders may use, they may use as well. Plain words in the third column (Qt Core,
libmosquitto) name libraries of other projects and are not checked here.

usage: check_layers.py SOURCE_ROOT"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QUOTED = re.compile(r'`([^`]+)`')


class TableError(Exception):
    pass


def read_table(path):
    """Folder -> the folders its row names, from the layer table in the file at path."""
    named = {}
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    at = next((i for i, line in enumerate(lines) if re.match(r'^\|\s*Layer\s*\|', line)), None)
    if at is None:
        raise TableError(f'{path}: no layer table (a header row "| Layer | Folders | May use |")')
    for line in lines[at + 2:]:
        if not line.startswith('|'):
            break
        cells = line.strip().strip('|').split('|')
        if len(cells) < 3:
            raise TableError(f'{path}: a row of the layer table without its three columns: {line}')
        folders = [name.rstrip('/') for name in QUOTED.findall(cells[1])]
        uses = [name.rstrip('/') for name in QUOTED.findall(cells[2])]
        if not folders:
            raise TableError(f'{path}: a row of the layer table names no folder: {line}')
        for folder in folders:
            if folder in named:
                raise TableError(f'{path}: `{folder}/` stands in two rows of the layer table')
            named[folder] = uses
    for folder, uses in named.items():
        for used in uses:
            if used not in named:
                raise TableError(f'{path}: `{folder}/` may use `{used}/`, which is in no row of the layer table')
    return named


def allowed_folders(named):
    """Folder -> every folder it may use: those its row names and, in turn, what they may use."""
    allowed = {}

    def reach(folder, path):
        if folder in allowed:
            return allowed[folder]
        if folder in path:
            raise TableError('the layer table goes round in a circle: '
                             + ' -> '.join(f'`{f}/`' for f in path + [folder]))
        found = set()
        for used in named[folder]:
            found.add(used)
            found |= reach(used, path + [folder])
        allowed[folder] = found
        return found

    for folder in named:
        reach(folder, [])
    return allowed


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(root):
    """The includes against the layer table, one line each."""
    allowed = allowed_folders(read_table(os.path.join(root, 'CONTRIBUTING.md')))
    faults = []
    for folder in sorted(allowed):
        top = os.path.join(root, folder)
        for dirpath, _, names in sorted(os.walk(top)):
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                if folder_of(rel, allowed) != folder:
                    continue  # a deeper folder of its own is checked on its own
                with open(path, encoding='latin-1') as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    theirs = folder_of(included, allowed)
                    if theirs is None:
                        if '/' not in included and not os.path.exists(os.path.join(dirpath, included)):
                            faults.append(f'{rel}: "{included}" does not name its folder')
                        elif '/' in included and os.path.exists(os.path.join(root, included)):
                            faults.append(f'{rel}: "{included}" is in no folder of the layer table')
                        continue
                    if theirs != folder and theirs not in allowed[folder]:
                        faults.append(f'{rel} includes "{included}": `{folder}/` may not use `{theirs}/`')
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        faults = check(argv[1])
    except (TableError, OSError) as e:
        print(e)
        return 2
    for fault in faults:
        print(fault)
    print(f'{len(faults)} include(s) against the layers')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
