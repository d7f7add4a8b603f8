#!/usr/bin/env python3
"""Puts the output of bench/check_samples.sh into the admin guide's six
sample blocks (healthy, data writable, a click stopped at file 7; Japanese
first, then English), in place of the ones there.
  bench/check_samples.sh BUILD >samples.txt   (as root)
  bench/check_samples_into_guide.py samples.txt docs/admin-guide.md
"""
import re, sys
out = open(sys.argv[1]).read()
samples = {}
for m in re.finditer(r'^=== (.*?), LANG=(\S+)\n(.*?)(?=^=== |\Z)', out, re.S | re.M):
    samples.setdefault(m.group(2), []).append(m.group(3).rstrip('\n'))
order = samples['ja_JP.UTF-8'] + samples['C.UTF-8']
p = sys.argv[2]
guide = open(p).read()
blocks = list(re.finditer(r'```console\n(\$ cd /srv/nivara && NivaraCheck\n.*?)```', guide, re.S))
assert len(blocks) == 6, len(blocks)
for block, text in reversed(list(zip(blocks, order))):
    guide = guide[:block.start(1)] + text + '\n' + guide[block.end(1):]
open(p, 'w').write(guide)
