#!/usr/bin/env python3
"""Puts a web build together from the compiler's output: the page, the worker that keeps the
offline copy, the manifest and its icons, and the script, module and data file under names
that carry the build id, each beside its gzip and brotli forms for scripts/serve-web.sh.

    python3 scripts/web-assemble.py RAW_DIR OUT_DIR [--build-id ID] [--quick]

RAW_DIR holds stampede.js, stampede.wasm and stampede.data. The build id is a digest of
everything the page loads unless given (the browser test makes a second build from the same
output; --quick leaves brotli out there, gzip alone being enough for what it checks). OUT_DIR
is replaced whole, so no file of an older build stays beside the new ones.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_FILES = ('stampede.js', 'stampede.wasm', 'stampede.data')
# Already compressed (PNG) or too small to matter stay as they are.
COMPRESS = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.svg')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def fill(template, values):
    for key, value in values.items():
        mark = '@' + key + '@'
        if mark not in template:
            sys.exit(f'web-assemble: the template lost its {mark}')
        template = template.replace(mark, value)
    return template


def turn_texts():
    with open(os.path.join(ROOT, 'assets/Language/Languages.json'), encoding='utf-8') as f:
        doc = json.load(f)
    texts = {l['code']: l['texts']['_turnPhone'] for l in doc['languages'] if '_turnPhone' in l.get('texts', {})}
    if doc.get('default') not in texts:
        sys.exit('web-assemble: the language table has no _turnPhone text in its default language')
    # Goes inside the page's script: no text may close it ("</script>").
    return json.dumps({'default': doc['default'], 'texts': texts}, ensure_ascii=False,
                      separators=(',', ':')).replace('<', '\\u003c')


def compress(folder, brotli):
    have_brotli = brotli and shutil.which('brotli') is not None
    if brotli and not have_brotli:
        print('web-assemble: no brotli on PATH (bash scripts/bootstrap-web.sh); gzip only', file=sys.stderr)
    for base, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(COMPRESS):
                continue
            path = os.path.join(base, name)
            data = read(path)
            # mtime 0: the same input always gives the same bytes.
            write(path + '.gz', gzip.compress(data, compresslevel=9, mtime=0))
            if have_brotli:
                subprocess.run(['brotli', '--quality=11', '--force', '--output=' + path + '.br', path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('raw')
    ap.add_argument('out')
    ap.add_argument('--build-id')
    ap.add_argument('--quick', action='store_true')
    a = ap.parse_args()

    web = os.path.join(ROOT, 'web')
    page, worker, manifest = (read(os.path.join(web, n)).decode('utf-8')
                              for n in ('index.html', 'sw.js', 'manifest.webmanifest'))
    texts = turn_texts()
    build = a.build_id
    if not build:
        digest = hashlib.sha256()
        for part in [read(os.path.join(a.raw, n)) for n in BUILD_FILES] + [page, worker, manifest, texts]:
            digest.update(part if isinstance(part, bytes) else part.encode('utf-8'))
        build = digest.hexdigest()[:12]
    if not build.isalnum():
        sys.exit('web-assemble: a build id is letters and digits')

    stage = a.out.rstrip('/') + '.new'
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    for name in BUILD_FILES:
        stem, ext = name.split('.')
        shutil.copyfile(os.path.join(a.raw, name), os.path.join(stage, f'{stem}.{build}.{ext}'))
    subprocess.run(['bash', os.path.join(ROOT, 'scripts/make-web-icons.sh'), os.path.join(stage, 'icons')], check=True)
    write(os.path.join(stage, 'manifest.webmanifest'), manifest.encode('utf-8'))
    write(os.path.join(stage, 'index.html'), fill(page, {'BUILD_ID': build, 'TURN_TEXTS': texts}).encode('utf-8'))
    cached = [f'stampede.{build}.{n.split(".")[1]}' for n in BUILD_FILES] + ['manifest.webmanifest']
    cached += sorted('icons/' + n for n in os.listdir(os.path.join(stage, 'icons')) if n.endswith('.png'))
    write(os.path.join(stage, 'sw.js'), fill(worker, {'BUILD_ID': build, 'FILES': json.dumps(cached)}).encode('utf-8'))
    write(os.path.join(stage, 'build-id'), (build + '\n').encode('utf-8'))
    compress(stage, brotli=not a.quick)

    shutil.rmtree(a.out, ignore_errors=True)
    os.rename(stage, a.out)
    print(f'web-assemble: build {build} in {a.out}')


if __name__ == '__main__':
    main()
