#!/usr/bin/env python3
"""Checks that every text the user reads is translated.

  check_translations.py --lupdate LUPDATE --ts translations/qrtool_en.ts
                        --allow translations/not-translated.txt SOURCE...

Fails, naming each text, when
  1. a Chinese string literal of the sources is not wrapped in tr(),
     QCoreApplication::translate or QT_TRANSLATE_NOOP (and not listed in the
     allow file: config.ini keys, object names, file contents, ...);
  2. a wrapped text is missing from the .ts, or the .ts holds one the sources no
     longer have (the .ts is out of date: build the target update_translations);
  3. a text of the .ts has no finished English translation.

The allow file holds one literal a line (C escapes allowed), or "FILE | literal"
for one file alone (FILE relative to the repository).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CJK = re.compile(r'[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]')
# The code just before a wrapped text: tr( or QT_TR_NOOP(, or the context's
# literal of translate( or QT_TRANSLATE_NOOP( followed by a comma.
WRAPPER = re.compile(r'\b(tr|QT_TR_NOOP)\s*\(\s*$')
CONTEXT_WRAPPER = re.compile(r'\b(translate|QT_TRANSLATE_NOOP)\s*\(\s*$')
# Lines whose Chinese literals are names, not texts for the user.
NAME_LINE = re.compile(r'setObjectName|objectName\(\)|findChild|SettingsStore::|storeSetting|setting\(')


def messages(ts_path):
    """{(context, source): (finished, translation)} of a .ts file."""
    result = {}
    for context in ET.parse(ts_path).getroot().iter('context'):
        name = context.findtext('name')
        for m in context.iter('message'):
            source = m.findtext('source')
            t = m.find('translation')
            forms = [f.text or '' for f in t.iter('numerusform')] if m.get('numerus') == 'yes' else [t.text or '']
            finished = t.get('type') not in ('unfinished', 'obsolete', 'vanished') and all(f.strip() for f in forms)
            result[(name, source)] = (finished, forms)
    return result


def unescape(body):
    """The value of a C++ string literal's body (the escapes the sources use)."""
    out, i = [], 0
    simple = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'", '?': '?'}
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            out.append(simple.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def literal_groups(text):
    """(line, value, code before it) of every group of adjacent string literals,
    comments and character literals skipped."""
    groups = []
    i, n, line = 0, len(text), 1
    current = None  # [line, parts, prefix]
    last_code = 0
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
            continue
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            line += text.count('\n', i, j)
            i = j
            continue
        if c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.index('(', i)
            delim = ')' + text[i + 2:k] + '"'
            j = text.index(delim, k) + len(delim)
            line += text.count('\n', i, j)
            i = j
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            continue
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            body = unescape(text[i + 1:j])
            if current is None:
                current = [line, [], text[last_code:i]]
            current[1].append(body)
            i = j + 1
            # Adjacent literal follows (whitespace and comments only)?
            k = i
            while True:
                while k < n and text[k].isspace():
                    k += 1
                if text.startswith('//', k):
                    k = text.find('\n', k)
                    k = n if k < 0 else k
                    continue
                break
            if k >= n or text[k] != '"':
                groups.append((current[0], ''.join(current[1]), current[2]))
                current = None
                last_code = i
            else:
                line += text.count('\n', i, k)
                i = k
            continue
        i += 1
    return groups


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--lupdate', required=True)
    parser.add_argument('--ts', required=True)
    parser.add_argument('--allow', required=True)
    parser.add_argument('sources', nargs='+')
    args = parser.parse_args()

    committed = messages(args.ts)
    with tempfile.TemporaryDirectory() as tmp:
        fresh_ts = os.path.join(tmp, os.path.basename(args.ts))
        shutil.copy(args.ts, fresh_ts)
        run = subprocess.run([args.lupdate, '-silent', '-locations', 'none', '-no-obsolete', *args.sources,
                              '-ts', fresh_ts], capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        fresh = messages(fresh_ts)

    allowed = set()  # (file or '', text)
    with open(args.allow, encoding='utf-8') as f:
        for raw in f:
            entry = raw.rstrip('\n')
            if not entry or entry.startswith('#'):
                continue
            where, sep, text = entry.partition(' | ')
            allowed.add((where, unescape(text)) if sep else ('', unescape(entry)))

    problems = []
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for path in args.sources:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        lines = text.split('\n')
        name = os.path.relpath(os.path.abspath(path), root)
        groups = literal_groups(text)
        for k, (line, value, before) in enumerate(groups):
            wrapped = WRAPPER.search(before) or (
                k > 0 and re.fullmatch(r'\s*,\s*', before) and CONTEXT_WRAPPER.search(groups[k - 1][2]))
            if not CJK.search(value) or wrapped or ('', value) in allowed or (name, value) in allowed:
                continue
            if NAME_LINE.search(lines[line - 1]):
                continue
            problems.append(f'{name}:{line}: not wrapped in tr(): "{value}"')
    for key in sorted(set(fresh) - set(committed)):
        problems.append(f'not in {os.path.basename(args.ts)} (build update_translations): {key[0]}: "{key[1]}"')
    for key in sorted(set(committed) - set(fresh)):
        problems.append(f'in {os.path.basename(args.ts)} but no longer in the sources (build update_translations): '
                        f'{key[0]}: "{key[1]}"')
    for key, (finished, _) in sorted(committed.items()):
        if not finished:
            problems.append(f'no finished English translation: {key[0]}: "{key[1]}"')
    for p in problems:
        print(p)
    print(f'{len(committed)} texts in {os.path.basename(args.ts)}, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
