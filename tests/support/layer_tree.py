"""A tiny source tree with a layer table of its own, for the tests of the two layer checks
(scripts/check_layers.py and cmake/Layers.cmake), which read the same table."""
import os

# Enough rows for a folder beside another of its layer, one reached only through another, one
# that names two, and the simulator apart.
TABLE = """| Layer | Folders | May use |
|---|---|---|
| link | `link/` | Qt Core, Qt SerialPort |
| rows, service | `rows/`, `service/` | `link/` |
| feed | `feed/` | `rows/`; libmosquitto |
| windows | `ui/main/` | `feed/`, `service/`; Qt Widgets |
| bench simulator | `sim/` | Qt Core only |
| simulator program | `programs/kestrel-sim/` | `sim/` |
"""

# Tables neither check can read: (case, table, what it says).
UNREADABLE_TABLES = [
    ('no table', 'No table here.\n', 'no layer table'),
    ('an unknown folder', TABLE.replace('`rows/`; libmosquitto', '`rowz/`'),
     '`feed/` may use `rowz/`, which is in no row'),
    ('a folder twice', TABLE + '| again | `link/` | |\n', '`link/` stands in two rows'),
    ('a circle', TABLE.replace('| `link/` | Qt Core, Qt SerialPort |', '| `link/` | `feed/` |'),
     'goes round in a circle'),
]


def contributing(table=TABLE):
    return '# Contributing\n\n## Layers\n\nFrom the bottom:\n\n' + table + '\nThe rest of the text.\n'


def write_tree(root, files):
    """Writes files (path from root -> text) under root; a CONTRIBUTING.md with TABLE unless given."""
    files = dict(files)
    files.setdefault('CONTRIBUTING.md', contributing())
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
