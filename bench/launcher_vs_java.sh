#!/usr/bin/env bash
# Whole-process start-up of the launcher against the JDK's own launcher, side
# by side in one run: a class file, an archive, and a source file (the
# launcher's second run finds it compiled in its cache). Prints the medians
# and their ratios.
#   bench/launcher_vs_java.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovik=$build/bin/tovik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache CLASSPATH= JARS_DIR=

mkdir -p "$work/classes" "$work/src"
cat >"$work/src/Hello.java" <<'JAVA'
public class Hello {
  public static void main(String[] args) { System.out.println("Hello"); }
}
JAVA
javac -d "$work/classes" "$work/src/Hello.java"
jar --create --file "$work/hello.jar" --main-class Hello -C "$work/classes" Hello.class
"$tovik" -q "$work/src/Hello.java" >/dev/null  # fills the cache

runs=${RUNS:-20}
hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n "tovik class" "$tovik -q $work/classes/Hello.class" \
  -n "java -cp" "java -cp $work/classes Hello" \
  -n "tovik jar" "$tovik -q $work/hello.jar" \
  -n "java -jar" "java -jar $work/hello.jar" \
  -n "tovik source (cached)" "$tovik -q $work/src/Hello.java" \
  -n "java source" "java $work/src/Hello.java" >/dev/null

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for ours, theirs in [("tovik class", "java -cp"), ("tovik jar", "java -jar"),
                     ("tovik source (cached)", "java source")]:
    print(f"{ours:22} {results[ours]*1000:7.1f} ms   {theirs:12} {results[theirs]*1000:7.1f} ms"
          f"   ratio {results[ours]/results[theirs]:.2f}")
PY
