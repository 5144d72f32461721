#!/usr/bin/env python3
"""One line per label for the CTest runs of tools/test.sh: how many passed, skipped and failed,
and why each skip skipped, so a skip that spreads shows up in the run's last lines.

    test_summary.py BUILD_DIR=JUNIT_XML [BUILD_DIR=JUNIT_XML ...]

Each BUILD_DIR is asked for its tests' labels (ctest --show-only=json-v1); JUNIT_XML is what
ctest --output-junit wrote for that run. A test that ran without a label is a failure: every
test must say what it needs. Exit 1 when anything failed or ran unlabelled."""
import collections
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ORDER = ['sanitize', 'unit', 'sdl', 'system', 'web', 'windows', 'deb', 'deps']


def labels_of(build_dir):
    out = subprocess.run(['ctest', '--test-dir', build_dir, '--show-only=json-v1'],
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
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    counts = collections.defaultdict(lambda: collections.Counter())
    skips = collections.defaultdict(list)
    failed = collections.defaultdict(list)
    unlabelled = []
    for arg in args:
        build_dir, junit = arg.split('=', 1)
        labels = labels_of(build_dir)
        for case in ET.parse(junit).getroot().iter('testcase'):
            name = case.get('name')
            status = case.get('status')
            test_labels = labels.get(name) or []
            if not test_labels:
                unlabelled.append(name)
                test_labels = ['(no label)']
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
    for label in sorted(counts, key=lambda l: (ORDER.index(l) if l in ORDER else len(ORDER), l)):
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
    return 1 if unlabelled or any(failed.values()) or not counts else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
