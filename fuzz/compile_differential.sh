#!/usr/bin/env bash
# Differential test of tovikc against a clean javac on a random Java tree
# and a random sequence of edits (fuzz/compile_differential.py): after every
# step both must fail or both succeed, and the programs must print the same.
#   fuzz/compile_differential.sh SEED STEPS [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
require python3 python3 javac openjdk-17-jdk java openjdk-17-jdk
seed=${1:?usage: $0 SEED STEPS [BUILD_DIR]}
steps=${2:?usage: $0 SEED STEPS [BUILD_DIR]}
build=${3:-$(dirname "$0")/../build}
exec python3 "$(dirname "$0")/compile_differential.py" "$build/bin/tovikc" "$seed" "$steps"
