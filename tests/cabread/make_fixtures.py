#!/usr/bin/python3
"""Writes the hostile cabinets of tests/cabread/fixtures that are built rather than found.

Each shows a fault the reader once had; the tests replay all of them and check some in detail.
Run again only to change them: /usr/bin/python3 tests/cabread/make_fixtures.py
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
BLOCK = 32768


def cab_checksum(data, seed):
    s = seed
    n = len(data) // 4 * 4
    for i in range(0, n, 4):
        s ^= struct.unpack_from("<I", data, i)[0]
    tail = 0
    for b in data[n:]:
        tail = (tail << 8) | b
    return (s ^ tail) & 0xFFFFFFFF


def pattern(length, start=0):
    """The folder bytes the tests expect: block b repeats the 16 bytes '%06d:cabinet-\\n'."""
    out = bytearray()
    pos = start
    while len(out) < length:
        b = pos // BLOCK
        line = b"%06d:cabinet-\n" % b
        take = min(length - len(out), BLOCK - pos % BLOCK)
        row = line * (BLOCK // 16)
        out += row[pos % BLOCK:pos % BLOCK + take]
        pos += take
    return bytes(out)


def blocks_of(data, mszip):
    """Data blocks (header and payload) of one folder."""
    out = []
    prev = b""
    for at in range(0, len(data), BLOCK):
        chunk = data[at:at + BLOCK]
        if mszip:
            c = zlib.compressobj(9, zlib.DEFLATED, -15, 9, zlib.Z_DEFAULT_STRATEGY, zdict=prev) if prev \
                else zlib.compressobj(9, zlib.DEFLATED, -15, 9)
            payload = b"CK" + c.compress(chunk) + c.flush()
            prev = chunk
        else:
            payload = chunk
        sizes = struct.pack("<HH", len(payload), len(chunk))
        out.append(struct.pack("<I", cab_checksum(sizes, cab_checksum(payload, 0))) + sizes + payload)
    return out


def cabinet(folders, files, next_name=None):
    """folders: list of (uncompressed bytes, mszip); files: list of (name, folder, offset, size).
    next_name marks the cabinet as continued in another one of that name."""
    table = b""
    for name, folder, offset, size in files:
        table += struct.pack("<IIHHHH", size, offset, folder, 0x5A21, 0x6000, 0x20) + name.encode() + b"\0"
    names = next_name.encode() + b"\0disk\0" if next_name else b""
    files_pos = 36 + len(names) + 8 * len(folders)
    data_pos = files_pos + len(table)
    folder_recs = b""
    data = b""
    for content, mszip in folders:
        blocks = blocks_of(content, mszip)
        folder_recs += struct.pack("<IHH", data_pos + len(data), len(blocks), 1 if mszip else 0)
        data += b"".join(blocks)
    total = data_pos + len(data)
    header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_pos, 0, 3, 1,
                                   len(folders), len(files), 2 if next_name else 0, 0x0FAB, 0)
    return header + names + folder_recs + table + data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)

    # 1,000 MSZIP blocks, 400 files listed from the last offset to the first: a reader that
    # restarts the folder for every file behind its decoder spends quadratic time.
    count, size = 400, 1000 * BLOCK // 400
    files = [("f%03d.bin" % k, 0, k * size, size) for k in reversed(range(count))]
    write("descending-offsets-mszip.cab", cabinet([(pattern(count * size), True)], files))

    # Two folders, files alternating between them: switching folders on every file restarts both.
    per = 150
    a = pattern(per * BLOCK)
    b = pattern(per * BLOCK, per * BLOCK)
    files = []
    for k in range(per):
        files.append(("a%03d.bin" % k, 0, k * BLOCK, BLOCK))
        files.append(("b%03d.bin" % k, 1, k * BLOCK, BLOCK))
    write("interleaved-folders-mszip.cab", cabinet([(a, True), (b, True)], files))

    # Files that overlap, share bytes, sit inside one another or repeat an offset, in no order.
    # Names carry offset and size: o<offset>-s<size>-<n>.bin.
    spans = [(100000, 60000), (0, 120000), (50000, 100000), (0, 10), (0, 10), (20000, 5),
             (159990, 10), (70000, 0), (119999, 2), (30000, 140000), (165000, 5000)]
    files = [("o%d-s%d-%d.bin" % (o, s, n), 0, o, s) for n, (o, s) in enumerate(spans)]
    write("overlapping-files-mszip.cab", cabinet([(pattern(170000), True)], files))

    # One name stored twice, the longer copy first: the second must replace it whole.
    content = pattern(BLOCK + 5000)
    write("duplicate-names.cab", cabinet([(content, False)], [
        ("same.bin", 0, 0, BLOCK + 5000), ("dir/x.bin", 0, 0, 10), ("same.bin", 0, 100, 50)]))

    # Names that climb out of the destination or name another drive or the root.
    content = pattern(60)
    write("climbing-names.cab", cabinet([(content, False)], [
        ("..\\..\\evil.bin", 0, 0, 10), ("/etc/evil.bin", 0, 10, 10), ("C:\\evil.bin", 0, 20, 10),
        ("\\\\server\\share\\evil.bin", 0, 30, 10), ("a\\..\\..\\evil2.bin", 0, 40, 20)]))

    # A file that runs past its folder into a next cabinet that is not there: the extraction
    # must end with an error instead of asking for it again and again.
    write("next-cabinet-missing.cab", cabinet([(pattern(BLOCK), True)], [("long.bin", 0, 0, 3 * BLOCK)],
                                              next_name="absent.cab"))


if __name__ == "__main__":
    main()
