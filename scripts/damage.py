#!/usr/bin/env python3
"""The damage campaigns behind scripts/damaged_saves and scripts/damaged_data.

saves: the damage probe starts a free game from the sandbox, plays it and
saves it through the game's own writer; that save is damaged in many ways
(cut, bits flipped in the header and the body, counts set to -1, 32767,
-32768 and huge, blocks zeroed, block lengths changed, sections swapped);
each batch of damaged saves is loaded in one probe process through the load
the quick-load key uses, each followed by the good save and 300 ticks. A
case that leaves a game in play is first taken past a day change. A case is
good when the load kept the game or went back to the title with a reason
(or loaded: damage the game cannot tell from data), in time, no company's
cash, the clock or the economy is then no number, and the good save then
played on without a message box or a sanitizer report.

data: every file of the sample data (or those named) is damaged in five ways
(cut to 0 bytes, to half, to 7 bytes, 64 bits flipped, its first 64 bytes
0xFF); a worker per batch keeps one copy of the data, damages a file in place
and asks its probe process to fork a fresh game on it (the sanitizers start
once per worker, not once per run), then puts the file back. A run is good
when it ends with 1 (it ran) or 254 with a message box (a fatal report);
a sanitizer report, another exit, a hang or a crash report is a failure.

Results land in --out; the exit status is 1 when any case failed.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ENV = {
    'VANTRELLO_VIDEO': 'headless',
    'VANTRELLO_SEED': '1',
    'VANTRELLO_MSGBOX_ANSWER': 'no',
    'ALSOFT_DRIVERS': 'null',
    'ALSOFT_CONF': '/dev/null',
    'ASAN_OPTIONS': 'detect_leaks=0:abort_on_error=0',
    'UBSAN_OPTIONS': 'print_stacktrace=1:halt_on_error=1',
}
SANITIZER = ('runtime error', 'AddressSanitizer', 'LeakSanitizer')
MARKER = b'\x04\x00\xee\xeb\xac\x2f'
HEADER_BYTES = 193
# A load that takes longer than this (sanitizer build, loaded machine) hangs.
SLOW_MS = 5000


def environment(home):
    env = dict(os.environ)
    env.update(ENV)
    env['VANTRELLO_DOCUMENTS'] = home
    env.pop('VANTRELLO_TICKS', None)
    return env


def run_folder(base, data):
    """A fresh copy of the data with an empty per-user folder beside it."""
    folder = tempfile.mkdtemp(dir=base)
    shutil.copytree(data, os.path.join(folder, 'data'))
    os.makedirs(os.path.join(folder, 'home', 'My Games', 'Vantrlelo 2'))
    return folder


# ---- saves ---------------------------------------------------------------------------------------


def save_damages(good, sample):
    """(name, bytes) of each damaged copy of the good save."""
    markers = []
    at = good.find(MARKER)
    while at >= 0:
        markers.append(at)
        at = good.find(MARKER, at + 1)
    pick = random.Random(76)
    cases = []

    def add(name, data):
        if data != good:
            cases.append((name, bytes(data)))

    for fraction in (0.0005, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999):
        add('cut-%g' % fraction, good[:int(len(good) * fraction)])
    for n in range(12):
        data = bytearray(good)
        where = pick.randrange(HEADER_BYTES) if n < 4 else pick.randrange(HEADER_BYTES, len(good))
        data[where] ^= 1 << pick.randrange(8)
        add('flip-%d-at-%d' % (n, where), data)
    # The first block after each marker: an array's count, or a record.
    for s, m in enumerate(markers[:-1]):
        block = m + 6
        length = struct.unpack_from('<H', good, block)[0]
        if length in (2, 4):
            for value in (-1, 32767, -32768, 0x7FFFFFFF):
                data = bytearray(good)
                if length == 2:
                    if not -32768 <= value <= 32767:
                        continue
                    struct.pack_into('<h', data, block + 2, value)
                else:
                    struct.pack_into('<i', data, block + 2, value)
                add('section-%d-count-%d' % (s, value), data)
        for new_length in (0, 65535, 32768, length + 1, max(length - 1, 0)):
            data = bytearray(good)
            struct.pack_into('<H', data, block, new_length)
            add('section-%d-length-%d' % (s, new_length), data)
        data = bytearray(good)
        data[block + 2:block + 2 + length] = bytes(length)
        add('section-%d-zeroed' % s, data)
        if s + 2 < len(markers):
            first, second = good[m:markers[s + 1]], good[markers[s + 1]:markers[s + 2]]
            add('sections-%d-%d-swapped' % (s, s + 1),
                good[:m] + second + first + good[markers[s + 2]:])
    if sample:
        # Two of every kind of damage, the same two each time: the first and
        # one from the middle of the body.
        kinds = {}
        for name, data in cases:
            kind = ''.join(c for c in name if not c.isdigit() and c not in '.-')
            kinds.setdefault(kind, []).append((name, data))
        cases = [c for group in kinds.values() for c in {0: group[0], 1: group[len(group) // 2]}.values()]
    return cases


def check_save_batch(probe, data, out, good_path, batch):
    """Verdicts of a batch of (name, path): one probe process, restarted
    after a case that ends it."""
    results = []
    left = list(batch)
    while left:
        folder = run_folder(out, data)
        args = [probe, 'load', good_path] + [path for _, path in left]
        try:
            done = subprocess.run(args, cwd=os.path.join(folder, 'data'), env=environment(os.path.join(folder, 'home')),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60 + 30 * len(left))
            err, status = done.stderr.decode('latin-1'), done.returncode
        except subprocess.TimeoutExpired as e:
            err, status = (e.stderr or b'').decode('latin-1'), 'hang'
        shutil.rmtree(folder, ignore_errors=True)
        segments = err.split('@case ')
        if segments[0].count('@good-failed') or any(s in segments[0] for s in SANITIZER):
            results += [(name, 'good-save-failed', segments[0][-2000:]) for name, _ in left]
            return results
        finished = 0
        for segment, (name, _) in zip(segments[1:], left):
            complete = '@played' in segment
            verdict = check_save_segment(segment, complete, status)
            results.append((name, verdict, segment if not verdict.startswith('ok') else ''))
            finished += 1
            if not complete:
                break
        if finished == 0:
            results.append((left[0][0], 'no-start-%s' % status, err[-2000:]))
            finished = 1
        left = left[finished:]
    return results


def check_save_segment(segment, complete, status):
    if any(s in segment for s in SANITIZER):
        return 'sanitizer'
    outcome = [line for line in segment.splitlines() if line.startswith('@outcome ')]
    if not outcome:
        return 'fatal' if status == 254 else 'ended-%s' % status
    _, kind, ms, reason = outcome[0].split(' ', 3)
    if not complete:
        return 'ended-after-%s-%s' % (kind, status)
    if int(ms) > SLOW_MS:
        return 'slow-%sms' % ms
    if kind != 'loaded' and reason.strip() in ('', '-'):
        return 'no-reason'
    if '@nonfinite' in segment:
        return 'non-finite'
    after = segment.split(outcome[0], 1)[1]
    if 'Vantrello 2:' in after or '@good-failed' in after:
        return 'complaint-after'
    return 'ok-' + kind


def campaign_saves(args):
    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, 'cases'))
    folder = run_folder(out, args.data)
    good_path = os.path.join(out, 'good.SAV')
    done = subprocess.run([args.probe, 'write', good_path], cwd=os.path.join(folder, 'data'),
                          env=environment(os.path.join(folder, 'home')), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=600)
    shutil.rmtree(folder, ignore_errors=True)
    if not os.path.exists(good_path) or b'@write saved' not in done.stderr:
        sys.stderr.write('damaged-saves: the good save was not written\n%s' % done.stderr.decode('latin-1')[-3000:])
        return 1
    good = open(good_path, 'rb').read()
    cases = []
    for name, data in save_damages(good, args.sample):
        path = os.path.join(out, 'cases', name + '.SAV')
        with open(path, 'wb') as f:
            f.write(data)
        cases.append((name, path))
    batches = [cases[i::args.jobs * 4] for i in range(args.jobs * 4)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = [r for rs in pool.map(lambda b: check_save_batch(args.probe, args.data, out, good_path, b), batches)
                   for r in rs]
    return report('damaged-saves', out, results)


# ---- data ----------------------------------------------------------------------------------------

DATA_DAMAGES = ('zero', 'half', 'seven', 'flip', 'head')


def damage_bytes(data, damage, name):
    data = bytearray(data)
    if damage == 'zero':
        return b''
    if damage == 'half':
        return bytes(data[:len(data) // 2])
    if damage == 'seven':
        return bytes(data[:7])
    if damage == 'flip':
        pick = random.Random(name)
        for _ in range(64):
            if data:
                data[pick.randrange(len(data))] ^= 1 << pick.randrange(8)
        return bytes(data)
    data[:64] = b'\xff' * min(64, len(data))
    return bytes(data)


def check_data_batch(probe, data, out, config, batch):
    folder = run_folder(out, data)
    home = os.path.join(folder, 'home')
    env = environment(home)
    env['VANTRELLO_TICKS'] = '40'
    server = subprocess.Popen([probe, 'serve'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=env, text=True)
    results = []
    for name, damage in batch:
        path = os.path.join(folder, 'data', name)
        original = open(path, 'rb').read()
        with open(path, 'wb') as f:
            f.write(damage_bytes(original, damage, name))
        shutil.rmtree(home)
        os.makedirs(os.path.join(home, 'My Games', 'Vantrlelo 2'))
        if config:
            shutil.copy(config, os.path.join(home, 'My Games', 'Vantrlelo 2', 'CONFIG.DAT'))
        server.stdin.write(folder + '\n')
        server.stdin.flush()
        end = server.stdout.readline().strip()
        with open(path, 'wb') as f:
            f.write(original)
        err = open(os.path.join(folder, 'err'), 'rb').read().decode('latin-1')
        out_text = open(os.path.join(folder, 'out'), 'rb').read().decode('latin-1')
        verdict = 'ok'
        if any(s in err for s in SANITIZER):
            verdict = 'sanitizer'
        elif end == 'signal 14':
            verdict = 'hang'
        elif end not in ('exit 1', 'exit 254'):
            verdict = end.replace(' ', '-') or 'probe-ended'
        elif end == 'exit 254' and 'Vantrello 2:' not in err:
            verdict = 'no-message'
        elif 'Call Stack' in err or 'Call Stack' in out_text:
            verdict = 'crash-report'
        results.append(('%s %s %s' % (end.split(' ')[-1], damage, name), verdict, err if verdict != 'ok' else ''))
    server.stdin.close()
    server.wait()
    shutil.rmtree(folder, ignore_errors=True)
    return results


def campaign_data(args):
    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    files = args.files or sorted(
        os.path.relpath(os.path.join(root, f), args.data) for root, _, names in os.walk(args.data) for f in names)
    if args.sample:
        # The first file of each folder of the set, the same ones each time.
        seen = {}
        for f in files:
            seen.setdefault(f.split(os.sep)[0] if os.sep in f else '', f)
        files = sorted(seen.values())[:10]
    config = os.environ.get('DAMAGED_DATA_CONFIG')
    read = files_read(args.probe, args.data, out, config)
    unread = [f for f in files if read is not None and f not in read]
    files = [f for f in files if f not in unread]
    cases = [(f, d) for d in DATA_DAMAGES for f in files]
    batches = [cases[i::args.jobs * 4] for i in range(args.jobs * 4)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = [r for rs in pool.map(lambda b: check_data_batch(args.probe, args.data, out, config, b), batches)
                   for r in rs]
    # A run is the same every time (headless, one seed): a file the
    # undamaged run never opens cannot change it, damaged or not.
    results += [('- all %s' % f, 'ok-unread', '') for f in unread]
    return report('damaged-data', out, results)


def files_read(probe, data, out, config):
    """The data files an undamaged run opens, when strace is there to say."""
    if not shutil.which('strace'):
        return None
    folder = run_folder(out, data)
    home = os.path.join(folder, 'home')
    if config:
        shutil.copy(config, os.path.join(home, 'My Games', 'Vantrlelo 2', 'CONFIG.DAT'))
    env = environment(home)
    env['VANTRELLO_TICKS'] = '40'
    log = os.path.join(folder, 'opened')
    root = os.path.join(folder, 'data')
    traced = subprocess.run(['strace', '-f', '-qq', '-e', 'trace=open,openat', '-o', log, probe, 'serve'],
                            input=folder + '\n', text=True, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=600)
    # Where tracing is not allowed (some containers), every file is run.
    if traced.returncode != 0 or traced.stdout.strip() != 'exit 1' or not os.path.exists(log):
        shutil.rmtree(folder, ignore_errors=True)
        return None
    read = set()
    for line in open(log, errors='replace'):
        if '"' not in line or '= -1' in line:
            continue
        path = line.split('"')[1]
        full = os.path.normpath(os.path.join(root, path))
        if full.startswith(root + os.sep) and os.path.isfile(full):
            read.add(os.path.relpath(full, root))
    shutil.rmtree(folder, ignore_errors=True)
    return read


def report(title, out, results):
    failed_dir = os.path.join(out, 'failed')
    os.makedirs(failed_dir, exist_ok=True)
    lines = sorted('%s %s' % (verdict, name) for name, verdict, _ in results)
    with open(os.path.join(out, 'results'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    counts = {}
    for name, verdict, detail in results:
        key = verdict if not verdict.startswith('ok') else verdict
        counts[key] = counts.get(key, 0) + 1
        if not verdict.startswith('ok'):
            with open(os.path.join(failed_dir, name.replace('/', '_').replace(' ', '_') + '.err'), 'w') as f:
                f.write(detail)
    print('%s: %d cases; by verdict:' % (title, len(results)))
    for key in sorted(counts):
        print('  %6d %s' % (counts[key], key))
    bad = [line for line in lines if not line.startswith('ok')]
    if bad:
        print('failures (details in %s):' % failed_dir)
        for line in bad:
            print('  ' + line)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('campaign', choices=('saves', 'data'))
    parser.add_argument('--probe', required=True)
    parser.add_argument('--data', required=True, help='the generated sample data')
    parser.add_argument('--out', required=True)
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--sample', action='store_true', help='a small fixed sample of the cases')
    parser.add_argument('files', nargs='*', help='data files to damage (data campaign; default all)')
    args = parser.parse_intermixed_args()
    args.probe, args.data, args.out = (os.path.abspath(p) for p in (args.probe, args.data, args.out))
    start = time.time()
    status = campaign_saves(args) if args.campaign == 'saves' else campaign_data(args)
    print('took %.0f s' % (time.time() - start))
    return status


if __name__ == '__main__':
    sys.exit(main())
