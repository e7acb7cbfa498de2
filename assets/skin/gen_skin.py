#!/usr/bin/env python3
"""Draws the program's skin (bitmaps, PNG pictures, skin.ini files) into a
program folder. Standard library only: every picture is drawn here."""
import math
import os
import shutil
import struct
import subprocess
import sys
import zlib

# ------------------------------------------------------------------ canvas

class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, c, a=1.0):
        if x < 0 or y < 0 or x >= self.w or y >= self.h or a <= 0:
            return
        a = min(1.0, a) * (c[3] / 255.0 if len(c) > 3 else 1.0)
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = (c[i] * a + p[i] * da * (1 - a)) / oa
        p[3] = oa * 255

    def cover(self, inside, color, x0=0, y0=0, x1=None, y1=None, ss=4):
        """Paints every pixel by the share of its sub-samples for which inside(x, y) holds."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                n = 0
                for sy in range(ss):
                    for sx in range(ss):
                        if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                            n += 1
                if n:
                    c = color(x, y) if callable(color) else color
                    self.blend(x, y, c, n / (ss * ss))

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, c)

    def vgrad(self, x0, y0, x1, y1, top, bottom):
        h = max(1, y1 - y0 - 1)
        for y in range(max(0, y0), min(self.h, y1)):
            t = (y - y0) / h
            c = mix(top, bottom, t)
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, c)

    def rrect(self, x0, y0, x1, y1, r, color):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.cover(inside, color, x0 - 1, y0 - 1, x1 + 1, y1 + 1)

    def rring(self, x0, y0, x1, y1, r, width, color):
        def inside_r(x, y, a0, b0, a1, b1, rr):
            if x < a0 or x > a1 or y < b0 or y > b1:
                return False
            cx = min(max(x, a0 + rr), a1 - rr)
            cy = min(max(y, b0 + rr), b1 - rr)
            return (x - cx) ** 2 + (y - cy) ** 2 <= rr * rr
        w = width
        self.cover(lambda x, y: inside_r(x, y, x0, y0, x1, y1, r) and not inside_r(x, y, x0 + w, y0 + w, x1 - w, y1 - w, max(0, r - w)),
                   color, x0 - 1, y0 - 1, x1 + 1, y1 + 1)

    def circle(self, cx, cy, r, color):
        self.cover(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)

    def ring(self, cx, cy, r, w, color):
        self.cover(lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)

    def line(self, ax, ay, bx, by, w, color):
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy or 1

        def inside(x, y):
            t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / ll))
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
        self.cover(inside, color, min(ax, bx) - w, min(ay, by) - w, max(ax, bx) + w, max(ay, by) + w)

    def poly(self, pts, color):
        def inside(x, y):
            c = False
            n = len(pts)
            for i in range(n):
                x1, y1 = pts[i]
                x2, y2 = pts[(i + 1) % n]
                if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                    c = not c
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.cover(inside, color, min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3] > 0:
                    self.blend(ox + x, oy + y, (p[0], p[1], p[2], 255), p[3] / 255.0)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hexc(s, a=255):
    s = s.lstrip('#')
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)

# ------------------------------------------------------------------ files

def write_png(path, cv):
    raw = bytearray()
    for y in range(cv.h):
        raw.append(0)
        for x in range(cv.w):
            p = cv.px[y * cv.w + x]
            raw += bytes(max(0, min(255, int(round(v)))) for v in p)

    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', cv.w, cv.h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    save(path, data)


def write_bmp(path, cv, key=(255, 0, 255)):
    """24-bit bitmap; pixels mostly transparent become the magenta key."""
    row = (cv.w * 3 + 3) & ~3
    body = bytearray()
    for y in range(cv.h - 1, -1, -1):
        line = bytearray()
        for x in range(cv.w):
            p = cv.px[y * cv.w + x]
            if p[3] < 128 and key is not None:
                r, g, b = key
            else:
                r, g, b = (int(round(v)) for v in p[:3])
            line += bytes((b, g, r))
        line += b'\0' * (row - len(line))
        body += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, cv.w, cv.h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    save(path, header + info + body)


def save(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def write_text(path, text):
    save(path, text.encode('utf-8'))


CJK_FONT = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'


def annotate(path, texts):
    """Writes Chinese texts onto a PNG with ImageMagick and the CJK font, when
    both are there; without them the picture stays as drawn."""
    tool = shutil.which('convert')
    if not tool or not os.path.exists(CJK_FONT):
        return
    args = [tool, path, '-font', CJK_FONT]
    for x, y, size, colour, text in texts:
        args += ['-pointsize', str(size), '-fill', colour, '-annotate', '+%d+%d' % (x, y), text]
    tmp = path + '.txt.png'
    args += ['-define', 'png:color-type=6', tmp]
    try:
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(tmp, path)
    except (OSError, subprocess.CalledProcessError):
        if os.path.exists(tmp):
            os.remove(tmp)

# ------------------------------------------------------------------ theme

ACCENT = hexc('2F6DB5')
ACCENT_DARK = hexc('245892')
ACCENT_LIGHT = hexc('5B93D3')
WHITE = (255, 255, 255, 255)
BORDER = hexc('A9BCD6')
TEXT = hexc('222B38')
ORANGE = hexc('E58A2B')
GREEN = hexc('3FA45B')
RED = hexc('D9463E')
GOLD = hexc('E9B33C')

# ------------------------------------------------------------------ pieces

def frames_v(w, h, n, draw):
    cv = Canvas(w, h * n)
    for i in range(n):
        f = Canvas(w, h)
        draw(f, i)
        cv.paste(f, 0, i * h)
    return cv


def frames_h(w, h, n, draw):
    cv = Canvas(w * n, h)
    for i in range(n):
        f = Canvas(w, h)
        draw(f, i)
        cv.paste(f, i * w, 0)
    return cv


def title_bar(h):
    cv = Canvas(72, h)
    cv.vgrad(0, 0, 72, h, hexc('4F8FD6'), hexc('2A62A6'))
    cv.rect(0, 0, 72, 1, hexc('7FB1E8'))
    cv.rect(0, h - 1, 72, h, hexc('1F4E86'))
    cv.rect(0, 0, 1, h, hexc('1F4E86'))
    cv.rect(71, 0, 72, h, hexc('1F4E86'))
    return cv


def caption_buttons():
    def draw(f, i):
        if i == 0:
            return
        col = {1: (255, 255, 255, 70), 2: (0, 0, 0, 50), 3: hexc('E04B4B'), 4: hexc('B83232')}[i]
        f.rrect(1, 1, 29, 23, 4, col)
    return frames_h(30, 24, 5, draw)


def tool_button():
    def draw(f, i):
        if i == 0:
            return
        f.rrect(0.5, 0.5, 21.5, 21.5, 5, (255, 255, 255, 60 if i == 1 else 30))
        f.rring(0.5, 0.5, 21.5, 21.5, 5, 1, (255, 255, 255, 140))
    return frames_h(22, 22, 3, draw)


def sys_icon():
    cv = Canvas(18, 18)
    cv.rrect(1, 1, 17, 17, 4, WHITE)
    cv.rrect(3, 3, 15, 15, 3, ACCENT)
    cv.rect(5, 6, 13, 7, WHITE)
    cv.rect(5, 9, 13, 10, WHITE)
    cv.rect(5, 12, 10, 13, WHITE)
    return cv


def small_icon(kind, size=16, color=WHITE):
    cv = Canvas(size, size)
    s = size / 16.0
    if kind == 'bill':
        cv.rrect(3 * s, 1 * s, 13 * s, 15 * s, 2 * s, color)
        for k in range(3):
            cv.rect(int(5 * s), int((4 + k * 3) * s), int(11 * s), int((5 + k * 3) * s), ACCENT if color == WHITE else WHITE)
    elif kind == 'warehouse':
        cv.poly([(1 * s, 7 * s), (8 * s, 2 * s), (15 * s, 7 * s)], color)
        cv.rect(int(3 * s), int(7 * s), int(13 * s), int(14 * s), color)
        cv.rect(int(6 * s), int(9 * s), int(10 * s), int(14 * s), ACCENT if color == WHITE else WHITE)
    elif kind == 'stuff':
        cv.rrect(2 * s, 4 * s, 14 * s, 13 * s, 2 * s, color)
        cv.line(5 * s, 8.5 * s, 11 * s, 8.5 * s, 1.6 * s, ACCENT if color == WHITE else WHITE)
        cv.poly([(9 * s, 6 * s), (12 * s, 8.5 * s), (9 * s, 11 * s)], ACCENT if color == WHITE else WHITE)
    elif kind == 'custom' or kind == 'person' or kind == 'man' or kind == 'user':
        cv.circle(8 * s, 5 * s, 3 * s, color)
        cv.rrect(2.5 * s, 9 * s, 13.5 * s, 16 * s, 4 * s, color)
    elif kind == 'dictory' or kind == 'folder':
        cv.rrect(1 * s, 3 * s, 8 * s, 7 * s, 1.5 * s, color)
        cv.rrect(1 * s, 5 * s, 15 * s, 14 * s, 1.5 * s, color)
    elif kind == 'key':
        cv.ring(5 * s, 8 * s, 3.5 * s, 1.6 * s, color)
        cv.line(8 * s, 8 * s, 15 * s, 8 * s, 1.8 * s, color)
        cv.line(13 * s, 8 * s, 13 * s, 11 * s, 1.6 * s, color)
    elif kind == 'date0':
        cv.rrect(1.5 * s, 2.5 * s, 14.5 * s, 14.5 * s, 2 * s, color)
        cv.rect(int(2 * s), int(6 * s), int(14 * s), int(7 * s), WHITE if color != WHITE else ACCENT)
        for k in range(3):
            cv.rect(int((4 + k * 3) * s), int(9 * s), int((6 + k * 3) * s), int(11 * s), WHITE if color != WHITE else ACCENT)
    elif kind == 'memo':
        cv.rrect(2 * s, 1.5 * s, 14 * s, 14.5 * s, 2 * s, color)
        for k in range(3):
            cv.rect(int(4 * s), int((5 + k * 3) * s), int(12 * s), int((6 + k * 3) * s), WHITE if color != WHITE else ACCENT)
    elif kind == 'card':
        cv.rrect(1 * s, 3 * s, 15 * s, 13 * s, 2 * s, color)
        cv.rect(int(1 * s), int(5 * s), int(15 * s), int(7 * s), WHITE if color != WHITE else ACCENT)
    elif kind == 'address':
        cv.circle(8 * s, 6 * s, 5 * s, color)
        cv.poly([(3.6 * s, 8.5 * s), (8 * s, 15 * s), (12.4 * s, 8.5 * s)], color)
        cv.circle(8 * s, 6 * s, 2 * s, WHITE if color != WHITE else ACCENT)
    elif kind == 'calendar':
        cv.rrect(1.5 * s, 2.5 * s, 14.5 * s, 14.5 * s, 2 * s, color)
        cv.rect(int(3 * s), int(6 * s), int(13 * s), int(13 * s), WHITE if color != WHITE else ACCENT)
        for k in range(3):
            cv.rect(int((4 + k * 3) * s), int(8 * s), int((6 + k * 3) * s), int(10 * s), color)
    elif kind == 'tel':
        cv.rrect(4 * s, 1 * s, 12 * s, 15 * s, 2 * s, color)
        cv.rect(int(6 * s), int(3 * s), int(10 * s), int(11 * s), WHITE if color != WHITE else ACCENT)
    elif kind == 'lock':
        cv.ring(8 * s, 6 * s, 4 * s, 1.6 * s, color)
        cv.rrect(3 * s, 7 * s, 13 * s, 15 * s, 2 * s, color)
    elif kind == 'search':
        cv.ring(7 * s, 7 * s, 5 * s, 1.8 * s, color)
        cv.line(10.5 * s, 10.5 * s, 14.5 * s, 14.5 * s, 2.2 * s, color)
    elif kind == 'run':
        cv.circle(8 * s, 8 * s, 7 * s, color)
        cv.poly([(6 * s, 4.5 * s), (12 * s, 8 * s), (6 * s, 11.5 * s)], WHITE)
    elif kind == 'tip':
        cv.circle(8 * s, 8 * s, 7 * s, color)
        cv.rect(int(7 * s), int(7 * s), int(9 * s), int(12 * s), WHITE)
        cv.circle(8 * s, 4.5 * s, 1.2 * s, WHITE)
    elif kind == 'help':
        # On a white glyph (the left menu's badges) the marks take the accent colour.
        mark = ACCENT if color == WHITE else WHITE
        cv.circle(8 * s, 8 * s, 7 * s, color)
        cv.ring(8 * s, 6.5 * s, 2.8 * s, 1.4 * s, mark)
        cv.rect(int(7.3 * s), int(8.5 * s), int(8.7 * s), int(10.5 * s), mark)
        cv.circle(8 * s, 12.3 * s, 1 * s, mark)
    elif kind == 'about':
        mark = ACCENT if color == WHITE else WHITE
        cv.circle(8 * s, 8 * s, 7 * s, color)
        cv.rect(int(7.2 * s), int(7 * s), int(8.8 * s), int(12 * s), mark)
        cv.circle(8 * s, 4.6 * s, 1.1 * s, mark)
    elif kind == 'exit':
        cv.ring(8 * s, 8.5 * s, 6.5 * s, 1.6 * s, color)
        cv.rect(int(5 * s), int(0), int(11 * s), int(6 * s), (0, 0, 0, 0))
        cv.px = [p if not (5 * s <= i % size < 11 * s and i // size < 5 * s) else [0, 0, 0, 0] for i, p in enumerate(cv.px)]
        cv.line(8 * s, 1 * s, 8 * s, 8 * s, 1.8 * s, color)
    elif kind == 'plus':
        cv.line(8 * s, 3 * s, 8 * s, 13 * s, 2.4 * s, color)
        cv.line(3 * s, 8 * s, 13 * s, 8 * s, 2.4 * s, color)
    elif kind == 'home':
        cv.poly([(1 * s, 8 * s), (8 * s, 1.5 * s), (15 * s, 8 * s)], color)
        cv.rect(int(3 * s), int(8 * s), int(13 * s), int(15 * s), color)
    elif kind == 'computer':
        cv.rrect(1 * s, 2 * s, 15 * s, 11 * s, 1.5 * s, color)
        cv.rect(int(3 * s), int(4 * s), int(13 * s), int(9 * s), WHITE)
        cv.rect(int(5 * s), int(13 * s), int(11 * s), int(15 * s), color)
    elif kind == 'drive':
        cv.rrect(1 * s, 5 * s, 15 * s, 12 * s, 2 * s, color)
        cv.circle(12 * s, 8.5 * s, 1.2 * s, GREEN)
    elif kind == 'cd':
        cv.circle(8 * s, 8 * s, 7 * s, color)
        cv.circle(8 * s, 8 * s, 2 * s, WHITE)
    elif kind == 'usb':
        cv.rrect(5 * s, 1 * s, 11 * s, 6 * s, 1 * s, (120, 130, 140, 255))
        cv.rrect(3 * s, 5 * s, 13 * s, 15 * s, 2 * s, color)
    elif kind == 'flag':
        cv.line(3 * s, 1.5 * s, 3 * s, 15 * s, 1.6 * s, color)
        cv.poly([(3.5 * s, 2 * s), (14 * s, 5 * s), (3.5 * s, 9 * s)], color)
    elif kind == 'para':
        cv.ring(8 * s, 8 * s, 6 * s, 2.2 * s, color)
        for k in range(8):
            a = k * math.pi / 4
            cv.line(8 * s + math.cos(a) * 5 * s, 8 * s + math.sin(a) * 5 * s, 8 * s + math.cos(a) * 7.5 * s, 8 * s + math.sin(a) * 7.5 * s, 2 * s, color)
    else:
        cv.circle(8 * s, 8 * s, 5 * s, color)
    return cv


def badge(kind, color, size=32):
    """A round tile with a white glyph, the item icons of the left menu."""
    cv = Canvas(size, size)
    cv.rrect(1, 1, size - 1, size - 1, size * 0.28, mix(color, WHITE, 0.15))
    cv.vgrad(0, 0, 0, 0, color, color)
    top = Canvas(size, size)
    top.rrect(1, 1, size - 1, size / 2, size * 0.28, (255, 255, 255, 40))
    cv.paste(top, 0, 0)
    glyph = small_icon(kind, int(size * 0.62), WHITE)
    cv.paste(glyph, (size - glyph.w) // 2, (size - glyph.h) // 2)
    return cv


def button_skin(w, h, mac):
    def draw(f, i):
        if mac:
            top, bottom, edge = [(hexc('5C97D8'), hexc('2E67AB'), hexc('235189')),
                                 (hexc('6FA8E8'), hexc('3674BC'), hexc('235189')),
                                 (hexc('2C5F9E'), hexc('3B74B8'), hexc('1D4272')),
                                 (hexc('B8C4D2'), hexc('A3B0C0'), hexc('8F9CAD'))][i]
        else:
            top, bottom, edge = [(hexc('FBFCFE'), hexc('DDE6F1'), hexc('A9BCD6')),
                                 (hexc('FFFFFF'), hexc('E4EEFA'), hexc('5B93D3')),
                                 (hexc('CBDDF2'), hexc('DFE9F6'), hexc('2F6DB5')),
                                 (hexc('F1F3F6'), hexc('E6E9ED'), hexc('C9D0D9'))][i]
        f.rrect(0.5, 0.5, w - 0.5, h - 0.5, 5, edge)
        inner = Canvas(w, h)
        inner.vgrad(0, 0, w, h, top, bottom)
        mask = Canvas(w, h)
        mask.rrect(1.5, 1.5, w - 1.5, h - 1.5, 4, WHITE)
        for k in range(w * h):
            inner.px[k][3] = inner.px[k][3] * mask.px[k][3] / 255
        f.paste(inner, 0, 0)
        if i != 2:
            f.rect(6, 2, w - 6, 3, (255, 255, 255, 90 if mac else 160))
    return frames_v(w, h, 4, draw)


def textbox_skin():
    def draw(f, i):
        edge = [BORDER, hexc('7FA8DA'), ACCENT, hexc('CCD3DC')][i]
        f.rrect(0.5, 0.5, 63.5, 23.5, 4, edge)
        f.rrect(1.5, 1.5, 62.5, 22.5, 3, WHITE if i != 3 else hexc('F0F3F7'))
        if i == 2:
            f.rring(0.5, 0.5, 63.5, 23.5, 4, 1.6, ACCENT)
    return frames_v(64, 24, 4, draw)


def check_skin(option):
    def draw(f, i):
        hot = i % 2 == 1
        on = i >= 2
        edge = ACCENT if hot or on else hexc('8FA6C4')
        if option:
            f.circle(8, 8, 7, edge)
            f.circle(8, 8, 6, WHITE)
            if on:
                f.circle(8, 8, 3.5, ACCENT)
        else:
            f.rrect(1, 1, 15, 15, 3, edge)
            f.rrect(2, 2, 14, 14, 2, ACCENT if on else WHITE)
            if on:
                f.line(4.5, 8, 7, 10.5, 1.8, WHITE)
                f.line(7, 10.5, 11.5, 5, 1.8, WHITE)
    return frames_h(16, 16, 4, draw)

# ------------------------------------------------------------------ build

def build(out):
    sk = lambda *p: os.path.join(out, 'skin', *p)

    # Window frames: main window, dialogs, message box.
    for folder, h in (('Form', 28), ('Form0', 29), ('msgbox', 29)):
        write_png(sk(folder, 'title.png'), title_bar(h))
        write_png(sk(folder, 'captionbtn.png'), caption_buttons())
        write_png(sk(folder, 'toolbtn.png'), tool_button())
        write_png(sk(folder, 'sysicon.png'), sys_icon())
        write_text(sk(folder, 'skin.ini'), '; window frame\n[frame]\nborder=#245892\n[band]\ntop=#3F7CC2\nbottom=#2E64A6\n')
        for key in ('bill', 'warehouse', 'stuff', 'custom', 'dictory'):
            write_png(sk(folder, 'tb_%s.png' % key), small_icon(key))

    # Message box background: edges in the first and last column and the
    # last row, the band under the title at y 29, the fill at y 38, the
    # bottom band at y 80.
    W, H = 120, 112
    bg = Canvas(W, H, (0, 0, 0, 255))
    bg.vgrad(0, 0, W, H, hexc('F7FAFD'), hexc('F7FAFD'))
    bg.vgrad(0, 29, W, 39, hexc('D7E5F5'), hexc('F4F8FC'))
    bg.vgrad(0, 38, W, 78, hexc('FAFCFE'), hexc('F1F5FA'))
    bg.vgrad(0, 80, W, 110, hexc('E9EFF7'), hexc('DCE5F0'))
    bg.rect(0, 80, W, 81, hexc('C9D6E6'))
    bg.rect(0, 0, 1, H, hexc('245892'))
    bg.rect(W - 1, 0, W, H, hexc('245892'))
    bg.rect(0, H - 1, W, H, hexc('245892'))
    write_bmp(sk('msgbox', 'msgbox.bmp'), bg, key=None)
    msg_bg = hexc('F6F9FC')
    for n, kind, color in ((0, 'about', ACCENT), (2, 'help', hexc('3C8D5A')), (3, 'stop', RED), (4, 'warn', ORANGE)):
        cv = Canvas(48, 48)
        if kind == 'warn':
            cv.poly([(24, 3), (46, 44), (2, 44)], color)
            cv.line(24, 16, 24, 30, 4.5, WHITE)
            cv.circle(24, 37, 2.6, WHITE)
        elif kind == 'stop':
            cv.circle(24, 24, 21, color)
            cv.line(14, 24, 34, 24, 6, WHITE)
        else:
            cv.circle(24, 24, 21, color)
            top = Canvas(48, 48)
            top.circle(24, 16, 15, (255, 255, 255, 45))
            cv.paste(top, 0, 0)
            glyph = small_icon(kind, 30, WHITE)
            cv.paste(glyph, 9, 9)
        write_bmp(sk('msgbox', 'ico%d.bmp' % n), cv)

    # Buttons, text boxes, grid, check boxes.
    write_png(sk('button', 'button.png'), button_skin(64, 24, False))
    write_png(sk('button', 'macbutton.png'), button_skin(96, 28, True))
    write_png(sk('Text', 'textbox.png'), textbox_skin())
    for key in ('key', 'date0', 'memo', 'card', 'person', 'tel', 'man', 'lock', 'home', 'address'):
        write_png(sk('Text', 'ico_%s.png' % key), small_icon(key, 16, hexc('6E8CB4')))
    # Pictures of the buttons without caption: the compound-query arrow and the calendar.
    arrow = Canvas(12, 7)
    arrow.poly([(0.5, 0.5), (11.5, 0.5), (6, 6.5)], hexc('3B5B86'))
    write_png(sk('button', 'arrowdown.png'), arrow)
    write_png(sk('button', 'calendar.png'), small_icon('calendar', 14, hexc('3B5B86')))
    # The movement editor's new-material button.
    write_png(sk('button', 'newstuff.png'), small_icon('warehouse', 14, hexc('3B5B86')))
    # The order editor's customer card.
    write_png(sk('button', 'customer.png'), small_icon('person', 14, hexc('3B5B86')))
    write_text(sk('Text', 'skin.ini'), '; text box\n[text]\nborder=#A9BCD6\nfocus=#2F6DB5\n')
    hdr = Canvas(8, 48)
    hdr.vgrad(0, 0, 8, 24, hexc('F6F8FB'), hexc('DCE5F0'))
    hdr.rect(0, 23, 8, 24, hexc('A9BCD6'))
    hdr.vgrad(6, 28, 7, 44, hexc('F6F8FB'), hexc('A9BCD6'))
    hdr.vgrad(7, 28, 8, 44, WHITE, WHITE)
    write_png(sk('grid', 'header.png'), hdr)
    tick = Canvas(26, 13)
    tick.rrect(0.5, 0.5, 12.5, 12.5, 3, hexc('8FA6C4'))
    tick.rrect(1.5, 1.5, 11.5, 11.5, 2, WHITE)
    tick.rrect(13.5, 0.5, 25.5, 12.5, 3, ACCENT)
    tick.line(16.5, 6.5, 18.8, 9, 1.7, WHITE)
    tick.line(18.8, 9, 22.8, 3.8, 1.7, WHITE)
    write_png(sk('grid', 'tick.png'), tick)
    write_png(sk('checkbox', 'check.png'), check_skin(False))
    write_png(sk('Option', 'option.png'), check_skin(True))

    # Menus: icon strip (15 icons), check marks, pop-up backgrounds.
    kinds = ['plus', 'custom', 'stuff', 'warehouse', 'user', 'memo', 'help', 'exit', 'about', 'search', 'bill', 'folder', 'key', 'date0', 'run']
    colors = [GREEN, ACCENT, ORANGE, hexc('7A5CC0'), ACCENT, hexc('5B6B80'), hexc('3C8D5A'), RED, ACCENT, ACCENT, ACCENT, GOLD, GOLD, ACCENT, GREEN]
    strip = Canvas(16 * len(kinds), 16)
    for i, (k, c) in enumerate(zip(kinds, colors)):
        strip.paste(small_icon(k, 16, c), i * 16, 0)
    write_bmp(sk('menu', 'ico.bmp'), strip)
    marks = check_skin(False)
    write_bmp(sk('menu', 'check.bmp'), marks)
    for name, top, bottom in (('menubk.bmp', 'EEF3FA', 'DCE6F3'), ('menubk1.bmp', 'EAF1FA', 'D5E2F2')):
        cv = Canvas(28, 64, (0, 0, 0, 255))
        cv.vgrad(0, 0, 28, 64, hexc(top), hexc(bottom))
        cv.rect(27, 0, 28, 64, hexc('C5D3E6'))
        write_bmp(sk('menu', name), cv, key=None)

    # Left group menu.
    grp = frames_v(64, 30, 3, lambda f, i: (
        f.vgrad(0, 0, 64, 30, [hexc('F3F6FA'), hexc('E6EFFA'), hexc('4F8FD6')][i], [hexc('DCE4EE'), hexc('D2E2F5'), hexc('2C64A8')][i]),
        f.rect(0, 29, 64, 30, [hexc('B7C5D8'), hexc('9DB7D8'), hexc('1F4E86')][i])))
    write_png(sk('leftmenu', 'group.png'), grp)
    items = {'1': ('plus', GREEN), '2': ('warehouse', hexc('7A5CC0')), '6': ('custom', ORANGE), 'man': ('user', ACCENT),
             'help': ('help', hexc('3C8D5A')), 'about': ('about', ACCENT), 'exit': ('exit', RED),
             'bills': ('bill', ACCENT), 'warehouse': ('warehouse', hexc('7A5CC0')), 'user': ('custom', ORANGE),
             'para': ('para', hexc('5B6B80')), 'flag': ('flag', RED)}
    for key, (kind, color) in items.items():
        write_png(sk('leftmenu', 'ico_%s.png' % key), badge(kind, color, 32))
    write_text(sk('leftmenu', 'skin.ini'), '; left group menu\n[menu]\nback=#F5F8FC\n')

    # Page tabs.
    def tabf(f, i):
        top, bottom, edge = [(hexc('F4F7FB'), hexc('DDE6F1'), hexc('A9BCD6')), (hexc('FFFFFF'), hexc('E2ECF8'), hexc('7FA8DA')),
                             (hexc('4F8FD6'), hexc('2F6DB5'), hexc('245892'))][i]
        f.rrect(0.5, 0.5, 63.5, 33, 6, edge)
        inner = Canvas(64, 26)
        inner.vgrad(0, 0, 64, 26, top, bottom)
        mask = Canvas(64, 26)
        mask.rrect(1.5, 1.5, 62.5, 33, 5, WHITE)
        for k in range(64 * 26):
            inner.px[k][3] = inner.px[k][3] * mask.px[k][3] / 255
        f.paste(inner, 0, 0)
    write_png(sk('WorkSpace', 'tab.png'), frames_v(64, 26, 3, tabf))
    write_text(sk('WorkSpace', 'skin.ini'), '; page tabs\n[tab]\nactive=#2F6DB5\n')

    # Status bar: background column at x 0..1, divider at x 368..376.
    bar = Canvas(380, 24, (0, 0, 0, 255))
    bar.vgrad(0, 0, 380, 24, hexc('F3F6FA'), hexc('D8E1ED'))
    bar.rect(0, 0, 380, 1, hexc('A9BCD6'))
    bar.rect(371, 4, 372, 20, hexc('A9BCD6'))
    bar.rect(372, 4, 373, 20, WHITE)
    write_bmp(sk('statusbar', 'bar.bmp'), bar, key=None)
    for name, kind, color in (('tipmen.bmp', 'user', ACCENT), ('find.bmp', 'search', ACCENT), ('Run.bmp', 'run', GREEN), ('tip.bmp', 'tip', ORANGE)):
        write_bmp(sk('statusbar', name), small_icon(kind, 16, color))

    # Splitter pictures.
    for d in ('v', 'h'):
        w, h = (6, 32) if d == 'v' else (32, 6)
        back = Canvas(w, h, (0, 0, 0, 255))
        if d == 'v':
            for x in range(w):
                back.rect(x, 0, x + 1, h, mix(hexc('E9EFF6'), hexc('CAD6E5'), x / (w - 1)))
        else:
            back.vgrad(0, 0, w, h, hexc('E9EFF6'), hexc('CAD6E5'))
        write_png(sk('spliter', 'back_%s.png' % d), back)
        grip = Canvas(4 if d == 'v' else 30, 30 if d == 'v' else 4)
        for k in range(5):
            if d == 'v':
                grip.circle(2, 3 + k * 6, 1.3, hexc('6E8CB4'))
            else:
                grip.circle(3 + k * 6, 2, 1.3, hexc('6E8CB4'))
        write_png(sk('spliter', 'grip_%s.png' % d), grip)

    write_text(sk('ToolTip', 'skin.ini'), '; balloon tip\n[tip]\nback=#FFF6D8\nborder=#C9A74E\ntext=#222B38\n')
    write_text(sk('calendar', 'skin.ini'), '; pop-up calendar\n[calendar]\nhead=#2F6DB5\ntoday=#E07B22\n')
    cb = frames_v(64, 24, 4, lambda f, i: (f.rrect(0.5, 0.5, 63.5, 23.5, 4, [BORDER, hexc('7FA8DA'), ACCENT, hexc('CCD3DC')][i]),
                                            f.rrect(1.5, 1.5, 62.5, 22.5, 3, WHITE)))
    write_png(sk('Combox', 'combox.png'), cb)
    write_text(sk('Combox', 'skin.ini'), '; combo box\n[combox]\nborder=#A9BCD6\n')
    fr = Canvas(32, 32)
    fr.rrect(0.5, 0.5, 31.5, 31.5, 6, hexc('B8C8DC'))
    inner = Canvas(32, 32)
    inner.vgrad(0, 0, 32, 32, hexc('F8FAFD'), hexc('E3EAF3'))
    mask = Canvas(32, 32)
    mask.rrect(1.5, 1.5, 30.5, 30.5, 5, WHITE)
    for k in range(32 * 32):
        inner.px[k][3] = inner.px[k][3] * mask.px[k][3] / 255
    fr.paste(inner, 0, 0)
    write_png(sk('Frame', 'frame.png'), fr)

    for key, kind, color in (('home', 'home', ACCENT), ('computer', 'computer', hexc('5B6B80')), ('desktop', 'computer', ACCENT),
                             ('doc', 'memo', GOLD), ('0', 'folder', GOLD), ('4', 'drive', hexc('5B6B80')), ('6', 'cd', hexc('8A98A8')),
                             ('8', 'usb', ACCENT)):
        write_png(sk('Tree', 'ico_%s.png' % key), small_icon(kind, 16, color))

    # Item pictures of the item picker (numbers 1 to 14 in the picker's order): each
    # kind as a row's picture (0) and as the chosen row's (1), 24 x 24 on white.
    for name, kind, color in (('map', 'address', ACCENT), ('zone', 'warehouse', GREEN), ('card', 'card', ORANGE),
                              ('person', 'person', ACCENT), ('path', 'folder', GOLD), ('alam', 'tip', ORANGE),
                              ('log', 'memo', hexc('5B6B80'))):
        for state, back, tint in (('0', WHITE, color), ('1', hexc('DCE9F8'), hexc('245892'))):
            cv = Canvas(24, 24, back)
            cv.paste(badge(kind, tint, 22), 1, 1)
            write_bmp(sk('ask', '%s%s.bmp' % (name, state)), cv, key=None)

    # File pictures of the folder browser's file view: a page with a coloured band per
    # kind, 48 x 48, normal (0) and chosen (1).
    for name, color in (('bmp', ACCENT), ('jpg', GREEN), ('gif', ORANGE)):
        for state, back in (('0', WHITE), ('1', hexc('DCE9F8'))):
            cv = Canvas(48, 48, back)
            cv.rrect(9, 3, 39, 45, 3, hexc('A9BCD6'))
            cv.rrect(10, 4, 38, 44, 2.5, WHITE)
            cv.rect(10, 28, 38, 40, color)
            cv.paste(small_icon('para', 16, color), 16, 8)
            write_bmp(sk('ListView', '%s%s.bmp' % (name, state)), cv, key=None)

    # Login decorations and banner.
    write_png(sk('login', 'man.png'), badge('user', ACCENT, 24))
    write_png(sk('login', 'key.png'), badge('key', GOLD, 24))
    ban = Canvas(335, 56)
    ban.rrect(0, 0, 335, 56, 9, hexc('2F6DB5'))
    glow = Canvas(335, 56)
    for k in range(5):
        glow.circle(290 - k * 40, 60 + k * 8, 64 - k * 6, (255, 255, 255, 18))
    ban.paste(glow, 0, 0)
    ban.paste(badge('bill', hexc('4F8FD6'), 40), 10, 8)
    for k in range(5):
        ban.rrect(200 + k * 24, 44, 218 + k * 24, 47, 1.5, (255, 255, 255, 90 - k * 15))
    write_png(sk('banner', 'login.png'), ban)
    annotate(sk('banner', 'login.png'), [(60, 27, 17, '#FFFFFF', '印刷账务管理'),
                                         (61, 46, 11, '#D8E6F7', '请选择帐号并输入口令登录')])
    write_png(os.path.join(out, 'skin', 'logo1.png'), badge('bill', ACCENT, 48))

    # Splash: a card with a soft shadow on a transparent ground, a ring cut
    # through it, so the desktop shows round the card and through the ring.
    write_png(sk('start.png'), splash_picture())
    annotate(sk('start.png'), [(34, 118, 26, '#FFFFFF', '印刷账务管理'),
                               (36, 146, 13, '#D8E6F7', 'TavrinAccount  版本 1.0'),
                               (36, 182, 11, '#BFD3EC', '正在加载, 请稍候...')])

    # Stills shown where the home page and the about box play their movies.
    write_png(sk('movie', 'logo.png'), movie_still())
    annotate(sk('movie', 'logo.png'), [(150, 230, 24, '#245892', '印刷账务管理'),
                                       (152, 256, 12, '#7A8696', '订单 · 开料 · 印刷 · 装订 · 库存 · 客户')])
    write_png(sk('movie', 'boxengine.png'), movie_still())


def splash_picture():
    W, H = 312, 206
    cv = Canvas(W, H)
    shadow = Canvas(W, H)
    for k in range(8):
        shadow.rrect(6 + k * 0.5, 10 + k * 0.5, W - 6 - k * 0.5, H - 2 - k * 0.5, 16, (0, 0, 0, 10))
    cv.paste(shadow, 0, 0)
    card = Canvas(W, H)
    card.vgrad(0, 0, W, H, hexc('4F8FD6'), hexc('1F4E86'))
    mask = Canvas(W, H)
    mask.rrect(4, 4, W - 8, H - 10, 14, WHITE)
    for k in range(W * H):
        card.px[k][3] = card.px[k][3] * mask.px[k][3] / 255
    cv.paste(card, 0, 0)
    cv.rring(4, 4, W - 8, H - 10, 14, 1, (255, 255, 255, 90))
    # Stacked sheets at the right, the top one with printed lines.
    for k, a in enumerate((70, 120, 255)):
        x0, y0 = 196 + k * 8, 34 + k * 8
        cv.rrect(x0, y0, x0 + 70, y0 + 90, 4, (255, 255, 255, a))
    for k in range(6):
        cv.rect(222, 66 + k * 11, 274 - (k % 2) * 14, 69 + k * 11, hexc('2F6DB5'))
    cv.rect(222, 60, 250, 62, GOLD)
    # A printer's registration mark cut through the card: the desktop shows inside it.
    cx, cy = 50, 50
    hole = Canvas(W, H)
    hole.circle(cx, cy, 15, WHITE)
    for k in range(W * H):
        if hole.px[k][3] > 0:
            cv.px[k][3] = cv.px[k][3] * (1 - hole.px[k][3] / 255)
    cv.ring(cx, cy, 17, 2.5, WHITE)
    cv.line(cx - 26, cy, cx + 26, cy, 2, WHITE)
    cv.line(cx, cy - 26, cx, cy + 26, 2, WHITE)
    return cv


def movie_still():
    W, H = 460, 280
    cv = Canvas(W, H)
    # A press with a sheet coming out, a ledger beside it.
    cv.rrect(40, 60, 230, 170, 14, hexc('2F6DB5'))
    cv.rrect(52, 72, 218, 110, 8, hexc('5B93D3'))
    for k in range(3):
        cv.circle(80 + k * 46, 140, 14, hexc('DCE6F3'))
        cv.circle(80 + k * 46, 140, 6, hexc('245892'))
    cv.rrect(70, 20, 200, 66, 4, WHITE)
    cv.rring(70, 20, 200, 66, 4, 1.5, BORDER)
    for k in range(3):
        cv.rect(84, 32 + k * 10, 184 - k * 20, 35 + k * 10, hexc('E58A2B') if k == 0 else hexc('A9BCD6'))
    cv.rrect(250, 40, 420, 180, 10, hexc('F4F7FB'))
    cv.rring(250, 40, 420, 180, 10, 2, hexc('A9BCD6'))
    cv.rect(250, 70, 420, 72, hexc('A9BCD6'))
    for k in range(8):
        cv.rect(264, 84 + k * 12, 404, 85 + k * 12, hexc('DCE5F0'))
    for k, h in enumerate((30, 52, 40, 70, 58)):
        cv.rect(276 + k * 26, 172 - h, 292 + k * 26, 172, [ACCENT, GREEN, ORANGE, ACCENT, GOLD][k])
    cv.rrect(262, 48, 330, 62, 4, ACCENT)
    return cv

if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: gen_skin.py <program folder>')
    build(sys.argv[1])
