#!/usr/bin/env bash
# tovikc killed at random moments of a compile of 500 sources, then run
# again, must leave the output directory as a clean javac leaves it: the
# same class files, byte for byte. Each round changes a constant and the
# API of classes that every other package uses, starts `tovikc -d out`,
# kills it with SIGKILL after a random delay, runs it again to its end and
# compares.
#   bench/compile_killed.sh BUILD_DIR [ROUNDS] [SEED]
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
require python3 python3 javac openjdk-17-jdk
build=$(cd "${1:?usage: $0 BUILD_DIR [ROUNDS] [SEED]}" && pwd)
rounds=${2:-10}
RANDOM=${3:-1}
tovikc=$build/bin/tovikc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CLASSPATH= JARS_DIR=
cd "$work"

# 20 packages of 25 classes; each class uses the constant and the method of
# the class of the same number in the package before it.
write_tree() {
  python3 - "$1" "$2" <<'PY'
import os, sys
version, value = sys.argv[1], sys.argv[2]
for p in range(20):
    os.makedirs(f"src/p{p}", exist_ok=True)
    for c in range(25):
        if p == 0:
            body = (f"  public static final int K = {value};\n"
                    f"  public static int value{version}() {{ return {c}; }}\n")
        else:
            body = (f"  public static final int K = p{p - 1}.C{c}.K + 1;\n"
                    f"  public static int value() {{ return p{p - 1}.C{c}.value"
                    f"{version if p == 1 else ''}() + K; }}\n")
        text = f"package p{p};\n\npublic class C{c} {{\n{body}}}\n"
        path = f"src/p{p}/C{c}.java"
        if not os.path.exists(path) or open(path).read() != text:
            with open(path, "w") as f:
                f.write(text)
PY
}

write_tree 0 1
"$tovikc" -d out src >/dev/null
failures=0
for round in $(seq 1 "$rounds"); do
  write_tree $((round % 3)) $((RANDOM % 1000))
  delay=$(python3 -c "import random; random.seed($RANDOM); print(round(random.uniform(0, 4), 2))")
  "$tovikc" -d out src >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  "$tovikc" -d out src >/dev/null
  rm -rf full
  javac -d full $(find src -name '*.java')
  if diff -r -q -x .tovikc-record out full >diff.txt; then
    echo "round $round: killed after ${delay}s: the same as a clean javac"
  else
    echo "round $round: killed after ${delay}s: DIFFERS from a clean javac"
    head -5 diff.txt
    failures=$((failures + 1))
  fi
done
echo "$failures of $rounds rounds differ"
[ "$failures" -eq 0 ]
