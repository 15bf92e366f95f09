#!/usr/bin/env bash
# Start-up archives: the launcher's third launch of a program, which starts
# from the archive its second launch made, against the JDK's own launcher on
# the same program, side by side in one run, on JDK 17 and, where installed,
# JDK 25. Programs: an archive that loads 2,000 of its classes at start,
# Hello as a class file and as an archive, and a cached Hello.java against
# its compiled class; and tovikp's "-c pass" against Debian's jython script,
# from an empty directory and from one that is not (the current directory
# follows the interpreter's archive on its class path, and is searched once
# the VM runs).
# The commands run in rotation (bench/side_by_side.py), so that both of a pair
# see the same load; prints per pair the median wall times, the mean CPU times
# (user + system), their ratios and the difference of the median peak memory.
#   bench/startup_archive.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
source "$(dirname "$0")/big_app.sh"
require python3 python3 javac openjdk-17-jdk jar openjdk-17-jdk jython jython
bench=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovik=$build/bin/tovik
tovikp=$build/bin/tovikp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CLASSPATH= JARS_DIR=
unset JDK_JAVA_OPTIONS TOVIK_NO_ARCHIVE

mkdir -p "$work/classes" "$work/src" "$work/run" "$work/busy"
echo "a file" >"$work/busy/notes.txt"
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
    env -C "$work/busy" "$tovikp" -c pass
  done
  # An ahead-of-time cache (25) is assembled by a job of its own after the
  # launch that recorded it.
  for _ in $(seq 600); do
    find "$XDG_CACHE_HOME/tovik/archives" -name recording | grep -q . || break
    sleep 0.2
  done
  archives=$(find "$XDG_CACHE_HOME/tovik/archives" -name '*.jsa' -printf '%s %p\n' | sort -n)
  echo "== $("$java" -version 2>&1 | head -1)"
  "$bench/side_by_side.py" --runs "${RUNS:-10}" --warmup 2 \
    --command "tovik 2000-class jar" "$tovik" -q "$work/big.jar" \; \
    --command "java -jar 2000 classes" "$java" -jar "$work/big.jar" \; \
    --command "tovik class" "$tovik" -q "$work/classes/Hello.class" \; \
    --command "java -cp" "$java" -cp "$work/classes" Hello \; \
    --command "tovik jar" "$tovik" -q "$work/hello.jar" \; \
    --command "java -jar" "$java" -jar "$work/hello.jar" \; \
    --command "tovik Hello.java" "$tovik" -q "$work/src/Hello.java" \; \
    --command "tovikp -c pass" "$tovikp" -c pass \; \
    --command "tovikp, busy directory" env -C "$work/busy" "$tovikp" -c pass \; \
    --command "jython -c pass" jython -c pass \; \
    --pair "tovik 2000-class jar" "java -jar 2000 classes" --pair "tovik class" "java -cp" \
    --pair "tovik jar" "java -jar" --pair "tovik Hello.java" "java -cp" \
    --pair "tovikp -c pass" "jython -c pass" --pair "tovikp, busy directory" "jython -c pass"
  echo "  archives (bytes, file):"
  sed 's/^/    /' <<<"$archives"
done
