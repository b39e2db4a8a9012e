#!/usr/bin/env python3
"""The include check against a small tree of its own: what the layer table allows passes, and a
planted include of a folder the table does not allow is named; a table it cannot read stops it."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts'))

import check_layers  # noqa: E402
from layer_tree import UNREADABLE_TABLES, contributing, write_tree  # noqa: E402

# Headers every case may include.
HEADERS = {
    'link/frame.h': '#pragma once\n',
    'rows/row.h': '#pragma once\n',
    'rows/beside.h': '#pragma once\n',
    'service/step.h': '#pragma once\n',
    'feed/feed.h': '#pragma once\n',
    'sim/bench.h': '#pragma once\n',
    'ui/other/widget.h': '#pragma once\n',
}


def run(root):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = check_layers.main(['check_layers.py', root])
    return status, out.getvalue()


class IncludeCheck(unittest.TestCase):
    def test_each_include_against_the_table(self):
        cases = [
            # source, its include, the fault expected (None: allowed)
            ('rows/row.cpp', 'link/frame.h', None),
            ('rows/row.cpp', 'rows/row.h', None),
            ('feed/feed.cpp', 'link/frame.h', None),  # through rows/
            ('ui/main/window.cpp', 'link/frame.h', None),  # through feed/ and service/
            ('ui/main/window.cpp', 'service/step.h', None),
            ('rows/row.cpp', 'beside.h', None),  # a header beside it
            ('programs/kestrel-sim/main.cpp', 'sim/bench.h', None),
            ('rows/row.cpp', 'service/step.h', '`rows/` may not use `service/`'),  # beside, same layer
            ('link/frame.cpp', 'rows/row.h', '`link/` may not use `rows/`'),  # upward
            ('feed/feed.cpp', 'service/step.h', '`feed/` may not use `service/`'),  # lower, not named
            ('programs/kestrel-sim/main.cpp', 'link/frame.h', '`programs/kestrel-sim/` may not use `link/`'),
            ('sim/bench.cpp', 'link/frame.h', '`sim/` may not use `link/`'),
            ('rows/row.cpp', 'nowhere.h', '"nowhere.h" does not name its folder'),
            ('rows/row.cpp', 'ui/other/widget.h', '"ui/other/widget.h" is in no folder of the layer table'),
        ]
        for source, included, fault in cases:
            with self.subTest(source=source, included=included), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**HEADERS, source: f'#include "{included}"\n#include <vector>\n'})
                status, out = run(root)
                if fault is None:
                    self.assertEqual(status, 0, out)
                    self.assertIn('0 include(s) against the layers', out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(source, out)
                    self.assertIn(fault, out)
                    self.assertIn('1 include(s) against the layers', out)

    def test_a_table_it_cannot_read_stops_the_check(self):
        for name, table, message in UNREADABLE_TABLES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**HEADERS, 'CONTRIBUTING.md': contributing(table)})
                status, out = run(root)
                self.assertEqual(status, 2, out)
                self.assertIn(message, out)


if __name__ == '__main__':
    unittest.main()
