#!/usr/bin/python3
"""Makes the Mandarin reading table of the GBK double-byte codes that the
contact abbreviations use (records/PinyinInitials.cpp), from the Unicode Han
database of Debian's unicode-data package.

Output, beside this script (the build only reads the checked-in files):
- GbkPinyinTable.bin: 126 rows (lead bytes 0x81 to 0xFE) of 191 entries (trail
  bytes 0x40 to 0xFE), each an unsigned 16-bit little-endian syllable number;
  0 for a code that is no ideograph or has no Mandarin reading.
- PinyinSyllables.txt: the syllables without tones, one a line; line n is
  syllable n. "v" stands for u with diaeresis.
- PinyinTable.source: the package, its version and digests of input and output.

What the table holds: every double-byte code that glibc's GBK converter decodes
to one ideograph of the Han database (a code point listed in
Unihan_IRGSources) gets the first kMandarin reading of that ideograph, tone
marks removed; a few characters get the reading FORCED_READINGS names instead.
Ideographs without kMandarin get 0.

Run from anywhere with Debian's python3 (no other package is needed):

    /usr/bin/python3 scripts/pinyin/make-pinyin-table.py            # downloads unicode-data
    /usr/bin/python3 scripts/pinyin/make-pinyin-table.py --deb FILE  # uses a downloaded .deb
    /usr/bin/python3 scripts/pinyin/make-pinyin-table.py --check     # compares only

Without --deb the package is fetched with `apt-get download` into a temporary
folder, which is removed afterwards; nothing is installed. Each run checks
that every GB2312 ideograph has a reading and that the forced readings are in
the table, and stops with an error otherwise.
"""

import argparse
import bz2
import ctypes
import ctypes.util
import glob
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE_FILE = os.path.join(HERE, "GbkPinyinTable.bin")
SYLLABLES_FILE = os.path.join(HERE, "PinyinSyllables.txt")
SOURCE_FILE = os.path.join(HERE, "PinyinTable.source")

PACKAGE = "unicode-data"
UNIHAN_DIR = "usr/share/unicode"

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
ROWS = LAST_LEAD - FIRST_LEAD + 1     # 126
COLUMNS = LAST_TRAIL - FIRST_TRAIL + 1  # 191

# The reading a name search expects of characters with several readings.
FORCED_READINGS = {
    "单": "dan",
    "长": "zhang",
    "行": "hang",
    "乐": "le",
    "重": "zhong",
    "解": "jie",
    "曾": "ceng",
    "赵": "zhao",
}


def fail(message):
    print("error: " + message, file=sys.stderr)
    sys.exit(1)


class GlibcIconv:
    """glibc's own converter (Python's codecs are another implementation)."""

    def __init__(self, to_code, from_code):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                                    ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                                    ctypes.POINTER(ctypes.c_size_t)]
        self.libc.iconv_close.argtypes = [ctypes.c_void_p]
        self.handle = self.libc.iconv_open(to_code.encode(), from_code.encode())
        if self.handle in (None, ctypes.c_void_p(-1).value):
            fail("iconv cannot convert from %s to %s" % (from_code, to_code))

    def convert(self, data):
        """The converted bytes, or None when the input is not valid."""
        self.libc.iconv(self.handle, None, None, None, None)
        in_buf = ctypes.create_string_buffer(data, len(data))
        out_size = 4 * len(data) + 16
        out_buf = ctypes.create_string_buffer(out_size)
        in_ptr = ctypes.c_char_p(ctypes.addressof(in_buf))
        in_left = ctypes.c_size_t(len(data))
        out_ptr = ctypes.c_char_p(ctypes.addressof(out_buf))
        out_left = ctypes.c_size_t(out_size)
        rc = self.libc.iconv(self.handle, ctypes.byref(in_ptr), ctypes.byref(in_left),
                             ctypes.byref(out_ptr), ctypes.byref(out_left))
        if rc == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return out_buf.raw[:out_size - out_left.value]


def toneless(reading):
    """A kMandarin reading without tone marks; u with diaeresis becomes v."""
    result = ""
    for ch in unicodedata.normalize("NFD", reading):
        if ch == "\u0308":          # the diaeresis of ü
            if not result.endswith("u"):
                fail("diaeresis on another letter than u in %r" % reading)
            result = result[:-1] + "v"
        elif not unicodedata.combining(ch):
            result += ch
    if not re.fullmatch(r"[a-z]+", result):
        fail("unexpected reading %r (from %r)" % (result, reading))
    return result


def fetch_package(work_dir):
    os.chmod(work_dir, 0o755)   # apt's download user writes there
    subprocess.run(["apt-get", "download", PACKAGE], cwd=work_dir, check=True)
    debs = glob.glob(os.path.join(work_dir, PACKAGE + "_*.deb"))
    if len(debs) != 1:
        fail("apt-get download gave no single %s package" % PACKAGE)
    return debs[0]


def unpack(deb, work_dir):
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], check=True, capture_output=True,
                             text=True).stdout.strip()
    target = os.path.join(work_dir, "unpacked")
    subprocess.run(["dpkg-deb", "-x", deb, target], check=True)
    return version, os.path.join(target, UNIHAN_DIR)


def read_unihan(unihan_dir):
    def lines(name):
        with bz2.open(os.path.join(unihan_dir, name), "rt", encoding="utf-8") as f:
            for line in f:
                if line.startswith("U+"):
                    yield line.rstrip("\n").split("\t")

    ideographs = {int(fields[0][2:], 16) for fields in lines("Unihan_IRGSources.txt.bz2")}
    mandarin = {}
    for code, field, value in lines("Unihan_Readings.txt.bz2"):
        if field == "kMandarin":
            mandarin[int(code[2:], 16)] = value.split()[0]
    readings_digest = hashlib.sha256(open(os.path.join(unihan_dir, "Unihan_Readings.txt.bz2"), "rb").read())
    return ideographs, mandarin, readings_digest.hexdigest()


def build(ideographs, mandarin):
    gbk = GlibcIconv("UTF-32LE", "GBK")
    readings = {}          # (lead, trail) -> toneless reading or None
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            decoded = gbk.convert(bytes([lead, trail]))
            if decoded is None or len(decoded) != 4:
                continue
            code_point = int.from_bytes(decoded, "little")
            if code_point not in ideographs:
                continue
            reading = mandarin.get(code_point)
            readings[(lead, trail)] = toneless(reading) if reading else None

    to_gbk = GlibcIconv("GBK", "UTF-8")
    for char, reading in FORCED_READINGS.items():
        code = to_gbk.convert(char.encode("utf-8"))
        if code is None or len(code) != 2 or (code[0], code[1]) not in readings:
            fail("forced reading: %s is no double-byte ideograph of GBK" % char)
        source = readings[(code[0], code[1])]
        if source != reading:
            print("forced reading: %s %s (kMandarin gives %s)" % (char, reading, source))
        readings[(code[0], code[1])] = reading

    syllables = sorted({r for r in readings.values() if r})
    number = {s: i + 1 for i, s in enumerate(syllables)}
    table = [0] * (ROWS * COLUMNS)
    for (lead, trail), reading in readings.items():
        if reading:
            table[(lead - FIRST_LEAD) * COLUMNS + (trail - FIRST_TRAIL)] = number[reading]
    counts = (len(readings), sum(1 for r in readings.values() if r))
    return table, syllables, counts


def check(table, syllables):
    """Every GB2312 ideograph has a reading; the forced readings are in place."""
    def at(lead, trail):
        return table[(lead - FIRST_LEAD) * COLUMNS + (trail - FIRST_TRAIL)]

    missing = []
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            if lead == 0xD7 and trail >= 0xFA:   # unassigned in GB2312
                continue
            if at(lead, trail) == 0:
                missing.append("%02X%02X" % (lead, trail))
    if missing:
        fail("GB2312 characters without a reading: " + " ".join(missing))
    to_gbk = GlibcIconv("GBK", "UTF-8")
    for char, reading in FORCED_READINGS.items():
        code = to_gbk.convert(char.encode("utf-8"))
        if syllables[at(code[0], code[1]) - 1] != reading:
            fail("forced reading of %s is not %s" % (char, reading))
    if max(len(s) for s in syllables) > 6:
        fail("a syllable has more than six letters")


def table_bytes(table):
    return b"".join(n.to_bytes(2, "little") for n in table)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--deb", help="a downloaded unicode-data package instead of apt-get download")
    parser.add_argument("--check", action="store_true", help="compare with the checked-in files, write nothing")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="pinyin-table-") as work_dir:
        deb = os.path.abspath(args.deb) if args.deb else fetch_package(work_dir)
        version, unihan_dir = unpack(deb, work_dir)
        ideographs, mandarin, readings_digest = read_unihan(unihan_dir)

    table, syllables, (ideograph_count, reading_count) = build(ideographs, mandarin)
    check(table, syllables)
    data = table_bytes(table)
    syllable_text = "".join(s + "\n" for s in syllables)
    source_text = (
        "Source: Debian package %s %s, %s/Unihan_Readings.txt.bz2 (kMandarin)\n"
        "Source sha256: %s\n"
        "Ideographs in GBK double-byte codes: %d, with a reading: %d\n"
        "Syllables: %d\n"
        "GbkPinyinTable.bin sha256: %s\n"
        "PinyinSyllables.txt sha256: %s\n"
        % (PACKAGE, version, UNIHAN_DIR, readings_digest, ideograph_count, reading_count, len(syllables),
           hashlib.sha256(data).hexdigest(), hashlib.sha256(syllable_text.encode()).hexdigest()))

    outputs = [(TABLE_FILE, data), (SYLLABLES_FILE, syllable_text.encode()), (SOURCE_FILE, source_text.encode())]
    if args.check:
        stale = [path for path, content in outputs
                 if not os.path.exists(path) or open(path, "rb").read() != content]
        if stale:
            fail("differs from the checked-in files: " + ", ".join(os.path.basename(p) for p in stale))
        print("The checked-in table is current.")
        return
    for path, content in outputs:
        temp = path + ".tmp"
        with open(temp, "wb") as f:
            f.write(content)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temp, path)
    print(source_text, end="")


if __name__ == "__main__":
    main()
