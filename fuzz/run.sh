#!/usr/bin/env bash
# Builds the class-file and archive fuzz targets with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, makes a small seed corpus with the JDK's
# javac and jar and the zip writers of scripts/install-deps, and runs each
# target for a bounded number of inputs. Exits non-zero on any crash, leak or
# sanitizer report.
#
# TOVIK_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the repo)
# TOVIK_FUZZ_RUNS       inputs per target (default: 20000)
# TOVIK_FUZZ_SECONDS    time bound per target (default: 120)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIK_FUZZ_BUILD_DIR:-$repo/build-fuzz}
runs=${TOVIK_FUZZ_RUNS:-20000}
seconds=${TOVIK_FUZZ_SECONDS:-120}
targets=(classread_fuzzer readjar_fuzzer)

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTOVIK_FUZZERS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

# Seeds: real class files and archives, made from text here.
seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds/src/com/acme" "$seeds/classes" "$seeds/classread_fuzzer" "$seeds/readjar_fuzzer"
cat >"$seeds/src/com/acme/App.java" <<'JAVA'
package com.acme;
public class App implements Runnable {
  static final long BIG = 1L << 40;
  static final double HALF = 0.5;
  private transient volatile int count;
  public void run() { count++; }
  public static void main(String[] args) { System.out.println(BIG * HALF); }
}
JAVA
cat >"$seeds/src/com/acme/Plain.java" <<'JAVA'
package com.acme;
interface Plain { static void main(String[] args) {} String NAME = "caf\u00e9"; }
JAVA
javac -d "$seeds/classes" "$seeds"/src/com/acme/*.java
cp "$seeds"/classes/com/acme/*.class "$seeds/classread_fuzzer/"
jar --create --file "$seeds/readjar_fuzzer/deflated.jar" --main-class com.acme.App \
  -C "$seeds/classes" .
jar --create --no-compress --file "$seeds/readjar_fuzzer/stored.jar" --main-class com.acme.App \
  -C "$seeds/classes" .
(cd "$seeds/src" && echo "an archive comment" |
  zip -q -X -z "$seeds/readjar_fuzzer/commented.zip" com/acme/Plain.java)
printf 'PK\005\006\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' \
  >"$seeds/readjar_fuzzer/empty.zip"
# Zip64 records and extra fields, streamed entries with data descriptors,
# and the methods and encryption that the reader refuses, from real writers.
(cd "$seeds/classes" &&
  zip -q -X -fz "$seeds/readjar_fuzzer/zip64.zip" com/acme/Plain.class &&
  zip -q -X -fz - com/acme/Plain.class | cat >"$seeds/readjar_fuzzer/zip64-streamed.zip" &&
  zip -q -X - com/acme/Plain.class | cat >"$seeds/readjar_fuzzer/streamed.zip" &&
  zip -q -X -P secret "$seeds/readjar_fuzzer/encrypted.zip" com/acme/Plain.class &&
  for method in Deflate64 BZip2 LZMA; do
    7z a -tzip -mm=$method "$seeds/readjar_fuzzer/7z-$method.zip" com/acme/Plain.class >/dev/null
  done &&
  7z a -tzip -mem=AES256 -psecret "$seeds/readjar_fuzzer/7z-aes.zip" com/acme/Plain.class \
    >/dev/null)
# Every method value the format names, and the flag bits that matter (0:
# encrypted, 3: sizes in a data descriptor), in an archive otherwise sound.
python3 - "$seeds/readjar_fuzzer" <<'PY'
import io, struct, sys, zipfile

out = sys.argv[1]
sound = io.BytesIO()
with zipfile.ZipFile(sound, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("META-INF/MANIFEST.MF", "Main-Class: A\n")
    archive.writestr("A.class", b"\xca\xfe\xba\xbe" + bytes(200))

def patched(field, value):
    data = bytearray(sound.getvalue())
    # Method and flags in local headers and in central records.
    for signature, offsets in ((b"PK\3\4", {"flags": 6, "method": 8}),
                               (b"PK\1\2", {"flags": 8, "method": 10})):
        at = data.find(signature)
        while at >= 0:
            struct.pack_into("<H", data, at + offsets[field], value)
            at = data.find(signature, at + 4)
    return bytes(data)

for method in (0, 1, 2, 6, 9, 10, 12, 14, 16, 18, 19, 93, 94, 95, 96, 97, 98, 99, 0xFFFF):
    open(f"{out}/method-{method}.zip", "wb").write(patched("method", method))
for flags in (0x0001, 0x0008, 0x0041):
    open(f"{out}/flags-{flags:04x}.zip", "wb").write(patched("flags", flags))
PY

status=0
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: up to $runs inputs or $seconds s"
  if ! "$build/fuzz/$target" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus" "$seeds/$target" \
    >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    echo "== $target: FAILED (input saved under $artifacts)"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
    echo "== $target: no finding"
  fi
done
exit $status
