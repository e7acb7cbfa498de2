#!/usr/bin/env python3
"""Writes the PNG decoder's test fixtures with python3's own zlib.

The PNG encoder below is ours (filters, Adam7, bit packing, chunks); the
expected pixels are the generator's ground truth: the raw samples it encoded
(small images: written out as arrays) or a formula that the C++ tests repeat
(large images). Nothing here depends on the decoder under test.

Outputs (in --out):
  png_fixtures.inc       C++ tables: PNG bytes, samples, palette, tRNS
  corpus/decode/*.png    seed corpus of the decoder fuzz target
  corpus/inflate/*.bin   seed corpus of the inflate fuzz target: expected size / 4
                         (2 bytes, little-endian), then a raw deflate stream
"""
import argparse
import os
import random
import struct
import zlib

SIG = b'\x89PNG\r\n\x1a\n'
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(ctype, data):
    return struct.pack('>I', len(data)) + ctype + data + struct.pack('>I', zlib.crc32(ctype + data) & 0xffffffff)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b''.join(struct.pack('>H', v) for v in samples)
    out = bytearray()
    acc = 0
    nbits = 0
    for v in samples:
        acc = (acc << depth) | v
        nbits += depth
        if nbits == 8:
            out.append(acc)
            acc = 0
            nbits = 0
    if nbits:
        out.append(acc << (8 - nbits))
    return bytes(out)


def filter_row(ft, row, prev, bpp):
    out = bytearray(len(row))
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if ft == 0:
            v = row[i]
        elif ft == 1:
            v = row[i] - a
        elif ft == 2:
            v = row[i] - b
        elif ft == 3:
            v = row[i] - ((a + b) >> 1)
        else:
            v = row[i] - paeth(a, b, c)
        out[i] = v & 255
    return bytes([ft]) + bytes(out)


def choose_filter(mode, k, row, prev, bpp):
    if isinstance(mode, int):
        return mode
    if mode == 'cycle':
        return k % 5
    # 'best': smallest sum of absolute values, as common encoders do
    best = None
    for ft in range(5):
        f = filter_row(ft, row, prev, bpp)
        score = sum(v if v < 128 else 256 - v for v in f[1:])
        if best is None or score < best[0]:
            best = (score, ft)
    return best[1]


def image_data(samples, w, h, ct, depth, interlace, fmode):
    ch = CHANNELS[ct]
    bpp = max(1, ch * depth // 8)
    out = bytearray()

    def emit(rows):
        prev = None
        for k, r in enumerate(rows):
            row = pack_row(r, depth)
            if prev is None:
                prev = bytes(len(row))
            ft = choose_filter(fmode, k, row, prev, bpp)
            out.extend(filter_row(ft, row, prev, bpp))
            prev = row

    if not interlace:
        emit([samples[y * w * ch:(y + 1) * w * ch] for y in range(h)])
    else:
        for (sc, sr, dc, dr) in PASSES:
            pw = (w - sc + dc - 1) // dc if w > sc else 0
            ph = (h - sr + dr - 1) // dr if h > sr else 0
            if pw == 0 or ph == 0:
                continue
            rows = []
            for j in range(ph):
                y = sr + j * dr
                r = []
                for i in range(pw):
                    x = sc + i * dc
                    r.extend(samples[(y * w + x) * ch:(y * w + x + 1) * ch])
                rows.append(r)
            emit(rows)
    return bytes(out)


def compress(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)
    return c.compress(data) + c.flush()


def build_png(w, h, ct, depth, interlace, idat_stream, pre=(), post=(), split=None):
    ihdr = struct.pack('>IIBBBBB', w, h, depth, ct, 0, 0, interlace)
    out = SIG + chunk(b'IHDR', ihdr)
    for c in pre:
        out += c
    if split is None:
        out += chunk(b'IDAT', idat_stream)
    else:
        pos = 0
        k = 0
        while pos < len(idat_stream):
            n = split[k % len(split)]
            out += chunk(b'IDAT', idat_stream[pos:pos + n])
            pos += n
            k += 1
    for c in post:
        out += c
    return out + chunk(b'IEND', b'')


def h32(v):
    v &= 0xffffffff
    v = ((v ^ (v >> 16)) * 0x45d9f3b) & 0xffffffff
    v = ((v ^ (v >> 16)) * 0x45d9f3b) & 0xffffffff
    return v ^ (v >> 16)


def formula_sample(seed, x, y, c, depth):
    """Photo-like sample of the large fixtures; repeated by png_test_util.h."""
    noise = h32(seed * 1000003 + y * 65537 + x * 131 + c) & 15
    base = x * 3 + y * 2 + c * 85 + seed * 17
    if (x // 16 + y // 16) % 3 == 0:
        noise = 0  # flat patches: long matches
    if depth == 8:
        return (base + noise) & 255
    return (base * 251 + noise * 17) & 65535


class Fixture:
    def __init__(self, name, w, h, ct, depth, interlace, png, samples=None, palette=b'', trns=b'',
                 group='matrix', formula_seed=-1, expect=('drawn', 'drawn')):
        self.name, self.w, self.h, self.ct, self.depth, self.interlace = name, w, h, ct, depth, interlace
        self.png, self.samples, self.palette, self.trns = png, samples, palette, trns
        self.group, self.formula_seed = group, formula_seed
        self.expect = expect  # outcome of the file form and of the memory form


def random_samples(rng, w, h, ct, depth, palette_entries=0, runs=True):
    ch = CHANNELS[ct]
    maxv = (1 << depth) - 1
    if ct == 3:
        maxv = min(maxv, palette_entries)  # one index past the palette: drawn black
    s = []
    for y in range(h):
        for x in range(w):
            for c in range(ch):
                if runs and (x + 2 * y) % 5 == 0 and x > 0:
                    s.append(s[-ch])  # repeat the pixel on the left
                else:
                    s.append(rng.randint(0, maxv))
    if ct in (4, 6):  # make sure alpha has its extremes
        for i, a in enumerate((0, maxv, 0, maxv, maxv // 2 + 1)):
            if i * ch + ch - 1 < len(s):
                s[i * ch + ch - 1] = a
    return s


def make_palette(rng, n):
    return bytes(rng.randint(0, 255) for _ in range(3 * n))


def make_fixture(rng, name, w, h, ct, depth, interlace, fmode='cycle', with_trns=False, group='matrix',
                 level=9, strategy=zlib.Z_DEFAULT_STRATEGY, split=None, extra_pre=(), extra_post=()):
    # The same samples for the interlaced and the non-interlaced twin.
    rng = random.Random(name.replace('_i1', '_i0'))
    pal = b''
    entries = 0
    if ct == 3:
        entries = min(1 << depth, 6) if depth <= 2 else min(1 << depth, 200)
        if depth == 1 and name.endswith('pal2'):
            entries = 2
        pal = make_palette(rng, entries)
    s = random_samples(rng, w, h, ct, depth, entries)
    trns = b''
    pre = list(extra_pre)
    if ct == 3:
        pre.append(chunk(b'PLTE', pal))
    if with_trns:
        if ct == 0:
            key = s[0]
            for i in range(0, len(s), 7):
                s[i] = key
            trns = struct.pack('>H', key)
        elif ct == 2:
            key = s[0:3]
            for p in range(0, w * h, 6):
                s[3 * p:3 * p + 3] = key
            trns = struct.pack('>HHH', *key)
        elif ct == 3:
            n = max(1, entries - 2)  # shorter than the palette: the rest is opaque
            trns = bytes(rng.choice((0, 255, rng.randint(1, 254))) for _ in range(n))
        pre.append(chunk(b'tRNS', trns))
    data = image_data(s, w, h, ct, depth, interlace, fmode)
    png = build_png(w, h, ct, depth, interlace, compress(data, level, strategy), pre, extra_post, split)
    return Fixture(name, w, h, ct, depth, interlace, png, s, pal, trns, group)


def make_formula_fixture(name, w, h, ct, depth, interlace, seed, level=6, strategy=zlib.Z_DEFAULT_STRATEGY):
    ch = CHANNELS[ct]
    s = [formula_sample(seed, x, y, c, depth) for y in range(h) for x in range(w) for c in range(ch)]
    data = image_data(s, w, h, ct, depth, interlace, 'best' if w * h <= 20000 else 'cycle')
    png = build_png(w, h, ct, depth, interlace, compress(data, level, strategy))
    return Fixture(name, w, h, ct, depth, interlace, png, None, b'', b'', 'large', seed)


def fixtures():
    rng = random.Random(20240611)
    out = []
    combos = [(0, 1), (0, 2), (0, 4), (0, 8), (0, 16), (2, 8), (2, 16), (3, 1), (3, 2), (3, 4), (3, 8),
              (4, 8), (4, 16), (6, 8), (6, 16)]
    # The whole colour type x bit depth x interlace matrix, with and without tRNS.
    for ct, d in combos:
        for il in (0, 1):
            out.append(make_fixture(rng, 'm_ct%d_d%d_i%d' % (ct, d, il), 13, 11, ct, d, il))
            if ct in (0, 2, 3):
                out.append(make_fixture(rng, 'm_ct%d_d%d_i%d_trns' % (ct, d, il), 13, 11, ct, d, il, with_trns=True))
    out.append(make_fixture(rng, 'm_ct3_d1_i0_pal2', 19, 5, 3, 1, 0))
    # Adam7 geometry: sizes with empty passes and partial blocks.
    for (w, h) in ((1, 1), (2, 2), (3, 3), (5, 3), (7, 9), (8, 8), (9, 1), (1, 9), (16, 16), (17, 33)):
        for ct, d in ((0, 1), (3, 2), (0, 4), (2, 8), (6, 16)):
            for il in (0, 1):
                out.append(make_fixture(rng, 'a_%dx%d_ct%d_d%d_i%d' % (w, h, ct, d, il), w, h, ct, d, il,
                                        group='adam7'))
    # 1-bit Adam7 image whose data exceeds the naive estimate RowBytes * h + h + 100
    for il in (0, 1):
        out.append(make_fixture(rng, 'a_9x600_ct0_d1_i%d' % il, 9, 600, 0, 1, il, group='adam7'))
    # Every filter type on every filter distance (1, 2, 3, 4, 6, 8 bytes).
    for ct, d in ((0, 8), (4, 8), (2, 8), (6, 8), (2, 16), (6, 16), (0, 1), (3, 4)):
        for ft in range(5):
            out.append(make_fixture(rng, 'f_ct%d_d%d_ft%d' % (ct, d, ft), 31, 7, ct, d, 0, fmode=ft, group='filter'))
    # Compression variants and IDAT splits.
    comp = [('stored', 0, zlib.Z_DEFAULT_STRATEGY), ('fixed', 9, zlib.Z_FIXED), ('huff', 9, zlib.Z_HUFFMAN_ONLY),
            ('rle', 9, zlib.Z_RLE), ('fast', 1, zlib.Z_DEFAULT_STRATEGY)]
    for tag, level, strategy in comp:
        out.append(make_fixture(rng, 'c_%s' % tag, 40, 30, 6, 8, 0, fmode='best', group='compress',
                                level=level, strategy=strategy))
    out.append(make_fixture(rng, 'c_split1', 20, 10, 2, 8, 0, group='compress', split=[1]))
    out.append(make_fixture(rng, 'c_split_mixed', 20, 10, 2, 8, 1, group='compress', split=[7, 1, 100, 3]))
    # Ancillary chunks (values checked by the tests).
    anc_pre = [chunk(b'gAMA', struct.pack('>I', 45455)),
               chunk(b'tIME', struct.pack('>HBBBBB', 2009, 7, 5, 14, 3, 9)),
               chunk(b'tEXt', b'Title\x00A'), chunk(b'tEXt', b'Author\x00B'),
               chunk(b'zTXt', b'Comment\x00\x00' + zlib.compress(b'hello ' * 200, 9)),
               chunk(b'bKGD', struct.pack('>HHH', 255, 0, 0)),
               chunk(b'prVt', b'private'), chunk(b'Abcd', b'')]
    out.append(make_fixture(rng, 'x_ancillary', 9, 7, 2, 8, 0, group='ancillary', extra_pre=anc_pre,
                            extra_post=[chunk(b'tEXt', b'')]))
    # Large photo-like images: fast inflate loop, long matches, several blocks.
    out.append(make_formula_fixture('l_rgb8', 320, 200, 2, 8, 0, 1))
    out.append(make_formula_fixture('l_rgba8', 257, 129, 6, 8, 0, 2))
    out.append(make_formula_fixture('l_rgb16', 150, 70, 2, 16, 0, 3))
    out.append(make_formula_fixture('l_rgba8_i', 257, 129, 6, 8, 1, 2))
    out.append(make_formula_fixture('l_grey8_rle', 300, 90, 0, 8, 0, 4, 9, zlib.Z_RLE))
    out.append(make_formula_fixture('l_ga8_fixed', 200, 64, 4, 8, 0, 5, 9, zlib.Z_FIXED))
    return out


def corrupt_fixtures(fx):
    """Damaged files with the outcome the chunk walk (and the mended faults) call for."""
    base = next(f for f in fx if f.name == 'm_ct2_d8_i0')
    png = base.png
    ihdr_end = 8 + 25
    idat_len = struct.unpack('>I', png[ihdr_end:ihdr_end + 4])[0]
    idat_data = ihdr_end + 8
    out = []

    def add(name, data, expect):
        out.append(Fixture(name, base.w, base.h, base.ct, base.depth, base.interlace, data, group='corrupt',
                           expect=expect))

    add('k_bad_signature', b'\x88' + png[1:], ('error1', 'error1'))
    add('k_short_signature', png[:5], ('error1', 'error1'))
    add('k_iend_after_ihdr', png[:ihdr_end] + chunk(b'IEND', b''), ('error4', 'error4'))
    add('k_cut_in_idat', png[:idat_data + idat_len // 2], ('error3', 'error3'))
    add('k_no_iend', png[:-12], ('error3', 'failed'))
    add('k_iend_without_crc', png[:-4], ('error3', 'drawn'))
    add('k_negative_length', png[:ihdr_end] + b'\xff\xff\xff\xf0tEXt' + png[ihdr_end:], ('failed', 'failed'))
    add('k_bad_crcs', bytes(b ^ 0xFF if i in (ihdr_end - 1, idat_data + idat_len) else b for i, b in enumerate(png)),
        ('drawn', 'drawn'))
    short = compress(b'\x00' * 10)
    add('k_short_image_data', png[:ihdr_end] + chunk(b'IDAT', short) + chunk(b'IEND', b''), ('failed', 'failed'))
    stream = png[idat_data:idat_data + idat_len]
    add('k_stream_cut', png[:ihdr_end] + chunk(b'IDAT', stream[:len(stream) // 2]) + chunk(b'IEND', b''),
        ('failed', 'failed'))
    bad_tables = b'\x78\x01\x05\xe0' + b'\xff' * 60
    add('k_bad_huffman', png[:ihdr_end] + chunk(b'IDAT', bad_tables) + chunk(b'IEND', b''), ('failed', 'failed'))
    add('k_short_time', png[:ihdr_end] + chunk(b'tIME', b'\x07\xd9\x01') + png[ihdr_end:], ('failed', 'failed'))
    add('k_short_ihdr', png[:8] + chunk(b'IHDR', png[16:28]) + png[ihdr_end:], ('failed', 'failed'))
    huge = png[:16] + struct.pack('>II', 0x7fffffff, 0x7fffffff) + png[24:]
    add('k_huge_dimensions', huge, ('failed', 'failed'))
    return out


def c_bytes(b, per_line=24):
    lines = []
    for i in range(0, len(b), per_line):
        lines.append(','.join(str(x) for x in b[i:i + per_line]))
    return ',\n'.join(lines)


def write_inc(path, fx):
    lines = ['// Generated by gen_fixtures.py: do not edit.', '#pragma once', '#include <cstddef>',
             '#include <cstdint>', 'namespace fixtures {',
             'struct Fixture {', '  const char* name;', '  int32_t width, height, colorType, depth, interlace;',
             '  const unsigned char* png; size_t pngSize;',
             '  const uint16_t* samples;  // width * height * channels, or null for formula images',
             '  const unsigned char* palette; size_t paletteSize;',
             '  const unsigned char* trns; size_t trnsSize;', '  const char* group;',
             '  int32_t formulaSeed;  // >= 0: samples by FormulaSample (png_test_util.h)',
             '  const char* expectFile;    // drawn, error1, error3, error4 or failed',
             '  const char* expectMemory;', '};']
    entries = []
    for i, f in enumerate(fx):
        lines.append('static const unsigned char png_%d[] = {\n%s};' % (i, c_bytes(f.png)))
        sname = 'nullptr'
        if f.samples is not None:
            lines.append('static const uint16_t samples_%d[] = {\n%s};' % (i, c_bytes(f.samples, 32)))
            sname = 'samples_%d' % i
        pname = tname = 'nullptr'
        if f.palette:
            lines.append('static const unsigned char pal_%d[] = {%s};' % (i, c_bytes(f.palette)))
            pname = 'pal_%d' % i
        if f.trns:
            lines.append('static const unsigned char trns_%d[] = {%s};' % (i, c_bytes(f.trns)))
            tname = 'trns_%d' % i
        entries.append('  {"%s", %d, %d, %d, %d, %d, png_%d, sizeof(png_%d), %s, %s, %d, %s, %d, "%s", %d, "%s", "%s"}' % (
            f.name, f.w, f.h, f.ct, f.depth, f.interlace, i, i, sname, pname, len(f.palette), tname, len(f.trns),
            f.group, f.formula_seed, f.expect[0], f.expect[1]))
    lines.append('static const Fixture kFixtures[] = {\n%s\n};' % ',\n'.join(entries))
    lines.append('static const size_t kFixtureCount = sizeof(kFixtures) / sizeof(kFixtures[0]);')
    lines.append('}  // namespace fixtures')
    tmp = path + '.tmp'
    with open(tmp, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')
    os.replace(tmp, path)


def inflate_corpus(fx):
    rng = random.Random(7)
    streams = {}
    for f in fx[::7]:
        # the IDAT zlib stream without its 2-byte header (the Adler-32 stays)
        pos = 8
        idat = b''
        while pos < len(f.png):
            n = struct.unpack('>I', f.png[pos:pos + 4])[0]
            if f.png[pos + 4:pos + 8] == b'IDAT':
                idat += f.png[pos + 8:pos + 8 + n]
            pos += 12 + n
        streams['idat_' + f.name] = idat[2:]
    text = b''.join(b'line %d of the print shop ledger\n' % i for i in range(300))
    noise = bytes(rng.randint(0, 255) for _ in range(3000))
    for name, data in (('text', text), ('noise', noise), ('zeros', bytes(5000)), ('mixed', text[:999] + noise[:999])):
        for level, strategy, tag in ((0, zlib.Z_DEFAULT_STRATEGY, 'l0'), (1, zlib.Z_DEFAULT_STRATEGY, 'l1'),
                                     (9, zlib.Z_DEFAULT_STRATEGY, 'l9'), (9, zlib.Z_FIXED, 'fixed'),
                                     (9, zlib.Z_RLE, 'rle')):
            c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
            streams['%s_%s' % (name, tag)] = c.compress(data) + c.flush()
    return streams


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    os.makedirs(os.path.join(args.out, 'corpus', 'decode'), exist_ok=True)
    os.makedirs(os.path.join(args.out, 'corpus', 'inflate'), exist_ok=True)
    fx = fixtures()
    fx += corrupt_fixtures(fx)
    for f in fx:
        with open(os.path.join(args.out, 'corpus', 'decode', f.name + '.png'), 'wb') as fh:
            fh.write(f.png)
    for name, data in inflate_corpus(fx).items():
        # the inflate target reads two bytes of expected size (in units of 4) first
        size = len(zlib.decompressobj(-15).decompress(data))
        quarter = min((size + 3) // 4, 0xffff)
        with open(os.path.join(args.out, 'corpus', 'inflate', name + '.bin'), 'wb') as fh:
            fh.write(struct.pack('<H', quarter) + data)
    write_inc(os.path.join(args.out, 'png_fixtures.inc'), fx)


if __name__ == '__main__':
    main()
