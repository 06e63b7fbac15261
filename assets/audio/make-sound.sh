#!/usr/bin/env bash
# make-sound.sh NAME OUT: synthesises one interface sound with sox and writes it to OUT.
# Every sound is built from tones and filtered noise; -R seeds sox's noise the same way on every
# run, so the same script makes the same sound. Levels stay well below full scale: these are
# quiet interface sounds, and the screens lower some of them further (0.2 to 0.45).
set -euo pipefail
name=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
# sox -R, mono, 16 bit; output options then file and effects follow.
gen() { local file=$1; shift; sox -R -n -r $rate -c 1 -b 16 "$work/$file" "$@"; }
mix() { local file=$1; shift; sox -R -m "$@" -b 16 "$work/$file"; }
at() { printf '%s/%s' "$work" "$1"; }

# A short burst of band-limited noise: the body of every mechanical click.
# click FILE LENGTH CENTRE_HZ WIDTH_Q GAIN_DB
click() { gen "$1" synth "$2" noise bandpass "$3" "$4"q fade q 0.0005 "$2" "$(awk "BEGIN{print $2*0.8}")" gain "$5"; }

case $name in
click.wav)
  # A tick: a bright transient over a very short, high, fast-dying ring.
  click t.wav 0.006 3800 1.4 -8
  gen r.wav synth 0.03 sine 2600 sine 5300 remix - fade q 0.001 0.03 0.028 gain -17
  mix m.wav "$(at t.wav)" "$(at r.wav)"
  sox -R "$(at m.wav)" "$out" pad 0 0.01 norm -10
  ;;
shutter_down.wav)
  # Pressing the release: a low thump of the blade latch and two dry clicks 22 ms apart. The
  # thump stays soft: its low energy made this the loudest sound by far. The last 40 ms fade
  # the reverb's ring out rather than cut it off with a click.
  gen th.wav synth 0.05 sine 150:55 fade q 0.001 0.05 0.045 gain -16
  click c1.wav 0.007 2300 1.0 -2
  click c2.wav 0.005 4200 1.5 -9
  sox -R "$(at c2.wav)" "$(at c2d.wav)" pad 0.022
  mix m.wav "$(at th.wav)" "$(at c1.wav)" "$(at c2d.wav)"
  sox -R "$(at m.wav)" "$out" gain -6 lowpass 9000 pad 0 0.05 reverb 12 50 15 0 0 -6 fade h 0 0.1 0.04 norm -4
  ;;
shutter_up.wav)
  # Letting go: the release click, then the return spring ringing out with a slight wobble,
  # and the blade settling 60 ms later.
  click c1.wav 0.006 3000 1.2 -3
  gen sp.wav synth 0.22 sine 760:540 sine 1520:1080 remix - tremolo 38 55 fade l 0.002 0.22 0.2 bandpass 900 0.8q gain -14
  click c2.wav 0.004 5000 1.6 -12
  sox -R "$(at c2.wav)" "$(at c2d.wav)" pad 0.06
  mix m.wav "$(at c1.wav)" "$(at sp.wav)" "$(at c2d.wav)"
  sox -R "$(at m.wav)" "$out" gain -6 lowpass 8000 pad 0 0.04 reverb 10 50 15 0 0 -6 norm -4
  ;;
focus_000.ogg|focus_001.ogg)
  # The lens motor hunting for focus: a low buzzing whirr; two takes of different pitch and
  # length so repeated focusing does not sound canned.
  if [ "$name" = focus_000.ogg ]; then len=0.22 f=110:150 trem=42; else len=0.28 f=135:95 trem=33; fi
  gen mo.wav synth $len sawtooth $f gain -6 lowpass 1100 tremolo $trem 45 fade q 0.02 $len 0.08 gain -6
  gen gr.wav synth $len noise bandpass 1800 2q tremolo $trem 80 fade q 0.02 $len 0.08 gain -26
  mix m.wav "$(at mo.wav)" "$(at gr.wav)"
  sox -R "$(at m.wav)" -C 4 "$out" pad 0 0.02 norm -8
  ;;
focus_ok.wav)
  # Focus found: two soft rising beeps.
  gen b1.wav synth 0.055 sine 1568 sine 3136 remix - fade q 0.004 0.055 0.03
  gen b2.wav synth 0.085 sine 2093 sine 4186 remix - fade q 0.004 0.085 0.05
  gen gap.wav trim 0 0.035
  sox -R "$(at b1.wav)" "$(at gap.wav)" "$(at b2.wav)" "$out" lowpass 7000 pad 0 0.02 norm -8
  ;;
focus_bad.wav)
  # Focus lost: a short, muted falling pair.
  gen b1.wav synth 0.08 triangle 440 fade q 0.004 0.08 0.04
  gen gap.wav trim 0 0.03
  gen b2.wav synth 0.12 triangle 330 fade q 0.004 0.12 0.08
  sox -R "$(at b1.wav)" "$(at gap.wav)" "$(at b2.wav)" "$out" lowpass 2200 pad 0 0.02 norm -9
  ;;
ding.wav)
  # A small bell: a fundamental and inharmonic partials, the higher ones dying sooner.
  gen p1.wav synth 1.4 sine 1318.5 fade l 0.003 1.4 1.38
  gen p2.wav synth 0.9 sine 2637 fade l 0.003 0.9 0.88 gain -9 pad 0 0.5
  gen p3.wav synth 0.6 sine 3639 fade l 0.002 0.6 0.58 gain -12 pad 0 0.8
  gen p4.wav synth 0.3 sine 7119 fade l 0.001 0.3 0.29 gain -20 pad 0 1.1
  mix m.wav "$(at p1.wav)" "$(at p2.wav)" "$(at p3.wav)" "$(at p4.wav)"
  sox -R "$(at m.wav)" "$out" fade l 0 1.4 1.2 pad 0 0.25 reverb 30 50 40 0 0 -8 norm -9
  ;;
vesk_gear.ogg)
  # The print being cranked out: a soft ratchet of a geared wheel (two alternating teeth, about
  # eighteen a second) over the faint hum of the motor, for the length of the development
  # animation.
  click t1.wav 0.004 2600 1.3 -6
  click t2.wav 0.004 3300 1.6 -9
  sox -R "$(at t1.wav)" "$(at t1p.wav)" pad 0 0.051
  sox -R "$(at t2.wav)" "$(at t2p.wav)" pad 0 0.051
  sox -R "$(at t1p.wav)" "$(at t2p.wav)" "$(at pair.wav)"
  sox -R "$(at pair.wav)" "$(at ratchet.wav)" repeat 15
  gen hum.wav synth 1.8 sawtooth 72 sawtooth 144 remix - gain -6 lowpass 420 tremolo 9 30 gain -24
  mix m.wav "$(at ratchet.wav)" "$(at hum.wav)"
  sox -R "$(at m.wav)" -C 4 "$out" trim 0 1.75 fade q 0.06 1.75 0.35 gain -6 lowpass 5500 reverb 8 50 10 0 0 -8 norm -8
  ;;
flash_charge.wav)
  # The flash capacitor charging: a thin whine rising in pitch and fading in.
  gen w1.wav synth 1.3 sine 1800:7600 fade q 0.35 1.3 0.12
  gen w2.wav synth 1.3 sine 3600:15200 fade q 0.35 1.3 0.12 gain -18
  mix m.wav "$(at w1.wav)" "$(at w2.wav)"
  sox -R "$(at m.wav)" "$out" tremolo 31 8 pad 0 0.02 norm -10
  ;;
*)
  echo "make-sound.sh: no recipe for $name" >&2
  exit 2
  ;;
esac
