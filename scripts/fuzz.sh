#!/usr/bin/env bash
# libFuzzer builds of the level and services parsers (tests/fuzz/*_fuzz.cpp), with AddressSanitizer and
# UBSan, built by clang straight from the few sources they need.
#   scripts/fuzz.sh                 build every target and run each for 60 s on its corpus
#   scripts/fuzz.sh map_string 300  build and run one target for 300 s
# The same entry points also run a fixed number of inputs in the normal test suite
# (tests/game/LevelFuzzTest.cpp), so this is for longer searches.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out"

srcs=(
  game/level/MapString.cpp game/level/ArmyCodec.cpp game/level/LevelDocuments.cpp
  game/level/NumberFormat.cpp game/level/LevelCatalog.cpp game/level/TrackGenerator.cpp
  progression/PlayerPrefsUtil.cpp platform/store/KeyValueStore.cpp platform/store/MemoryStore.cpp
  platform/core/Log.cpp platform/core/Clock.cpp platform/core/Random.cpp
  services/KeepLog.cpp services/RemoteConfig.cpp
)
flags=(-std=c++20 -O1 -g -I. -Itests -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -fsanitize=address,undefined
       -fno-sanitize-recover=undefined)

# The shared sources once, instrumented for coverage but without libFuzzer's main.
objs=()
for s in "${srcs[@]}"; do
  o="$out/$(echo "$s" | tr / _).o"
  if [[ ! -f "$o" || "$s" -nt "$o" ]]; then
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$s" -o "$o"
  fi
  objs+=("$o")
done

targets=("${1:-}")
[[ -z "${targets[0]}" ]] && targets=(map_string level_maps army_document saved_army keep_file remote_config)
seconds="${2:-60}"
for t in "${targets[@]}"; do
  clang++ "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/${t}_fuzz.cpp" "${objs[@]}" -lspdlog -lfmt -o "$out/${t}_fuzz"
  mkdir -p "$out/corpus/$t"
  "$out/${t}_fuzz" -max_total_time="$seconds" -max_len=4096 "$out/corpus/$t" "tests/fuzz/corpus/$t"
done
