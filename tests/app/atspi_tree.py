#!/usr/bin/python3
"""Reads qrtool's windows as a screen reader (Orca) does, through AT-SPI.

  atspi_tree.py EXPECTED_TITLE

Prints the accessibility tree of the running qrtool and fails when its main
window is not titled EXPECTED_TITLE, or when a control a user acts on (push
button, check box, radio button, slider, text, menu item) has no name.
"""
import sys
import time

import pyatspi

ACTED_ON = {'push button', 'check box', 'radio button', 'slider', 'text', 'menu item'}


def walk(node, depth, lines, unnamed):
    try:
        role, name, description = node.getRoleName(), node.name, node.description
    except Exception:  # the tree changed under us
        return
    lines.append('  ' * depth + f'{role}: {name!r}' + (f' ({description!r})' if description else ''))
    if role in ACTED_ON and not name.strip():
        unnamed.append(f'{role} at depth {depth}')
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines, unnamed)


def main():
    title = sys.argv[1]
    apps = []
    for _ in range(60):  # up to 30 s for the program to join the bus
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        apps = [a for a in apps if a is not None and a.name == 'qrtool']
        if apps and apps[0].childCount:
            break
        time.sleep(0.5)
    if not apps:
        print('qrtool did not appear on the AT-SPI bus')
        return 1
    lines, unnamed = [], []
    walk(apps[0], 0, lines, unnamed)
    print('\n'.join(lines))
    frames = [apps[0].getChildAtIndex(i).name for i in range(apps[0].childCount)]
    problems = [] if title in frames else [f'no window titled {title!r}: {frames}']
    problems += [f'no name: {u}' for u in unnamed]
    for p in problems:
        print('FAIL:', p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
