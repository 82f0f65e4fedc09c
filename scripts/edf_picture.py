"""Draws an EDF+ file as MNE-Python reads it (docs/img/edf-mne.png)."""
import sys
import warnings

import matplotlib
matplotlib.use("Agg")
import mne

warnings.filterwarnings("ignore")
raw = mne.io.read_raw_edf(sys.argv[1], preload=True, verbose="error")
wave = raw.ch_names[0]
raw.set_channel_types({wave: "misc", "Robust rate": "bio", "Rate trusted": "bio"})
fig = raw.plot(duration=10.0, start=10.0, scalings=dict(misc=80.0, bio=3.0), show=False,
               show_scrollbars=False, verbose="error")
fig.set_size_inches(12, 6)
fig.subplots_adjust(top=0.9)
fig.suptitle(f"{sys.argv[1]} read by MNE-Python {mne.__version__}: the wave, a 'beat' "
             "annotation on every beat found, the robust rate and its confidence", y=0.995)
fig.savefig(sys.argv[2], dpi=100)
