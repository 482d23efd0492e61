#!/usr/bin/env python3
"""Reads every #include of app/ against the floor table of the README and fails on an include
that goes up a floor, sideways between folders of one floor, or to a widget where the table says
the folder has none.

usage: floors.py <source root> <QtWidgets include dir>
"""
import os
import re
import sys

root, widgets_dir = sys.argv[1], sys.argv[2]
readme = open(os.path.join(root, 'README.md'), encoding='utf-8').read()
m = re.search(r'<!-- floors -->(.*?)<!-- /floors -->', readme, re.S)
if not m:
    sys.exit('README.md: no floor table between <!-- floors --> and <!-- /floors -->')

folders = {}  # folder under app/ ('' for app itself) -> (floor, allowed set or None for all, widgets rule)
for line in m.group(1).splitlines():
    cells = [c.strip() for c in line.strip().strip('|').split('|')]
    if len(cells) < 5 or not cells[1].isdigit():
        continue
    name = re.match(r'`app/?([a-z]*)`', cells[0])
    if not name:
        sys.exit('README.md: floor row names no app folder: ' + line)
    allowed = cells[2]
    allowed = None if allowed == 'every folder' else {a.strip() for a in allowed.split(',') if a.strip() not in ('', '—')}
    folders[name.group(1)] = (int(cells[1]), allowed, cells[4])

widget_headers = set(os.listdir(widgets_dir)) if os.path.isdir(widgets_dir) else set()
if not widget_headers:
    sys.exit('no QtWidgets headers in ' + widgets_dir)

include_re = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
faults = []
app = os.path.join(root, 'app')
for dirpath, _, files in os.walk(app):
    rel_dir = os.path.relpath(dirpath, app)
    folder = '' if rel_dir == '.' else rel_dir.split(os.sep)[0]
    if folder not in folders:
        if folder == 'fuzz':
            continue
        faults.append(f'app/{rel_dir}: folder not in the floor table')
        continue
    floor, allowed, widgets = folders[folder]
    for f in files:
        if not f.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(dirpath, f)
        shown = os.path.relpath(path, root)
        is_window = f.startswith('frm')
        for kind, inc in include_re.findall(open(path, encoding='utf-8').read()):
            target = inc.split('/')[0] if '/' in inc else None
            if kind == '"' and target in folders and target != folder:
                if allowed is not None and target not in allowed:
                    t_floor = folders[target][0]
                    how = 'up' if t_floor > floor else 'sideways' if t_floor == floor else 'not allowed'
                    faults.append(f'{shown}: includes {inc} ({how}: {folder} may include {", ".join(sorted(allowed)) or "nothing"})')
            widget_like = (kind == '<' and (inc.split('/')[-1] in widget_headers or inc.startswith('QtWidgets'))) \
                or (kind == '"' and (target == 'ui' and folder != 'ui' or inc.startswith('ui_')))
            if widget_like:
                if widgets.startswith('none'):
                    faults.append(f'{shown}: includes widget header {inc}, the folder has none')
                elif widgets.startswith('windows only') and not is_window:
                    faults.append(f'{shown}: includes widget header {inc}, only the windows (frm*) may')

for fault in faults:
    print(fault)
print(f'{len(faults)} include(s) against the floor table')
sys.exit(1 if faults else 0)
