#!/usr/bin/env python3
"""One line per label for the CTest runs of tools/test.sh: how many passed, skipped and failed,
and why each skip skipped, so a skip that spreads shows up in the run's last lines.

    test_summary.py --table tests/labels.md PRESET=JUNIT_XML [PRESET=JUNIT_XML ...]

Each PRESET's test preset is asked for its tests' labels (ctest --preset PRESET
--show-only=json-v1); JUNIT_XML is what ctest --output-junit wrote for that run. The labels and
their order are the table's. A test that ran without a label, or with one the table does not
have, is a failure: every test must say what it needs. Exit 1 when anything failed, ran
unlabelled or under an unknown label, or when nothing ran."""
import collections
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

def table_labels(path):
    """The labels of the table's rows, in its order: a row's first cell is its label in
    backticks."""
    labels = []
    with open(path, encoding='utf-8') as table:
        for line in table:
            m = re.match(r'\| `([a-z]+)` \|', line)
            if m:
                labels.append(m.group(1))
    return labels


def labels_of(preset):
    out = subprocess.run(['ctest', '--preset', preset, '--show-only=json-v1'],
                         check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(out).get('tests', []):
        props = {p['name']: p['value'] for p in test.get('properties', [])}
        labels[test['name']] = list(props.get('LABELS', []))
    return labels


def skip_reason(output):
    """The reason a test gave: a script's "SKIP: why", or the line after GoogleTest's "Skipped"."""
    lines = [line.strip() for line in (output or '').splitlines()]
    for line in reversed(lines):
        m = re.match(r'SKIP:\s*(.*)', line)
        if m:
            return m.group(1)
    for i, line in enumerate(lines):
        if line.endswith(': Skipped') and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    return 'no reason given'


def main(args):
    if len(args) < 3 or args[0] != '--table':
        print(__doc__, file=sys.stderr)
        return 2
    table = args[1]
    order = table_labels(table)
    if not order:
        print('FAIL: no label in ' + args[1])
        return 1
    args = args[2:]
    counts = collections.defaultdict(lambda: collections.Counter())
    skips = collections.defaultdict(list)
    failed = collections.defaultdict(list)
    unlabelled = []
    unknown = set()
    for arg in args:
        preset, junit = arg.split('=', 1)
        labels = labels_of(preset)
        for case in ET.parse(junit).getroot().iter('testcase'):
            name = case.get('name')
            status = case.get('status')
            test_labels = labels.get(name) or []
            if not test_labels:
                unlabelled.append(name)
                test_labels = ['(no label)']
            unknown.update(l for l in test_labels if l not in order and l != '(no label)')
            for label in test_labels:
                if status == 'run':
                    counts[label]['passed'] += 1
                elif status == 'notrun' and case.find('skipped') is not None:
                    counts[label]['skipped'] += 1
                    skips[label].append((name, skip_reason(case.findtext('system-out'))))
                elif status == 'disabled':
                    counts[label]['disabled'] += 1
                else:
                    counts[label]['failed'] += 1
                    failed[label].append(name)

    print('Summary by label:')
    for label in sorted(counts, key=lambda l: (order.index(l) if l in order else len(order), l)):
        c = counts[label]
        line = f"{label}: {c['passed']} passed, {c['skipped']} skipped"
        if skips[label]:
            line += ' (' + '; '.join(f'{n}: {why}' for n, why in skips[label]) + ')'
        if c['disabled']:
            line += f", {c['disabled']} disabled"
        if c['failed']:
            line += f", {c['failed']} FAILED ({', '.join(failed[label])})"
        print(line)
    if not counts:
        print('no test ran')
    if unlabelled:
        print('FAIL: these tests carry no label (set LABELS in tests/CMakeLists.txt): '
              + ', '.join(unlabelled))
    if unknown:
        print('FAIL: these labels are not in ' + table + ' (add a row saying what they need): '
              + ', '.join(sorted(unknown)))
    return 1 if unlabelled or unknown or any(failed.values()) or not counts else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
