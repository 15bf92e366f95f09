#!/usr/bin/env bash
# Whole-process start-up of the launcher against the JDK's own launcher, side
# by side in one run: a class file, an archive, an argument file, an archive
# that loads 2,000 of its classes at start (the class file and that archive
# from their start-up archives, and without), and source files that earlier
# runs have put in the launcher's cache: a hello-world against its compiled
# class and against `java Hello.java`, and a program of 20 sources against
# its compiled classes. The commands run in rotation (bench/side_by_side.py),
# so that both of a pair see the same load; prints per pair the median wall
# times, the mean CPU times, their ratios and the difference of the median
# peak memory.
#   bench/launcher_vs_java.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
source "$(dirname "$0")/big_app.sh"
require python3 python3 java openjdk-17-jdk javac openjdk-17-jdk jar openjdk-17-jdk
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovik=$build/bin/tovik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache CLASSPATH= JARS_DIR=

mkdir -p "$work/classes" "$work/src" "$work/tree/app" "$work/tree/parts" "$work/tree-classes"
cat >"$work/src/Hello.java" <<'JAVA'
public class Hello {
  public static void main(String[] args) { System.out.println("Hello"); }
}
JAVA
javac -d "$work/classes" "$work/src/Hello.java"
jar --create --file "$work/hello.jar" --main-class Hello -C "$work/classes" Hello.class

printf -- '-cp %s Hello\n' "$work/classes" >"$work/hello.args"

make_big_app "$work/big" "$work/big.jar"

# 20 sources: app/Main.java and the chain parts/Part01 ... Part19 it uses.
for i in $(seq 1 19); do
  name=$(printf 'Part%02d' "$i")
  next=$([ "$i" -lt 19 ] && printf ' + Part%02d.value()' $((i + 1)) || true)
  printf 'package parts;\npublic class %s {\n  public static int value() { return %d%s; }\n}\n' \
    "$name" "$i" "$next" >"$work/tree/parts/$name.java"
done
cat >"$work/tree/app/Main.java" <<'JAVA'
package app;
import parts.Part01;
public class Main {
  public static void main(String[] args) { System.out.println(Part01.value()); }
}
JAVA
javac -d "$work/tree-classes" -sourcepath "$work/tree" "$work/tree/app/Main.java"

# The first runs fill the source cache and make the start-up archives; the
# benchmark measures the launches after, as a user meets them from the third
# launch on.
for launch in 1 2 3; do
  [ "$("$tovik" -q "$work/big.jar")" = 2000 ]
  [ "$("$tovik" -q "$work/src/Hello.java")" = Hello ]
  [ "$("$tovik" -q "$work/tree/app/Main.java")" = 190 ]
  "$tovik" -q "$work/classes/Hello.class" >/dev/null
  "$tovik" -q "$work/hello.jar" >/dev/null
  "$tovik" -q "@$work/hello.args" >/dev/null
done
[ "$(find "$work/cache" -name entry | wc -l)" -eq 2 ]

"$(dirname "$0")/side_by_side.py" --runs "${RUNS:-20}" --warmup 3 \
  --command "tovik class" "$tovik" -q "$work/classes/Hello.class" \; \
  --command "tovik class, no archive" "$tovik" -q --no-archive "$work/classes/Hello.class" \; \
  --command "java -cp" java -cp "$work/classes" Hello \; \
  --command "tovik jar" "$tovik" -q "$work/hello.jar" \; \
  --command "java -jar" java -jar "$work/hello.jar" \; \
  --command "tovik @file" "$tovik" -q "@$work/hello.args" \; \
  --command "java @file" java "@$work/hello.args" \; \
  --command "tovik 2000-class jar" "$tovik" -q "$work/big.jar" \; \
  --command "tovik 2000, no archive" "$tovik" -q --no-archive "$work/big.jar" \; \
  --command "java -jar 2000 classes" java -jar "$work/big.jar" \; \
  --command "tovik Hello.java" "$tovik" -q "$work/src/Hello.java" \; \
  --command "java Hello.java" java "$work/src/Hello.java" \; \
  --command "tovik 20 sources" "$tovik" -q "$work/tree/app/Main.java" \; \
  --command "java -cp 20 classes" java -cp "$work/tree-classes" app.Main \; \
  --pair "tovik class" "java -cp" --pair "tovik class, no archive" "java -cp" \
  --pair "tovik jar" "java -jar" \
  --pair "tovik @file" "java @file" --pair "tovik 2000-class jar" "java -jar 2000 classes" \
  --pair "tovik 2000, no archive" "java -jar 2000 classes" \
  --pair "tovik Hello.java" "java -cp" --pair "tovik Hello.java" "java Hello.java" \
  --pair "tovik 20 sources" "java -cp 20 classes"
