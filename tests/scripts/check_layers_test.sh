#!/usr/bin/env bash
# scripts/check-layers passes on the project's tree, and fails, naming the
# file and the include, on each kind of include it is there to refuse.
set -euo pipefail
script="$1/scripts/check-layers"
"$script" >/dev/null

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# file, the include it makes, and the complaint; an empty complaint: allowed.
cases=(
  "runtime/a.cpp|launch/launch.h|runtime/a.cpp: includes launch/launch.h from a layer not below its own"
  "common/b.cpp|compile/Compile.h|common/b.cpp: includes compile/Compile.h from a layer not below its own"
  "jni/c.cpp|runtime/JavaRuntime.h|jni/c.cpp: includes runtime/JavaRuntime.h from a layer not below its own"
  "classread/d.cpp|readjar/readjar.h|classread/d.cpp: includes readjar/readjar.h from a layer not below its own"
  "compile/e.cpp|launch/launch.h|compile/e.cpp: includes launch/launch.h from a layer not below its own"
  "setup/f.cpp|testing/fake_registry.h|setup/f.cpp: includes the test-only testing/fake_registry.h"
  "launch/g.cpp|common/exit.h|"
  "runtime/h_test.cpp|launch/launch.h|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r file include complaint <<<"$case"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >"$tree/$file"
  if output=$("$script" --src "$tree" 2>&1); then
    [ -z "$complaint" ] || { echo "passed: $file including $include"; exit 1; }
  else
    [ -n "$complaint" ] || { echo "refused: $file including $include: $output"; exit 1; }
    grep -qxF "$complaint" <<<"$output" || { echo "unexpected: $output"; exit 1; }
  fi
done
echo "check-layers refuses every wrong include"
