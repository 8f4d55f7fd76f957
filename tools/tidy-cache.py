#!/usr/bin/env python3
"""tidy-cache.py: remembers which sources clang-tidy found clean, so that a
second run checks only what changed.

  tidy-cache.py plan BUILD ROOT FILE_REGEX CACHE TODO
      writes to TODO the sources matching FILE_REGEX (compile commands of
      BUILD) whose key has no clean mark in CACHE, one "key<TAB>path" a line,
      and prints "<to check> <all>";
  tidy-cache.py mark CACHE TODO
      marks every key in TODO clean.

A source's key hashes clang-tidy's version, the check list, the compile
command and the content of the source and of every header it read in the last
build (ninja's dependency log), with the project's own folder taken out so
that another clone of it shares the marks. A source whose headers the build
has not recorded is always checked.
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def file_digest(path, memo):
    if path not in memo:
        try:
            with open(path, 'rb') as f:
                memo[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            memo[path] = 'missing'
    return memo[path]


def read_deps(build):
    """Object (as ninja names it) -> the files it was built from."""
    out = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True,
                         text=True, check=False).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(' '):
            target, _, state = line.partition(':')
            current = target if state.rstrip().endswith('(VALID)') else None
            if current is not None:
                deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def output_of(entry):
    if 'output' in entry:
        return entry['output']
    words = entry.get('arguments') or shlex.split(entry['command'])
    return words[words.index('-o') + 1] if '-o' in words else None


def plan(build, root, file_regex, cache, todo):
    root = os.path.realpath(root)
    tool = subprocess.run(['clang-tidy', '--version'], capture_output=True, text=True,
                          check=False).stdout
    with open(os.path.join(root, '.clang-tidy'), 'rb') as f:
        config = f.read()
    script = os.path.realpath(__file__)
    with open(script, 'rb') as f:
        own = f.read()
    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    deps = read_deps(build)
    memo = {}
    pattern = re.compile(file_regex)
    rows, total = [], 0
    for entry in entries:
        path = entry['file']
        if not pattern.search(path):
            continue
        total += 1
        obj = output_of(entry)
        read = deps.get(obj) if obj else None
        if not read:
            rows.append(('-', path))
            continue
        h = hashlib.sha256()
        for part in (tool.encode(), config, own,
                     (entry.get('command') or ' '.join(entry['arguments'])).replace(root, '@').encode()):
            h.update(hashlib.sha256(part).digest())
        for dep in read:
            full = os.path.normpath(os.path.join(entry['directory'], dep))
            h.update(full.replace(root, '@').encode() + b'\0' + file_digest(full, memo).encode())
        key = h.hexdigest()
        if not os.path.exists(os.path.join(cache, key[:2], key)):
            rows.append((key, path))
    with open(todo, 'w') as f:
        for key, path in rows:
            f.write(f'{key}\t{path}\n')
    print(len(rows), total)


def mark(cache, todo):
    with open(todo) as f:
        for line in f:
            key = line.split('\t', 1)[0]
            if key == '-':
                continue
            os.makedirs(os.path.join(cache, key[:2]), exist_ok=True)
            open(os.path.join(cache, key[:2], key), 'w').close()


if __name__ == '__main__':
    if len(sys.argv) == 7 and sys.argv[1] == 'plan':
        plan(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'mark':
        mark(*sys.argv[2:])
    else:
        sys.exit(__doc__)
