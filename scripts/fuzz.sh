#!/usr/bin/env bash
# libFuzzer builds of the readers of outside data (tests/fuzz/*_fuzz.cpp): map strings, level
# and army documents, saved armies, templates, packed item lists, resource paths, WAV headers,
# ad step/interval/native texts, the backend keep file and remote configuration; with
# AddressSanitizer and UBSan, built by clang straight from the few sources they need. Each
# target also starts from generated seeds nested 20,000 deep and may grow inputs to its
# max_len, so depth faults (stack exhaustion) are within reach of the search.
#   scripts/fuzz.sh                 build every target and run each for 60 s on its corpus
#   scripts/fuzz.sh map_string 300  build and run one target for 300 s
#   scripts/fuzz.sh all 0 20000     every target for a fixed 20,000 inputs each (the standing check)
# New inputs that reach new code are kept in build/fuzz/corpus/<target>; copy the useful ones to
# tests/fuzz/corpus/<target>, which the suite replays.
# The same entry points also run a fixed number of inputs in the normal test suite
# (tests/game/LevelFuzzTest.cpp, tests/ads/AdsFuzzTest.cpp), so this is for longer searches.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out"

srcs=(
  game/level/MapString.cpp game/level/ArmyCodec.cpp game/level/LevelDocuments.cpp
  game/level/NumberFormat.cpp game/level/LevelCatalog.cpp game/level/TrackGenerator.cpp
  ads/AdsStepText.cpp progression/PlayerPrefsUtil.cpp platform/store/KeyValueStore.cpp platform/store/MemoryStore.cpp
  platform/core/Log.cpp platform/core/Clock.cpp platform/core/Random.cpp platform/core/FileRead.cpp
  platform/template/Template.cpp platform/resource/ResourcePath.cpp platform/audio/WavHeader.cpp
  services/KeepLog.cpp services/RemoteConfig.cpp
)
flags=(-std=c++20 -O1 -g -I. -Itests -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -fsanitize=address,undefined
       -fno-sanitize-recover=undefined)

# Compiles and runs go on every core (CI has two), at most $jobs at a time; the first failure
# stops the script.
jobs=$(nproc)
pids=()
spawn() {
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
  "$@" &
  pids+=($!)
}
wait_all() {
  for p in "${pids[@]}"; do wait "$p"; done
  pids=()
}

# The shared sources once, instrumented for coverage but without libFuzzer's main.
objs=()
for s in "${srcs[@]}"; do
  o="$out/$(echo "$s" | tr / _).o"
  if [[ ! -f "$o" || "$s" -nt "$o" ]]; then
    spawn clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$s" -o "$o"
  fi
  objs+=("$o")
done
wait_all

# Seeds nested far deeper than any reader needs, written once per target: bare lists, a deep
# value where a field is expected, and (for templates) a chain of children.
deep_seeds() {
  local dir="$1" t="$2"
  mkdir -p "$dir"
  python3 - "$dir" "$t" <<'PY'
import sys
d, t = sys.argv[1], sys.argv[2]
n = 20000
seeds = {"lists": "[" * n + "]" * n, "unclosed": "[" * n}
if t == "template":
    seeds["children"] = '{"name":"n","children":[' * n + '{"name":"leaf"}' + "]}" * n
elif t in ("saved_army", "army_document"):
    seeds["field"] = '{"enemys":' + "[" * n + "]" * n + ',"allies":{"blood":1,"power":1,"armor":1}}'
else:
    seeds["member"] = '{"level_3":' + '{"a":' * n + "1" + "}" * n + "}"
for name, text in seeds.items():
    open(f"{d}/deep_{name}", "w").write(text)
PY
}

targets=("${1:-}")
[[ -z "${targets[0]}" || "${targets[0]}" == all ]] &&
  targets=(map_string level_maps army_document saved_army template packed_items resource_path wav_header
           ads_step ads_interval ads_native keep_file remote_config)
seconds="${2:-60}"
runs="${3:-}"  # a fixed number of inputs instead of a time
limit=(-max_total_time="$seconds")
[[ -n "$runs" ]] && limit=(-runs="$runs")
# One target: build, seed, run. Its output goes to a log of its own (runs go side by side),
# shown in full when it fails and by its last line when it passes.
fuzz_one() {
  local t="$1" log="$out/$1.log" max_len=65536
  [[ "$t" == template ]] && max_len=1048576
  if clang++ "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/${t}_fuzz.cpp" "${objs[@]}" -lspdlog -lfmt \
       -o "$out/${t}_fuzz" >"$log" 2>&1 &&
     mkdir -p "$out/corpus/$t" && deep_seeds "$out/seeds/$t" "$t" >>"$log" 2>&1 &&
     "$out/${t}_fuzz" "${limit[@]}" -seed=1 -max_len="$max_len" "$out/corpus/$t" "tests/fuzz/corpus/$t" \
       "$out/seeds/$t" >>"$log" 2>&1; then
    echo "fuzz $t: $(tail -n 1 "$log")"
  else
    cat "$log"
    echo "fuzz $t: FAILED (log: $log)" >&2
    return 1
  fi
}
for t in "${targets[@]}"; do
  spawn fuzz_one "$t"
done
wait_all
