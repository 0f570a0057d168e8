#!/usr/bin/env bash
# Makes the demo song's eight stems in demo/stems/ from Debian packages only:
# the lead vocal is spoken by espeak-ng, the band is played by fluidsynth from
# MIDI parts that build/bin/quillet_demo_song writes, the vocal's reverb
# return comes from sox. 30 s at 48 kHz. Skips the work when the stems are
# already there and were made by this version of the recipe.
set -euo pipefail
cd "$(dirname "$0")/.."

stems=demo/stems
song_tool=build/bin/quillet_demo_song
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
recipe=$(cat "$0" host/DemoSong.cpp | sha1sum | cut -c1-12)

if [[ -f $stems/recipe && $(cat $stems/recipe) == "$recipe" ]]; then
    exit 0
fi
[[ -x $song_tool ]] || { echo "make-demo-stems: build first ($song_tool is missing)" >&2; exit 1; }
[[ -f $soundfont ]] || { echo "make-demo-stems: soundfont $soundfont is missing (scripts/setup.sh demo)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Making the demo stems (once) in $stems/"

# Exactly 30 s at 48 kHz, peak-normalised to the level the stem sits at.
finish() { # input output peak-dB channels
    sox -V1 -q "$1" -r 48000 -c "$4" -b 24 "$2" gain -n "$3" pad 0 30 trim 0 30
}

# The band: one MIDI part per stem, dry (no synth reverb or chorus).
"$song_tool" "$work"
for part in kick snare oh bass keys pad; do
    fluidsynth -ni -q -R 0 -C 0 -g 0.7 -r 48000 -T wav -F "$work/$part.wav" "$soundfont" "$work/$part.mid" > /dev/null 2>&1
done

# The lead vocal: one spoken line every two bars from bar 2 (2 s).
lines=(
    "Turn the lights down low, the city is asleep."
    "Every little sound has a place it wants to keep."
    "Hold the line for me, and I will hold it too."
    "When the room gets crowded, I will make a little room for you."
    "Make a little room. Make a little room."
    "Every voice can carry when the others leave some space."
    "Make a little room."
)
mix_inputs=()
for i in "${!lines[@]}"; do
    espeak-ng -v en-us -s 135 -p 42 -g 3 -w "$work/line$i-raw.wav" "${lines[$i]}"
    sox -V1 -q "$work/line$i-raw.wav" -r 48000 -c 1 "$work/line$i.wav" pad "$((2 + 4 * i))"
    mix_inputs+=(-v 1 "$work/line$i.wav")
done
sox -V1 -q -m "${mix_inputs[@]}" "$work/vox.wav"

# The vocal's reverb return: wet only, in stereo.
sox -V1 -q "$work/vox.wav" -c 2 "$work/verb.wav" remix 1 1 reverb -w 75 50 100 100 30

mkdir -p "$stems"
finish "$work/vox.wav"   "$stems/lead-vox.wav" -4  1
finish "$work/kick.wav"  "$stems/kick.wav"     -6  1
finish "$work/snare.wav" "$stems/snare.wav"    -8  1
finish "$work/oh.wav"    "$stems/oh.wav"       -14 2
finish "$work/bass.wav"  "$stems/bass.wav"     -8  1
finish "$work/keys.wav"  "$stems/keys.wav"     -12 2
finish "$work/pad.wav"   "$stems/pad.wav"      -14 2
finish "$work/verb.wav"  "$stems/vox-verb.wav" -16 2
echo "$recipe" > "$stems/recipe"
