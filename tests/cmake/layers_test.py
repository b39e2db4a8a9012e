#!/usr/bin/env python3
"""The configure step's layer check against a small project of its own: links the layer table
allows configure, a planted link to a folder it does not allow stops the configure step with the
two libraries and folders named, and so does a table it cannot read.

usage: layers_test.py [CMAKE_PROGRAM]"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))

from layer_tree import TABLE, UNREADABLE_TABLES, contributing, write_tree  # noqa: E402

LAYERS_CMAKE = os.path.normpath(os.path.join(HERE, '..', '..', 'cmake', 'Layers.cmake'))
CMAKE = 'cmake'

# Folder -> (its library, what it links as the table allows).
LIBRARIES = {
    'link': ('fx_link', []),
    'rows': ('fx_rows', ['fx_link']),
    'service': ('fx_service', ['fx_link']),
    'feed': ('fx_feed', ['fx_rows']),
    'ui/main': ('fx_window', ['fx_feed', 'fx_service']),
    'sim': ('fx_sim', []),
    'programs/kestrel-sim': ('fx_sim_program', ['fx_sim']),
}


def project(extra_links=None, table=TABLE):
    """The project's files; extra_links: folder -> libraries it links besides its own."""
    extra_links = extra_links or {}
    files = {'CONTRIBUTING.md': contributing(table)}
    top = ['cmake_minimum_required(VERSION 3.25)', 'project(LayerFixture NONE)']
    for folder, (library, links) in LIBRARIES.items():
        top.append(f'add_subdirectory({folder})')
        links = links + extra_links.get(folder, [])
        files[f'{folder}/CMakeLists.txt'] = (f'add_library({library} INTERFACE)\n'
                                             f'target_link_libraries({library} INTERFACE {" ".join(links)})\n')
    top.append(f'include("{LAYERS_CMAKE}")')
    files['CMakeLists.txt'] = '\n'.join(top) + '\n'
    return files


def configure(files):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        done = subprocess.run([CMAKE, '-S', root, '-B', os.path.join(root, 'build')],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, ' '.join(done.stdout.split())  # CMake wraps its messages


class LinkCheck(unittest.TestCase):
    def test_each_link_against_the_table(self):
        cases = [
            # folder, the library it also links, the fault expected (None: allowed)
            ('feed', 'fx_link', None),  # through rows/
            ('ui/main', 'fx_link', None),
            ('rows', 'fx_service', 'fx_rows (rows/) links fx_service (service/)'),  # beside, same layer
            ('link', 'fx_window', 'fx_link (link/) links fx_window (ui/main/)'),  # upward
            ('feed', 'fx_service', 'fx_feed (feed/) links fx_service (service/)'),  # lower, not named
            ('programs/kestrel-sim', 'fx_link', 'fx_sim_program (programs/kestrel-sim/) links fx_link (link/)'),
        ]
        for folder, library, fault in cases:
            with self.subTest(folder=folder, library=library):
                status, out = configure(project({folder: [library]}))
                if fault is None:
                    self.assertEqual(status, 0, out)
                else:
                    self.assertNotEqual(status, 0, out)
                    self.assertIn(fault, out)
                    self.assertIn("CONTRIBUTING.md's layer table does not let", out)

    def test_a_table_it_cannot_read_stops_the_configure_step(self):
        for name, table, message in UNREADABLE_TABLES:
            with self.subTest(name):
                status, out = configure(project(table=table))
                self.assertNotEqual(status, 0, out)
                self.assertIn(message, out)


if __name__ == '__main__':
    if len(sys.argv) > 1 and not sys.argv[1].startswith('-'):
        CMAKE = sys.argv.pop(1)
    unittest.main()
