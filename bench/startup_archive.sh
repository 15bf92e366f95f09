#!/usr/bin/env bash
# Start-up archives: the launcher's third launch of a program, which starts
# from the archive its second launch made, against the JDK's own launcher on
# the same program, side by side in one run, on JDK 17 and, where installed,
# JDK 25. Programs: an archive that loads 2,000 of its classes at start,
# Hello as a class file and as an archive, and a cached Hello.java against
# its compiled class; and tovikp's "-c pass" against Debian's jython script.
# Prints the medians of wall time and the means of CPU
# time (user + system) and their ratios.
#   bench/startup_archive.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
source "$(dirname "$0")/big_app.sh"
require hyperfine hyperfine python3 python3 javac openjdk-17-jdk jar openjdk-17-jdk \
  jython jython
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovik=$build/bin/tovik
tovikp=$build/bin/tovikp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CLASSPATH= JARS_DIR=
unset JDK_JAVA_OPTIONS TOVIK_NO_ARCHIVE

mkdir -p "$work/classes" "$work/src" "$work/run"
cat >"$work/src/Hello.java" <<'JAVA'
public class Hello {
  public static void main(String[] args) { System.out.println("Hello"); }
}
JAVA
javac --release 17 -d "$work/classes" "$work/src/Hello.java"
jar --create --file "$work/hello.jar" --main-class Hello -C "$work/classes" Hello.class
make_big_app "$work/big" "$work/big.jar"

for home in /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/temurin-25-jdk-amd64; do
  [ -x "$home/bin/java" ] || { echo "$home is not installed: skipped"; continue; }
  java=$home/bin/java
  export JAVA_HOME=$home XDG_CACHE_HOME=$work/cache-$(basename "$home")
  cd "$work/run"
  # Four launches each: the first fills the source cache, the next two
  # record the archive, the last starts from it.
  for launch in 1 2 3 4; do
    "$tovik" -q "$work/big.jar" >/dev/null
    "$tovik" -q "$work/classes/Hello.class" >/dev/null
    "$tovik" -q "$work/hello.jar" >/dev/null
    "$tovik" -q "$work/src/Hello.java" >/dev/null
    "$tovikp" -c pass
  done
  archives=$(find "$XDG_CACHE_HOME/tovik/archives" -name '*.jsa' -printf '%s %p\n' | sort -n)
  commands=(
    "tovik 2000-class jar" "$tovik -q $work/big.jar"
    "java -jar 2000 classes" "$java -jar $work/big.jar"
    "tovik class" "$tovik -q $work/classes/Hello.class"
    "java -cp" "$java -cp $work/classes Hello"
    "tovik jar" "$tovik -q $work/hello.jar"
    "java -jar" "$java -jar $work/hello.jar"
    "tovik Hello.java" "$tovik -q $work/src/Hello.java"
    "tovikp -c pass" "$tovikp -c pass"
    "jython -c pass" "jython -c pass"
  )
  named=()
  for ((i = 0; i < ${#commands[@]}; i += 2)); do named+=(-n "${commands[i]}" "${commands[i + 1]}"); done
  hyperfine --style basic -N --warmup 2 --runs "${RUNS:-10}" \
    --export-json "$work/times.json" "${named[@]}" >/dev/null
  echo "== $("$java" -version 2>&1 | head -1)"
  python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
pairs = [("tovik 2000-class jar", "java -jar 2000 classes"), ("tovik class", "java -cp"),
         ("tovik jar", "java -jar"), ("tovik Hello.java", "java -cp"),
         ("tovikp -c pass", "jython -c pass")]
def cpu(r): return r["user"] + r["system"]
for ours, theirs in pairs:
    a, b = results[ours], results[theirs]
    print(f"  {ours:20} wall {a['median']*1000:6.1f} ms  cpu {cpu(a)*1000:6.1f} ms   "
          f"{theirs:22} wall {b['median']*1000:6.1f} ms  cpu {cpu(b)*1000:6.1f} ms   "
          f"ratio wall {a['median']/b['median']:.2f} cpu {cpu(a)/cpu(b):.2f}")
PY
  echo "  archives (bytes, file):"
  sed 's/^/    /' <<<"$archives"
done
