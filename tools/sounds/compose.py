#!/usr/bin/env python3
"""Synthesises the demo novels' music loops and sound effects with sox and writes them as OGG.
Run through tools/make-sounds. Every sound is made from sox's own generators (synth), so the script
is the whole source of the sounds; the OGG files are committed so the build needs no sox.

A music loop is a few voices (pad chords, bass, a plucked melody) written as note lists below,
rendered note by note, joined, mixed, given some room, and faded at the joins so it loops cleanly.
"""
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 44100
SOX = shutil.which("sox")


def sox(*args):
    subprocess.run([SOX, "-q", *map(str, args)], check=True)


class Studio:
    def __init__(self, work):
        self.work = work
        self.cache = {}
        self.count = 0

    def temp(self, name="t"):
        self.count += 1
        return os.path.join(self.work, "%s%d.wav" % (name, self.count))

    def note(self, instrument, pitch, seconds):
        """One note (or a rest, pitch None) as a stereo WAV file; the same note is made once."""
        key = (instrument, pitch, round(seconds, 4))
        if key in self.cache:
            return self.cache[key]
        path = self.temp("n")
        fmt = ["-n", "-r", RATE, "-c", 2, "-b", 16, path]
        if pitch is None:
            sox(*fmt, "trim", 0, seconds)
        elif instrument == "pluck":
            sox(*fmt, "synth", seconds, "pluck", pitch, "gain", -9, "fade", 0, seconds, min(0.3, seconds))
        elif instrument == "bell":
            sox(*fmt, "synth", seconds, "sine", pitch, "sine", "%+d" % 0, "fade", "q", 0.005, seconds, seconds * 0.9,
                "gain", -14)
        elif instrument == "bass":
            sox(*fmt, "synth", seconds, "triangle", pitch, "lowpass", 600, "gain", -10,
                "fade", "q", 0.02, seconds, seconds * 0.4)
        elif instrument == "pad":
            # pitch is a chord: notes joined by "+"
            parts = pitch.split("+")
            cmd = [*fmt, "synth", seconds] + sum([["sine", p] for p in parts], [])
            sox(*cmd, "remix", "-", "gain", -18, "fade", "q", seconds * 0.25, seconds, seconds * 0.3)
        else:
            raise SystemExit("unknown instrument " + instrument)
        self.cache[key] = path
        return path

    def voice(self, instrument, notes, beat):
        """notes: (pitch or None, beats) pairs played one after another."""
        files = [self.note(instrument, p, b * beat) for p, b in notes]
        path = self.temp("v")
        sox(*files, path)
        return path

    def mix(self, voices, out, loop_seconds, room=40):
        mixed = self.temp("m")
        sox("-m", *voices, mixed, "trim", 0, loop_seconds)
        # A little room, then short fades so the loop's seam does not click.
        sox(mixed, "-r", 44100, out, "gain", -8, "reverb", room, "norm", -3, "fade", "q", 0.05, loop_seconds, 0.4)


# ------------------------------------------------------------------ music

def song(studio, out, bpm, chords, melody, bass_octave="2", room=40, melody_instrument="pluck"):
    beat = 60.0 / bpm
    bars = len(chords)
    seconds = bars * 4 * beat
    pad = studio.voice("pad", [(c, 4) for c in chords], beat)
    bass = studio.voice("bass", [(c.split("+")[0][:-1] + bass_octave, 2) for c in chords for _ in range(2)], beat)
    lead = studio.voice(melody_instrument, melody, beat)
    studio.mix([pad, bass, lead], out, seconds, room)


def music(studio, folder):
    out = lambda name: os.path.join(folder, name + ".ogg")  # noqa: E731
    # Home: warm major, unhurried.
    home_chords = ["C4+E4+G4", "A3+C4+E4", "F3+A3+C4", "G3+B3+D4"] * 2
    home_melody = [("E5", 1), ("G5", 1), ("C6", 2), ("B5", 1), ("A5", 1), ("E5", 2),
                   ("F5", 1), ("A5", 1), ("C6", 1), ("A5", 1), ("G5", 2), ("D5", 2),
                   ("E5", 1), ("G5", 1), ("C6", 2), ("D6", 1), ("C6", 1), ("A5", 2),
                   ("F5", 1), ("E5", 1), ("D5", 1), ("F5", 1), ("E5", 2), (None, 2)]
    yield "n1/sounds/theme_home", lambda p: song(studio, p, 72, home_chords, home_melody)
    # Café: a lilting swing in D.
    cafe_chords = ["D4+F#4+A4", "B3+D4+F#4", "G3+B3+D4", "A3+C#4+E4"] * 3
    cafe_melody = [("F#5", 0.75), ("A5", 0.25), ("B5", 1), ("A5", 1), ("F#5", 1),
                   ("D5", 0.75), ("F#5", 0.25), ("B5", 1), ("A5", 2),
                   ("G5", 0.75), ("B5", 0.25), ("D6", 1), ("B5", 1), ("G5", 1),
                   ("E5", 0.75), ("A5", 0.25), ("C#6", 1), ("A5", 2)] * 3
    yield "n1/sounds/theme_cafe", lambda p: song(studio, p, 96, cafe_chords, cafe_melody)
    # Rain: A minor, sparse notes like drops.
    rain_chords = ["A3+C4+E4", "F3+A3+C4", "C4+E4+G4", "E3+G#3+B3"] * 2
    rain_melody = [("E6", 0.5), (None, 1), ("C6", 0.5), ("A5", 1), (None, 1),
                   ("B5", 0.5), (None, 0.5), ("C6", 1), ("E6", 1), (None, 1),
                   ("G5", 0.5), ("A5", 0.5), ("C6", 2), (None, 1),
                   ("B5", 1), ("G#5", 1), ("E5", 2)] * 2
    yield "n1/sounds/theme_rain", lambda p: song(studio, p, 66, rain_chords, rain_melody, room=70)
    # Night on the roof: slow bells over open chords.
    night_chords = ["F3+A3+C4+E4", "D3+F3+A3+C4", "A#3+D4+F4+A4", "C4+E4+G4"] * 2
    night_melody = [("A5", 2), ("C6", 1), ("E6", 1), ("D6", 3), (None, 1),
                    ("F5", 2), ("A5", 1), ("C6", 1), ("G5", 4)] * 2
    yield "n1/sounds/theme_night", lambda p: song(studio, p, 60, night_chords, night_melody, room=80,
                                                   melody_instrument="bell")
    # The northern sea: D dorian, wide and slow.
    sea_chords = ["D3+A3+D4+F4", "C3+G3+C4+E4", "A#2+F3+A#3+D4", "C3+G3+C4+E4"] * 2
    sea_melody = [("D5", 3), ("E5", 1), ("F5", 2), ("A5", 2), ("G5", 3), ("E5", 1), ("C5", 4),
                  ("D5", 2), ("F5", 2), ("A5", 3), ("G5", 1), ("E5", 4)] + [(None, 4)]
    yield "n2/sounds/theme_sea", lambda p: song(studio, p, 70, sea_chords, sea_melody, "1", room=85)
    # The keeper's lamp: a small waltz-like tune, tick-tock in the bass.
    lamp_chords = ["G3+B3+D4", "E3+G3+B3", "C4+E4+G4", "D4+F#4+A4"] * 2
    lamp_melody = [("B5", 1), ("D6", 1), ("B5", 1), ("A5", 1), ("G5", 2), ("E5", 2),
                   ("C6", 1), ("E6", 1), ("C6", 1), ("B5", 1), ("A5", 4)] * 2
    yield "n2/sounds/theme_lamp", lambda p: song(studio, p, 84, lamp_chords, lamp_melody, room=50)
    # Winter: bells in G.
    winter_chords = ["G3+B3+D4", "C4+E4+G4", "A3+C4+E4", "D4+F#4+A4"] * 3
    winter_melody = [("D6", 0.5), ("B5", 0.5), ("G5", 1), ("B5", 1), ("D6", 1),
                     ("E6", 0.5), ("D6", 0.5), ("C6", 1), ("G5", 2),
                     ("A5", 0.5), ("C6", 0.5), ("E6", 1), ("C6", 1), ("A5", 1),
                     ("F#5", 0.5), ("A5", 0.5), ("D6", 1), ("F#6", 2)] * 3
    yield "n3/sounds/theme_winter", lambda p: song(studio, p, 100, winter_chords, winter_melody, room=60,
                                                    melody_instrument="bell")
    # The menu: the home theme's chords, a brighter tune.
    menu_melody = [("C6", 1), ("B5", 1), ("G5", 1), ("E5", 1), ("A5", 2), ("C6", 2),
                   ("A5", 1), ("G5", 1), ("F5", 1), ("A5", 1), ("B5", 2), ("G5", 2)] * 2
    yield "../assets/Audio/menu", lambda p: song(studio, p, 80, home_chords, menu_melody)
    yield "../assets/Audio/ep1", lambda p: song(studio, p, 72, home_chords, home_melody)


# ------------------------------------------------------------------ effects

def effects(studio):
    def mono(seconds, *synth_and_effects):
        def make(p):
            sox("-n", "-r", RATE, "-c", 1, p, "synth", seconds, *synth_and_effects)
        return make

    def sequence(parts, gap_pattern):
        """parts: a function making one hit into a path; gap_pattern: seconds of silence after each hit."""
        def make(p):
            files = []
            for gap in gap_pattern:
                hit = studio.temp("h")
                parts(hit)
                files.append(hit)
                rest = studio.temp("r")
                sox("-n", "-r", RATE, "-c", 1, rest, "trim", 0, gap)
                files.append(rest)
            joined = studio.temp("j")
            sox(*files, joined)
            sox(joined, p, "gain", -6, "reverb", 20, "norm", -3)
        return make

    knock = mono(0.09, "brownnoise", "lowpass", 500, "fade", "q", 0.002, 0.09, 0.07)

    def door(p):
        knocks = studio.temp("k")
        sequence(knock, [0.18, 0.18, 0.5])(knocks)
        creak = studio.temp("c")
        sox("-n", "-r", RATE, "-c", 1, creak, "synth", 1.1, "sawtooth", "140-95", "tremolo", 28, 70,
            "lowpass", 1400, "fade", "q", 0.15, 1.1, 0.4, "gain", -10)
        sox(knocks, creak, p, "norm", -3)

    yield "door", door
    yield "taxi", mono(3.5, "brownnoise", "synth", 3.5, "sawtooth", "amod", "62-38", "lowpass", 380,
                       "tremolo", 9, 30, "fade", "q", 0.3, 3.5, 2.6, "norm", -4)
    yield "bell", lambda p: sox("-n", "-r", RATE, "-c", 1, p, "synth", 1.6, "pluck", "A6", "pluck", "E7",
                                "remix", "-", "gain", -6, "reverb", 50, "fade", "q", 0.002, 1.6, 1.2, "norm", -4)
    yield "cup", lambda p: sox("-n", "-r", RATE, "-c", 1, p, "synth", 0.45, "sine", 2637, "sine", 3951,
                               "remix", "-", "gain", -6, "fade", "q", 0.001, 0.45, 0.42, "reverb", 30, "norm", -6)
    yield "paper", mono(0.9, "whitenoise", "gain", -6, "highpass", 1800, "tremolo", 17, 90, "fade", "q", 0.05, 0.9, 0.4,
                        "gain", -14)
    yield "rain", mono(6, "pinknoise", "gain", -6, "highpass", 400, "lowpass", 5000, "tremolo", 0.3, 20,
                       "fade", "q", 0.8, 6, 1.5, "norm", -8)
    yield "thunder", mono(4.5, "brownnoise", "lowpass", 180, "tremolo", 2.5, 60, "fade", "q", 0.08, 4.5, 3.2,
                          "norm", -2)
    yield "phone", lambda p: sequence(lambda h: sox("-n", "-r", RATE, "-c", 1, h, "synth", 0.9, "sine", 440,
                                                    "sine", 480, "remix", "-", "tremolo", 20, 100, "gain", -6),
                                      [0.5, 0.6])(p)
    step = mono(0.08, "brownnoise", "lowpass", 350, "fade", "q", 0.003, 0.08, 0.06)
    yield "steps", sequence(step, [0.45, 0.42, 0.47, 0.44, 0.6])
    yield "waves", mono(8, "pinknoise", "lowpass", 900, "tremolo", 0.18, 80, "fade", "q", 1.5, 8, 2.5,
                        "norm", -6)
    yield "bells", lambda p: sequence(lambda h: sox("-n", "-r", RATE, "-c", 1, h, "synth", 0.25, "pluck", "C7",
                                                    "pluck", "G7", "remix", "-", "fade", "q", 0.001, 0.25, 0.2),
                                      [0.06, 0.1, 0.05, 0.12, 0.07, 0.09, 0.05, 0.4])(p)
    yield "click", mono(0.04, "sine", 1500, "fade", "q", 0.001, 0.04, 0.03, "gain", -6)


EFFECTS = {  # where each effect goes: the novels' sounds/ folders and the game's built-in clips
    "door": ["n1/sounds/door", "n2/sounds/door", "../assets/Audio/Door"],
    "taxi": ["n1/sounds/taxi", "../assets/Audio/Taxi drive"],
    "bell": ["n1/sounds/bell"],
    "cup": ["n1/sounds/cup"],
    "paper": ["n1/sounds/paper"],
    "rain": ["n1/sounds/rain"],
    "thunder": ["n1/sounds/thunder"],
    "phone": ["n1/sounds/phone"],
    "steps": ["n1/sounds/steps", "n2/sounds/steps"],
    "waves": ["n2/sounds/waves"],
    "bells": ["n3/sounds/bells"],
    "click": ["../assets/Audio/Click"],
}


def encode(wav, target, quality):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    sox(wav, "-C", quality, target + ".tmp.ogg")
    os.replace(target + ".tmp.ogg", target)


def main():
    novels = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        studio = Studio(work)
        for name, make in music(studio, novels):
            wav = studio.temp("song")
            make(wav)
            encode(wav, os.path.normpath(os.path.join(novels, name + ".ogg")), 1)
            print("made", name)
        for name, make in effects(studio):
            wav = studio.temp("fx")
            make(wav)
            for target in EFFECTS[name]:
                encode(wav, os.path.normpath(os.path.join(novels, target + ".ogg")), 3)
            print("made", name)


if __name__ == "__main__":
    main()
