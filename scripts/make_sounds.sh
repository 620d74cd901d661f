#!/usr/bin/env bash
# Generates the game's sound clips into assets/Sounds/<name>.wav with sox: short synthetic
# effects, mono 16-bit 22.05 kHz, each well under 30 KB. The clip names are the names the game
# plays them by (AudioManager), so a file here must keep its name exactly (spaces included).
#
# Re-running it gives byte-identical files (-R seeds the noise generators, -D turns dither off; -G guards against clipping).
# Usage: scripts/make_sounds.sh [output folder]   (default: assets/Sounds next to this script)
set -euo pipefail

out="${1:-$(cd "$(dirname "$0")/.." && pwd)/assets/Sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Synthesis runs at 44.1 kHz (the pluck generator needs it); the clips are written at 22.05 kHz.
RAW=(-G -R -D -r 44100 -c 1 -b 16)
FMT=(-G -R -D -r 22050 -c 1 -b 16)

# tone <file> <sox synth and effect arguments...>: one synthesised part.
tone() {
  local file="$1"
  shift
  sox "${RAW[@]}" -n "$file" "$@"
}

# seq <name> <part files...>: clips played one after the other, normalised to -3 dB.
seq() {
  local name="$1"
  shift
  sox "${RAW[@]}" "$@" "$tmp/joined.wav"
  sox -R -D "$tmp/joined.wav" "${FMT[@]}" "$out/$name.wav" gain -n -3
}

# clip <name> <synth and effect arguments...>: one clip, normalised to -3 dB.
clip() {
  local name="$1"
  shift
  tone "$tmp/raw.wav" "$@"
  sox -R -D "$tmp/raw.wav" "${FMT[@]}" "$out/$name.wav" gain -n -3
}

# Crowd gathering: two short plucks, a bright connecting chirp.
clip GatheringSound1 synth 0.18 pluck C5 fade 0 0.18 0.12
clip GatheringSound2 synth 0.18 pluck E5 fade 0 0.18 0.12
clip ConnectAllies synth 0.12 sine 700-1400 fade 0.005 0.12 0.05

# Hits and deaths.
clip Punch2 synth 0.12 brownnoise synth 0.12 sine amod 90 gain -10 lowpass 900 fade 0 0.12 0.1
clip Punch3 synth 0.14 brownnoise synth 0.14 sine amod 70 gain -10 lowpass 700 fade 0 0.14 0.12
clip Death synth 0.3 square 520-140 gain -10 lowpass 2500 fade 0 0.3 0.2
clip DeathBoss synth 0.5 sawtooth 300-60 gain -10 lowpass 1800 fade 0 0.5 0.3
clip Explosion synth 0.5 brownnoise gain -10 lowpass 600 fade 0 0.5 0.45
clip Explosion1 synth 0.6 whitenoise gain -10 lowpass 1200 fade 0 0.6 0.55
clip ThunderSound synth 0.6 brownnoise tremolo 9 60 gain -10 lowpass 400 fade 0.02 0.6 0.4

# Track enemies noticing the crowd: two alarm beeps each.
tone "$tmp/b1.wav" synth 0.08 square 880 fade 0 0.08 0.02
tone "$tmp/b2.wav" synth 0.08 square 660 fade 0 0.08 0.02
tone "$tmp/gap.wav" trim 0 0.04
seq EnemyDetect1 "$tmp/b1.wav" "$tmp/gap.wav" "$tmp/b1.wav"
seq EnemyDetect2 "$tmp/b2.wav" "$tmp/gap.wav" "$tmp/b1.wav"

# Pads and buttons.
clip Jump synth 0.2 sine 300-900 fade 0 0.2 0.08
clip Boost synth 0.45 sawtooth 180-900 gain -10 lowpass 3000 fade 0.01 0.45 0.2
clip ButtonTrigger synth 0.06 square 1200 fade 0 0.06 0.04

# Pickups and rewards: little arpeggios.
note() { tone "$tmp/$1.wav" synth "$2" "$3" "$4" fade 0 "$2" "$(awk -v d="$2" 'BEGIN { print d / 2 }')"; }
note c6 0.08 square C6
note e6 0.1 square E6
note g6 0.12 square G6
note c7 0.16 square C7
note s1 0.07 sine A6
note s2 0.07 sine E7
note s3 0.14 sine A7
note t1 0.09 triangle D6
note t2 0.14 triangle A6
note u1 0.08 sine C5
note u2 0.08 sine E5
note u3 0.08 sine G5
note u4 0.2 sine C6
seq CoinUP "$tmp/e6.wav" "$tmp/c7.wav"
seq KeyUP "$tmp/t1.wav" "$tmp/t2.wav"
seq SurpriseBoxUP "$tmp/c6.wav" "$tmp/e6.wav" "$tmp/g6.wav"
seq "Star Collect" "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav"
seq Upgrade "$tmp/u1.wav" "$tmp/u2.wav" "$tmp/u3.wav" "$tmp/u4.wav"
seq WinningBonus "$tmp/c6.wav" "$tmp/e6.wav" "$tmp/g6.wav" "$tmp/c7.wav"
clip CoinDrop synth 0.35 pluck E6 tremolo 18 90 fade 0 0.35 0.25
clip OpenChest synth 0.4 square 200-600 gain -10 lowpass 2000 fade 0.01 0.4 0.2

# End battle.
clip BeforeFightBell synth 0.6 sine 880 synth 0.6 sine mix 2217 fade 0 0.6 0.55
clip BattleCrowd synth 0.6 pinknoise tremolo 4 40 gain -10 lowpass 1500 fade 0.05 0.6 0.2
clip CrowdCheer synth 0.6 pinknoise tremolo 7 50 gain -10 bandpass 1800 900 fade 0.05 0.6 0.3
clip LoseWithLaugh synth 0.6 sine 500-250 tremolo 8 80 fade 0 0.6 0.2
clip FillProgress synth 0.6 sine 400-1000 fade 0.02 0.6 0.1

# Background music: four bars of plucked chords, 4 s, made to repeat without a seam (each bar
# starts and ends in silence on the bar line). Mono 16-bit at 11.025 kHz: it plays softly
# under the effects, so half their rate is enough and keeps the loop near 90 KB.
bar() {  # bar <name> <bass> <three chord notes>
  tone "$tmp/$1.wav" synth 1.0 pluck "$2" synth 1.0 pluck mix "$3" synth 1.0 pluck mix "$4" \
    synth 1.0 pluck mix "$5" gain -6 fade 0 1.0 0.6
}
bar m1 C3 C4 E4 G4
bar m2 A2 A3 C4 E4
bar m3 F2 F3 A3 C4
bar m4 G2 G3 B3 D4
sox "${RAW[@]}" "$tmp/m1.wav" "$tmp/m2.wav" "$tmp/m3.wav" "$tmp/m4.wav" "$tmp/music.wav"
sox -R -D "$tmp/music.wav" -G -R -D -r 11025 -c 1 -b 16 "$out/BgMusic.wav" gain -n -6

echo "make_sounds: $(ls "$out"/*.wav | wc -l) clips in $out"
