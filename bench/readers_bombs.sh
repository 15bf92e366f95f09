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
#   attribute.jar      attribute.class, a class whose main method states an
#                      attribute of 1.9 GiB, all zeros, and whose version no
#                      installed Java has: the launcher reads it through and
#                      reports, without a VM
#   attribute.class    the same class as a file of its own (sparse)
#
# TOVIK_BENCH_BUILD_DIR  build directory (default: build-bench in the repo)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVIK_BENCH_BUILD_DIR:-$repo/build-bench}

cmake -S "$repo" -B "$build" -G Ninja -DTOVIK_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target tovik

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bombs=(manifest bomb understated attribute)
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

# A class of version 99 whose one method, main, ends the file with a Code
# attribute as long as what follows its head.
def class_head(total):
    utf8 = lambda text: b"\x01" + struct.pack(">H", len(text)) + text
    pool = [utf8(b"attribute"), b"\x07\x00\x01", utf8(b"java/lang/Object"), b"\x07\x00\x03",
            utf8(b"main"), utf8(b"([Ljava/lang/String;)V"), utf8(b"Code")]
    head = struct.pack(">IHHH", 0xCAFEBABE, 0, 99, len(pool) + 1) + b"".join(pool)
    head += struct.pack(">HHHHHHHHHH", 0x21, 2, 4, 0, 0, 1, 0x9, 5, 6, 1) + struct.pack(">H", 7)
    return head + struct.pack(">I", total - len(head) - 4)

attribute_mib = 1952
four_gib = zeros(4096) if set(wanted) & {"manifest", "bomb", "understated"} else None
for bomb in wanted:
    # The launcher reads the manifest, then the class named like the archive.
    name = "META-INF/MANIFEST.MF" if bomb == "manifest" else f"{bomb}.class"
    if bomb == "largest":
        data, crc, size = zeros(2047, MiB - 1)
    elif bomb == "magic":
        data, crc, size = zeros(2047, MiB - 1, b"\xca\xfe\xba\xbe")
    elif bomb == "attribute":
        data, crc, size = zeros(attribute_mib, 0, class_head(attribute_mib * MiB))
        with open(f"{work}/attribute.class", "wb") as out:
            out.write(class_head(attribute_mib * MiB))
            out.truncate(attribute_mib * MiB)
    else:
        data, crc, size = four_gib
    stated = 1024 if bomb == "understated" else size
    archive(f"{bomb}.jar", name, data, crc, stated)
PY

targets=()
for bomb in "${bombs[@]}"; do
  targets+=("$bomb.jar")
  [ "$bomb" = attribute ] && targets+=(attribute.class)
done
for target in "${targets[@]}"; do
  status=0
  (cd "$work" && /usr/bin/time -v "$build/bin/tovik" -q "$target" >"$work/out" 2>"$work/time") ||
    status=$?
  # CPU time as well as wall time: other work on the machine lengthens only
  # the second.
  cpu=$(awk -F': ' '/User time|System time/ { sum += $2 } END { printf "%.2f", sum }' "$work/time")
  printf '%s (%s bytes): exit %s, %s wall, %s s CPU, %s KB peak\n' "$target" \
    "$(stat -c %s "$work/$target")" "$status" \
    "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")" "$cpu" \
    "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")"
  sed 's/^/    /' "$work/out"
done
