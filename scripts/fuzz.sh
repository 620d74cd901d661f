#!/usr/bin/env bash
# libFuzzer builds of the level parsers and the template reader (tests/fuzz/*_fuzz.cpp), with
# AddressSanitizer and UBSan, built by clang straight from the few sources they need. Each
# target also starts from generated seeds nested 20,000 deep and may grow inputs to its
# max_len, so depth faults (stack exhaustion) are within reach of the search.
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
  platform/template/Template.cpp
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
[[ -z "${targets[0]}" ]] && targets=(map_string level_maps army_document saved_army template)
seconds="${2:-60}"
for t in "${targets[@]}"; do
  clang++ "${flags[@]}" -fsanitize=fuzzer "tests/fuzz/${t}_fuzz.cpp" "${objs[@]}" -lspdlog -lfmt -o "$out/${t}_fuzz"
  mkdir -p "$out/corpus/$t"
  deep_seeds "$out/seeds/$t" "$t"
  max_len=65536
  [[ "$t" == template ]] && max_len=1048576
  "$out/${t}_fuzz" -max_total_time="$seconds" -max_len="$max_len" "$out/corpus/$t" "tests/fuzz/corpus/$t" \
    "$out/seeds/$t"
done
