#!/usr/bin/env bash
# Time and peak memory of the launcher on zip bombs: 4 MB jars whose one
# deflated entry inflates to 4 GiB of zeros.
#   manifest.jar       the entry is the manifest
#   bomb.jar           the entry is bomb.class, the class named like the archive
#   understated.jar    understated.class, its record stating 1 KiB
#   largest.jar        largest.class of 2 GiB - 1 bytes, the largest class a VM
#                      accepts; the launcher sees from its first bytes that it
#                      is no class (TOVIK_BOMBS_LARGEST=1 only, since it takes
#                      a while to write)
#   magic.jar          magic.class, as largest.class but beginning with a
#                      class file's magic number, so the launcher inflates it
#                      whole before the class reader refuses it
#                      (TOVIK_BOMBS_LARGEST=1 only)
#
# TOVIK_BENCH_BUILD_DIR  build directory (default: build-bench in the repo)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIK_BENCH_BUILD_DIR:-$repo/build-bench}

cmake -S "$repo" -B "$build" -G Ninja -DTOVIK_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target tovik

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bombs=(manifest bomb understated)
[ "${TOVIK_BOMBS_LARGEST:-0}" = 1 ] && bombs+=(largest magic)

python3 - "$work" "${bombs[@]}" <<'PY'
import struct, sys, zlib

MiB = 1 << 20
work, wanted = sys.argv[1], sys.argv[2:]

# A flush that resets the deflater makes every MiB of zeros compress to the
# same bytes, so one such piece, repeated, and a last empty block make the
# raw deflate data of any number of MiB of zeros. The first MiB may begin
# with other bytes.
def zeros(mebibytes, tail=0, head=b""):
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
    first_mib = head + bytes(MiB - len(head))
    first = deflater.compress(first_mib) + deflater.flush(zlib.Z_FULL_FLUSH)
    piece = deflater.compress(bytes(MiB)) + deflater.flush(zlib.Z_FULL_FLUSH)
    tail_data = deflater.compress(bytes(tail)) + deflater.flush(zlib.Z_FINISH)
    crc = zlib.crc32(first_mib)
    for _ in range(mebibytes - 1):
        crc = zlib.crc32(bytes(MiB), crc)
    return (first + piece * (mebibytes - 1) + tail_data, zlib.crc32(bytes(tail), crc),
            mebibytes * MiB + tail)

# One deflated entry whose sizes and offset stand in zip64 extra fields.
def archive(path, name, data, crc, stated):
    name = name.encode()
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 8, 0, 0x5A21, crc,
                        0xFFFFFFFF, 0xFFFFFFFF, len(name), 20)
    local += name + struct.pack("<HHQQ", 1, 16, stated, len(data))
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 8, 0, 0x5A21, crc,
                          0xFFFFFFFF, 0xFFFFFFFF, len(name), 28, 0, 0, 0, 0, 0xFFFFFFFF)
    central += name + struct.pack("<HHQQQ", 1, 24, stated, len(data), 0)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central),
                      len(local) + len(data), 0)
    with open(f"{work}/{path}", "wb") as out:
        out.write(local + data + central + end)

four_gib = zeros(4096)
for bomb in wanted:
    # The launcher reads the manifest, then the class named like the archive.
    name = "META-INF/MANIFEST.MF" if bomb == "manifest" else f"{bomb}.class"
    if bomb == "largest":
        data, crc, size = zeros(2047, MiB - 1)
    elif bomb == "magic":
        data, crc, size = zeros(2047, MiB - 1, b"\xca\xfe\xba\xbe")
    else:
        data, crc, size = four_gib
    stated = 1024 if bomb == "understated" else size
    archive(f"{bomb}.jar", name, data, crc, stated)
PY

for bomb in "${bombs[@]}"; do
  jar=$work/$bomb.jar
  status=0
  (cd "$work" && /usr/bin/time -v "$build/bin/tovik" -q "$bomb.jar" >"$work/out" 2>"$work/time") ||
    status=$?
  # CPU time as well as wall time: other work on the machine lengthens only
  # the second.
  cpu=$(awk -F': ' '/User time|System time/ { sum += $2 } END { printf "%.2f", sum }' "$work/time")
  printf '%s (%s bytes): exit %s, %s wall, %s s CPU, %s KB peak\n' "$bomb.jar" \
    "$(stat -c %s "$jar")" "$status" \
    "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")" "$cpu" \
    "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")"
  sed 's/^/    /' "$work/out"
done
