#!/usr/bin/env python3
"""Checks the tone's pitch, and the silence of nosound, in a capture of the real
audio output; then a fight as the game plays it, which tonecapture plays last:
the blip's pitch, every tone of the death in order, and rest in between.

Runs tonecapture under its own Xvfb (tests/harness/xvfb.py) with a HOME whose .asoundrc sends the
default ALSA device into a WAV file, then cuts the capture into tone and
silence and measures each tone by counting rising crossings of the mid level.
Each silence must hold the capture's level of rest, without a step.
All lengths are taken inside the file: the null device behind the capture
consumes audio faster than real time, so the wall clock says nothing.

pulse.py measures the same tones through a PulseAudio server with these
functions.

Usage: measure.py TONECAPTURE WORKDIR [XVFB]
WORKDIR is where tonecapture runs; it must hold font.dat.
"""

import os
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from harness import no_sound_server  # noqa: E402
from xvfb import VirtualDisplay  # noqa: E402

# Arguments of sound(); each should sound at half its value in Hz.
FREQUENCIES = [100, 110, 200, 440, 1000, 2000, 3000, 4000]
TOLERANCE = 0.03

# Crossings further apart than a 20 Hz period belong to different sections:
# anything slower is no audible tone.
AUDIBLE_FLOOR_HZ = 20
# Each tone must be measured over at least this many periods.
MIN_PERIODS = 20
# Silence before, between and after the tones must last this long in the file
# to show that nothing sounds there.
MIN_SILENCE_S = 0.2
# In a silence the output must stand at rest: the level the mixer writes before
# the tone's voice exists, which the capture starts with. The capture is exact,
# so rest holds to the sample; the floor stays under one level of the 8-bit
# wave at full volume (about 129 here), the smallest step the voice can make.
NOISE_FLOOR = 64
# The periods at each end of a silence that still belong to the tone next to
# it: the wave sounds until the mixer takes nosound, and the next sound starts
# from wherever the wave stood.
TONE_EDGE_PERIODS = 2

# The fight: sound(110) for 10 ms, a 55 Hz blip that is over within one half
# period and a tenth, then the loser's death. Each of the death's three phases
# climbs by sound(100), 50 Hz, a frame from sound(0), which holds the level
# the wave stands at: silence before the first. A phase's last tone sounds
# through the next phase's first frame, while the third phase's last one is
# cut at once by nosound, so what can be heard is this.
BLIP_HZ = 55
DEATH_TONES = [50, 100, 150, 200, 250, 50, 100, 150, 50]
FIGHT_TOLERANCE = 0.04
# A stretch of rest shorter than this is an edge passing through the middle.
MIN_REST_SAMPLES = 8
# Longer than any level of the death: a half period, or a frame of sound(0).
HELD_FRAME_S = 0.1


def capture(tonecapture, workdir, display, home):
    """Runs tonecapture with audio going to home/tone.wav; returns the WAV's path."""
    wav = os.path.join(home, "tone.wav")
    with open(os.path.join(home, ".asoundrc"), "w") as rc:
        rc.write(capture_config(wav))
    env = dict(os.environ, HOME=home, DISPLAY=display)
    # Nothing but the .asoundrc above may decide where ALSA sends the audio:
    # a sound server that answers would win over it.
    for name in ("XDG_CONFIG_HOME", "ALSA_CONFIG_PATH"):
        env.pop(name, None)
    no_sound_server(env, os.path.join(home, "runtime"))
    run = subprocess.run([tonecapture] + [str(f) for f in FREQUENCIES], cwd=workdir, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    if run.returncode != 0:
        raise RuntimeError(f"tonecapture exited with {run.returncode}:\n{run.stdout}")
    if not os.path.exists(wav):
        raise RuntimeError("no capture was written: the layer found no ALSA device\n" + run.stdout)
    return wav


def capture_config(wav):
    """An .asoundrc that sends ALSA's default device into the WAV file wav.

    The file plugin stores samples in whatever format the program opened the
    device with, under a header that says signed 16 bits; Allegro asks for
    unsigned ones, which read back as signed put the silence at the bottom of
    the range and fold the wave over it. A plug in front of the file hands it
    signed samples."""
    return ('pcm.!default { type plug; slave { pcm { type file; slave.pcm "null"; '
            f'file "{wav}"; format "wav" }} format S16_LE }} }}\n')


def read_channel(path):
    """First channel of a 16-bit WAV as a list of ints, and the frame rate."""
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"capture has {8 * w.getsampwidth()}-bit samples, expected 16")
        channels = w.getnchannels()
        frames = w.readframes(w.getnframes())
        rate = w.getframerate()
    values = struct.unpack(f"<{len(frames) // 2}h", frames)
    return list(values[::channels]), rate


def rising_crossings(samples):
    """Frame indices where the signal rises through the mid level.

    The hysteresis of a quarter of the full swing keeps slow drifts and the
    mixer's edge ripple from counting as crossings."""
    low, high = min(samples), max(samples)
    if high - low < 1000:
        return []
    mid = (low + high) / 2
    band = (high - low) / 4
    crossings = []
    above = samples[0] > mid
    for index, value in enumerate(samples):
        if above and value < mid - band:
            above = False
        elif not above and value > mid + band:
            above = True
            crossings.append(index)
    return crossings


def oscillations(crossings, rate):
    """Runs of two or more crossings, each within an audible period of the last."""
    gap = rate / AUDIBLE_FLOOR_HZ
    runs = []
    current = []
    for index in crossings:
        if current and index - current[-1] > gap:
            runs.append(current)
            current = []
        current.append(index)
    if current:
        runs.append(current)
    return [run for run in runs if len(run) >= 2]


def pitch(run, rate):
    """Fundamental in Hz over a run of rising crossings: whole periods only."""
    return rate * (len(run) - 1) / (run[-1] - run[0])


def measure(samples, rate):
    """Checks the capture against FREQUENCIES; returns a list of faults, empty if none."""
    faults = []
    tones = oscillations(rising_crossings(samples), rate)

    print(f"capture: {len(samples)} frames, {len(samples) / rate:.2f} s at {rate} Hz")
    if len(tones) != len(FREQUENCIES):
        # Which tone is which is unknown, so only list what sounds where.
        print(f"{'measured':>9} {'periods':>8}  at")
        for run in tones:
            print(f"{pitch(run, rate):>9.2f} {len(run) - 1:>8}  {run[0] / rate:.2f} s")
        faults.append(f"{len(tones)} tones in the capture, expected {len(FREQUENCIES)}: "
                      "a tone is missing, or something sounds in a silence")
        return faults

    print(f"{'sound()':>8} {'intended':>9} {'measured':>9} {'error':>7} {'periods':>8}  at")
    for argument, run in zip(FREQUENCIES, tones):
        periods = len(run) - 1
        hz = pitch(run, rate)
        intended = argument / 2
        error = hz / intended - 1
        print(f"{argument:>8} {intended:>9.2f} {hz:>9.2f} {100 * error:>+6.2f}% {periods:>8}"
              f"  {run[0] / rate:.2f} s")
        if abs(error) > TOLERANCE:
            faults.append(f"sound({argument}) sounds at {hz:.2f} Hz, not {intended:.2f}")
        if periods < MIN_PERIODS:
            faults.append(f"sound({argument}) lasts only {periods} periods in the capture")

    # Silence: before the first tone, between the tones, and after the last
    # nosound. An oscillation there would have shown up as an extra tone, so
    # what is left is to see that each silence is long enough to tell.
    bounds = [0] + [i for run in tones for i in (run[0], run[-1])] + [len(samples)]
    for number, (start, end) in enumerate(zip(bounds[::2], bounds[1::2])):
        if number == 0:
            where = "before the first sound"
        elif number == len(tones):
            where = "after the last nosound"
        else:
            where = f"after nosound following sound({FREQUENCIES[number - 1]})"
        seconds = (end - start) / rate
        if seconds < MIN_SILENCE_S:
            faults.append(f"the silence {where} lasts only {seconds:.3f} s in the capture")
        faults += rest_faults(samples, rate, tones, number, where)
    return faults


def rest_faults(samples, rate, tones, number, where):
    """Faults of silence number `number` (0 before the first tone): it must
    stand at rest, without a step larger than the noise floor."""
    rest = samples[0]
    start = 0 if number == 0 else tones[number - 1][-1]
    end = len(samples) if number == len(tones) else tones[number][0]
    if number > 0:
        start += int(TONE_EDGE_PERIODS * rate / pitch(tones[number - 1], rate))
    if number < len(tones):
        end -= int(TONE_EDGE_PERIODS * rate / pitch(tones[number], rate))
    quiet = samples[start:end]
    if len(quiet) < 2:
        return []
    step = max(abs(b - a) for a, b in zip(quiet, quiet[1:]))
    away = max(abs(v - rest) for v in quiet)
    print(f"silence {where}: largest step {step}, largest distance from rest {away}")
    faults = []
    if step > NOISE_FLOOR:
        faults.append(f"the silence {where} steps by {step} at {(start + largest_step_at(quiet)) / rate:.3f} s")
    if away > NOISE_FLOOR:
        faults.append(f"the silence {where} stands up to {away} away from rest ({rest})")
    return faults


def split(samples, rate):
    """The capture cut in two, the tones of FREQUENCIES and the fight after
    them, halfway through the rest between: at the end of the last tone's
    oscillation and its edge, and the fight's first step away from rest."""
    tones = oscillations(rising_crossings(samples), rate)
    if len(tones) <= len(FREQUENCIES):
        return samples, []
    last = tones[len(FREQUENCIES) - 1]
    end = last[-1] + int(TONE_EDGE_PERIODS * rate / pitch(last, rate))
    rest = samples[0]
    first = next((i for i in range(end, len(samples)) if abs(samples[i] - rest) > NOISE_FLOOR), end)
    cut = (end + first) // 2
    return samples[:cut], samples[cut:]


def levels(samples, rest):
    """The capture as runs of one level, [level, first sample, length]: -1
    below rest, 0 at rest, 1 above, a sample being away from rest beyond half
    the largest distance from it."""
    swing = max((abs(v - rest) for v in samples), default=0)
    runs = []
    for index, value in enumerate(samples):
        away = value - rest
        level = 0 if swing <= NOISE_FLOOR or abs(away) <= swing / 2 else 1 if away > 0 else -1
        if runs and runs[-1][0] == level:
            runs[-1][2] += 1
        else:
            runs.append([level, index, 1])
    return runs


def half_period_hz(run, rate):
    return rate / (2 * run[2])


def near(hz, wanted):
    return abs(hz / wanted - 1) <= FIGHT_TOLERANCE


def fight_faults(samples, rate, rest):
    """Faults of the fight's part of the capture.

    Every sound from silence starts with a whole half period of its pitch,
    so the first two levels that leave rest are the blip's half period at
    55 Hz and the death's first at 50 Hz. A level held between them, the
    death's sound(0) away from rest, is a click a frame before its first tone.
    The death's tones are then the pitches of its half periods, in order:
    stray ones may stand between, where a half period straddles two tones."""
    if not samples:
        return ["no fight in the capture: nothing sounds after the last tone's silence"]
    runs = levels(samples, rest)
    starts = [run for before, run in zip([[0, 0, MIN_REST_SAMPLES]] + runs, runs)
              if run[0] != 0 and before[0] == 0 and before[2] >= MIN_REST_SAMPLES]
    if len(starts) < 2:
        return [f"the fight leaves rest {len(starts)} time(s), expected the blip and the death"]
    blip, death = starts[0], starts[1]
    print(f"fight: blip's half period {half_period_hz(blip, rate):.2f} Hz at {blip[1] / rate:.3f} s, "
          f"then {half_period_hz(death, rate):.2f} Hz at {death[1] / rate:.3f} s")
    faults = []
    if not near(half_period_hz(blip, rate), BLIP_HZ):
        faults.append(f"the fight's blip sounds at {half_period_hz(blip, rate):.2f} Hz, not {BLIP_HZ}")
    if not near(half_period_hz(death, rate), DEATH_TONES[0]):
        faults.append(f"after the blip the capture leaves rest at {death[1] / rate:.3f} s for {death[2]} "
                      f"samples, not for the death's first half period at {DEATH_TONES[0]} Hz")
    heard = []
    for run in runs[runs.index(death):]:
        hz = [p for p in sorted(set(DEATH_TONES)) if run[0] != 0 and near(half_period_hz(run, rate), p)]
        if hz and (not heard or heard[-1] != hz[0]):
            heard.append(hz[0])
    remaining = iter(heard)
    if not all(any(hz == want for hz in remaining) for want in DEATH_TONES):
        faults.append(f"the death's tones are not all heard in order: {heard}, expected {DEATH_TONES}")
    if runs[-1][0] != 0 or runs[-1][2] < MIN_SILENCE_S * rate:
        faults.append("the capture does not end at rest after the death")
    last = next((run for run in reversed(runs) if run[0] != 0), None)
    if last and last[2] > HELD_FRAME_S * rate:
        faults.append(f"a level is held for {last[2] / rate:.3f} s into the silence after the death")
    return faults


def measure_all(samples, rate):
    """The tones of FREQUENCIES, then the fight: a list of faults, empty if none."""
    table, fight = split(samples, rate)
    return measure(table, rate) + fight_faults(fight, rate, samples[0])


def largest_step_at(samples):
    steps = [abs(b - a) for a, b in zip(samples, samples[1:])]
    return steps.index(max(steps)) + 1


def arguments(usage):
    """tonecapture, the build folder and Xvfb from the command line, or None
    after the usage when they are not there."""
    if len(sys.argv) not in (3, 4):
        print(usage, file=sys.stderr)
        return None
    return os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else "Xvfb"


def main():
    given = arguments(__doc__)
    if not given:
        return 2
    tonecapture, workdir, xvfb = given

    try:
        with VirtualDisplay(xvfb=xvfb) as display, \
                tempfile.TemporaryDirectory(prefix="wiztone.") as home:
            samples, rate = read_channel(capture(tonecapture, workdir, display.name, home))
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as problem:
        print("FAIL:", problem)
        return 1

    faults = measure_all(samples, rate)
    for fault in faults:
        print("FAIL:", fault)
    print("tone pitch: " + ("ok" if not faults else f"{len(faults)} fault(s)"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
