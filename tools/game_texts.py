#!/usr/bin/env python3
"""Lists every text the game can draw, read from the game's own sources.

    tools/game_texts.py           one text a line (UTF-8)
    tools/game_texts.py --chars   the characters of those texts, once each, sorted, on one line

Every string literal in the game's rule folders (src/app, src/assets, src/input, src/scenes,
src/mission, src/results) counts: a text on the screen can only come from one of them, or from
a number printed through one of their formats. src/share is not read: a shared run's texts (its
refusal reasons, its summary) are shown by the page and printed by the replay tool, in the
browser's or terminal's font. A printf conversion stands for every character
it can print: %d and %i for a sign and the ten digits, %f also the point, a width also the space
it pads with; %s for nothing, since its argument is another literal. A literal that is never
drawn (a file name, a message-box text) only adds a few glyphs to the font; one that is drawn
and missed here would show as a missing glyph, so the list errs on the side of more.

The font's subset is made from --chars (tools/regenerate-data.sh), and the font's tests draw
every line of the plain output with the shipped font and with the full one.
"""
import os
import re
import sys

RULE_FOLDERS = ('app', 'assets', 'input', 'scenes', 'mission', 'results')

# A printf conversion: flags, width, precision, length, type.
CONVERSION = re.compile(r'%([-+ #0]*)(\d*|\*)(?:\.(\d*|\*))?(hh|h|ll|l|L|j|z|t)?([diouxXfFeEgGcsp%])')

ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'", 'a': '\a',
           'b': '\b', 'f': '\f', 'v': '\v', '?': '?'}


def literals(code):
    """The string literals of a C++ source, comments and character literals left out, in order."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith('//', i):
            i = code.find('\n', i)
            i = n if i < 0 else i
        elif code.startswith('/*', i):
            end = code.find('*/', i + 2)
            i = n if end < 0 else end + 2
        elif c == "'":
            i += 1
            while i < n and code[i] != "'":
                i += 2 if code[i] == '\\' else 1
            i += 1
        elif c == '"':
            # A raw string R"d(...)d" is taken whole; prefixes u8, u, U, L change nothing here.
            if i > 0 and code[i - 1] == 'R':
                close = code.index('(', i)
                delim = ')' + code[i + 1:close] + '"'
                end = code.index(delim, close)
                out.append(code[close + 1:end])
                i = end + len(delim)
                continue
            i += 1
            text = []
            while i < n and code[i] != '"':
                if code[i] == '\\':
                    e = code[i + 1]
                    if e == 'x':
                        m = re.match(r'[0-9A-Fa-f]+', code[i + 2:])
                        text.append(chr(int(m.group(0), 16)))
                        i += 2 + len(m.group(0))
                        continue
                    if e == 'u' or e == 'U':
                        width = 4 if e == 'u' else 8
                        text.append(chr(int(code[i + 2:i + 2 + width], 16)))
                        i += 2 + width
                        continue
                    text.append(ESCAPES.get(e, e))
                    i += 2
                else:
                    text.append(code[i])
                    i += 1
            out.append(''.join(text))
            i += 1
        else:
            i += 1
    return out


def printed(match):
    """Every character a conversion can print, as one sample text."""
    flags, width, _, _, kind = match.groups()
    if kind == '%':
        return '%'
    chars = {
        'd': '-0123456789', 'i': '-0123456789', 'u': '0123456789', 'o': '01234567',
        'x': '0123456789abcdef', 'X': '0123456789ABCDEF', 'p': '0x123456789abcdef',
        'f': '-0123456789.', 'F': '-0123456789.',
        'e': '-0123456789.e+', 'E': '-0123456789.E+', 'g': '-0123456789.e+', 'G': '-0123456789.E+',
    }.get(kind, '')  # %s and %c print another literal's characters
    if '+' in flags:
        chars += '+'
    # A width pads with spaces unless it pads with zeros.
    if ' ' in flags or (width and ('0' not in flags or '-' in flags)):
        chars = ' ' + chars
    return chars


def game_texts(src):
    texts = []
    seen = set()
    for folder in RULE_FOLDERS:
        base = os.path.join(src, folder)
        for name in sorted(os.listdir(base)):
            if not name.endswith(('.cpp', '.h')):
                continue
            with open(os.path.join(base, name), encoding='utf-8') as f:
                code = f.read()
            # Headers named by #include are paths, not texts.
            code = re.sub(r'^\s*#\s*include[^\n]*', '', code, flags=re.M)
            for literal in literals(code):
                for line in CONVERSION.sub(printed, literal).split('\n'):
                    line = ''.join(ch for ch in line if ch >= ' ' and ch != '\x7f')
                    if line and line not in seen:
                        seen.add(line)
                        texts.append(line)
    return texts


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = argv[1:]
    if args not in ([], ['--chars']):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        print(f"usage: {argv[0]} [--chars]", file=sys.stderr)
        return 2
    texts = game_texts(os.path.join(root, 'src'))
    if not texts:
        print("no texts found under src/", file=sys.stderr)
        return 1
    out = sys.stdout.buffer
    if args == ['--chars']:
        out.write(''.join(sorted(set(''.join(texts)))).encode('utf-8') + b'\n')
    else:
        out.write('\n'.join(texts).encode('utf-8') + b'\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
