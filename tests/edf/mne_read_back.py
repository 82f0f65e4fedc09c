#!/usr/bin/python3
"""Reads every EDF+ file the EDF tests left in DIR with MNE-Python, an independent reader, and
compares its first signal, sample for sample, with the samples the writer was given (the file's
.expected.txt, or expected.txt beside it). Prints one line per file; exit status 1 on any
difference."""
import pathlib
import sys

import mne
import numpy as np

root = pathlib.Path(sys.argv[1])
files = sorted(root.rglob("*.edf"))
if not files:
    sys.exit(f"no EDF+ files under {root}")
failed = False
for edf in files:
    expected_path = pathlib.Path(str(edf) + ".expected.txt")
    if not expected_path.exists():
        expected_path = edf.parent / "expected.txt"
    expected = np.loadtxt(expected_path, dtype=np.int64, ndmin=1)
    raw = mne.io.read_raw_edf(edf, preload=True, verbose="error")
    # The wave's unit is "raw" (sensor units), which MNE leaves unscaled.
    wave = raw.get_data(picks=[0])[0]
    n = len(expected)
    same = len(wave) >= n and np.array_equal(np.rint(wave[:n]).astype(np.int64), expected)
    # Whatever follows (the last record filled up) repeats the last sample.
    rest = wave[n:]
    same = same and (len(rest) == 0 or np.all(np.rint(rest) == expected[-1]))
    print(f"{edf.relative_to(root)}: {raw.ch_names[0]!r} at {raw.info['sfreq']:g} Hz, "
          f"{n} samples {'equal' if same else 'DIFFER'}, {len(raw.annotations)} annotations")
    failed = failed or not same
sys.exit(1 if failed else 0)
