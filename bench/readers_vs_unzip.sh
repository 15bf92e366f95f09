#!/usr/bin/env bash
# Whole-process comparison: `unzip -p big.jar MAIN-CLASS-ENTRY` against
# read_entry, which does the same job with the archive reader, on the
# benchmarks' zip64 jar of 100,000 entries whose main class is the last one.
# Both are timed in one hyperfine run, so that the ratio is taken under the
# same conditions.
#
# TOVIK_BENCH_BUILD_DIR  build directory (default: build-bench in the repo)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIK_BENCH_BUILD_DIR:-$repo/build-bench}

cmake -S "$repo" -B "$build" -G Ninja -DTOVIK_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target make_big_jar read_entry

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jar=$work/big.jar
"$build/bench/make_big_jar" "$jar"

entry=com/acme/p99/Class99999.class

# Both must print the same class, or the timing means nothing.
unzip -p "$jar" "$entry" >"$work/unzip.out"
"$build/bench/read_entry" "$jar" "$entry" >"$work/read_entry.out"
cmp "$work/unzip.out" "$work/read_entry.out"

hyperfine --shell=none --warmup 5 --min-runs 50 --export-json "$work/times.json" \
  --command-name unzip "unzip -p $jar $entry" \
  --command-name read_entry "$build/bench/read_entry $jar $entry"

# Medians, since other work on the machine shows up as outliers.
python3 - "$work/times.json" <<'PY'
import json, sys
times = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"median: unzip {times['unzip'] * 1e3:.2f} ms, read_entry {times['read_entry'] * 1e3:.2f} ms, "
      f"ratio unzip/read_entry = {times['unzip'] / times['read_entry']:.2f}")
PY
