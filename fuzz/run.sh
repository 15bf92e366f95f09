#!/usr/bin/env bash
# Builds the class-file and archive fuzz targets with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, makes a small seed corpus with the JDK's
# javac and jar and the zip writers of scripts/install-deps, and runs each
# target for a bounded number of inputs. Exits non-zero on any crash, leak or
# sanitizer report.
#
# TOVIK_FUZZ_BUILD_DIR  build directory (default: build-fuzz in the repo)
# TOVIK_FUZZ_RUNS       inputs per target (default: 20000; -1: no bound, so
#                       that TOVIK_FUZZ_SECONDS alone ends the run)
# TOVIK_FUZZ_SECONDS    time bound per target (default: 120)
# TOVIK_FUZZ_TARGETS    the targets to run, separated by blanks (default: all)
#
# A long run of one target, for 30 minutes:
#   TOVIK_FUZZ_TARGETS=readjar_fuzzer TOVIK_FUZZ_RUNS=-1 TOVIK_FUZZ_SECONDS=1800 fuzz/run.sh
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIK_FUZZ_BUILD_DIR:-$repo/build-fuzz}
runs=${TOVIK_FUZZ_RUNS:-20000}
seconds=${TOVIK_FUZZ_SECONDS:-120}
read -r -a targets <<<"${TOVIK_FUZZ_TARGETS:-classread_fuzzer readjar_fuzzer}"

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
import io, struct, sys, zipfile, zlib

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

for method in (*range(0, 21), *range(93, 100), 0xFFFF):
    open(f"{out}/method-{method}.zip", "wb").write(patched("method", method))
for flags in (0x0001, 0x0008, 0x0041):
    open(f"{out}/flags-{flags:04x}.zip", "wb").write(patched("flags", flags))

# One stored entry whose central record marks some of its fields as standing
# in a zip64 extra field of the given values, after another field.
def zip64_extra(marked, values, before=b""):
    name, data = b"A.class", b"\xca\xfe\xba\xbe" + bytes(20)
    crc = zlib.crc32(data)
    fields = {"compressed": len(data), "size": len(data), "offset": 0}
    fields.update((field, 0xFFFFFFFF) for field in marked)
    extra = before + struct.pack("<HH", 1, 8 * len(values))
    extra += b"".join(struct.pack("<Q", value) for value in values)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0x5A21, crc, len(data),
                        len(data), len(name), 0) + name + data
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0x5A21, crc,
                          fields["compressed"], fields["size"], len(name), len(extra), 0, 0, 0,
                          0, fields["offset"]) + name + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
    return local + central + end

timestamp = struct.pack("<HHBI", 0x5455, 5, 1, 0)
for seed, marked, values in (("all", ("size", "compressed", "offset"), (24, 24, 0)),
                             ("size", ("size",), (24,)),
                             ("compressed", ("compressed",), (24,)),
                             ("offset", ("offset",), (0,)),
                             ("short", ("size", "compressed"), (24,))):
    open(f"{out}/zip64-extra-{seed}.zip", "wb").write(zip64_extra(marked, values, timestamp))

def jar(manifest, method=zipfile.ZIP_DEFLATED, **options):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", method, **options) as archive:
        archive.writestr("META-INF/MANIFEST.MF", manifest)
        archive.writestr("A.class", b"\xca\xfe\xba\xbe" + bytes(40))
        archive.writestr("B.class", b"\xca\xfe\xba\xbe" + bytes(40))
    return data.getvalue()

# Manifests that a reader of text misreads: a header named like Main-Class,
# continuation lines (as the JDK's jar tool wraps at 72 bytes) after each
# line end, Main-Class in another case, twice, or only in a later section.
long_name = "com.example.averyveryverylongpackagename.andanotherlongsegment.TheLongMainApp"
wrapped = ("Main-Class: " + long_name)[:72] + "\r\n " + ("Main-Class: " + long_name)[72:] + "\r\n"
manifests = {
    "named-like": "Manifest-Version: 1.0\r\nLauncher-Main-Class: B\r\nMain-Class: A\r\n",
    "wrapped": "Manifest-Version: 1.0\r\n" + wrapped + "\r\nName: B.class\r\nMain-Class: B\r\n",
    "lf": "Main-Class: com.acme.\n Long\n\nName: B.class\nMain-Class: B\n",
    "cr": "Main-Class: com.acme.\r Long\r\rName: B.class\rMain-Class: B\r",
    "case": "main-class: A   \n",
    "twice": "Main-Class: B\nMain-Class: A\n",
    "section-only": "Manifest-Version: 1.0\n\nName: B.class\nMain-Class: B\n",
    "no-line-end": "Main-Class:A",
}
for seed, manifest in manifests.items():
    open(f"{out}/manifest-{seed}.jar", "wb").write(jar(manifest))
    open(f"{out}/manifest-{seed}-stored.jar", "wb").write(jar(manifest, zipfile.ZIP_STORED))

# An end record whose count wrapped: it states 1 of the 3 records, as one of
# 65,537 entries would.
wrapped_count = bytearray(jar("Main-Class: A\n"))
struct.pack_into("<HH", wrapped_count, len(wrapped_count) - 22 + 8, 1, 1)
open(f"{out}/wrapped-count.jar", "wb").write(wrapped_count)
# A launch script in front of the archive, which the offsets do not count;
# before zip64 records the archive is refused.
script = b"#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n"
open(f"{out}/script.jar", "wb").write(script + jar("Main-Class: A\n"))
open(f"{out}/script-wrapped-count.jar", "wb").write(script + wrapped_count)
with open(f"{out}/zip64.zip", "rb") as zip64:
    open(f"{out}/script-zip64.zip", "wb").write(script + zip64.read())
PY

status=0
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  if [ "$runs" -lt 0 ]; then
    echo "== $target: for $seconds s"
  else
    echo "== $target: up to $runs inputs or $seconds s"
  fi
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
