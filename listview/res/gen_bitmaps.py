#!/usr/bin/env python3
"""Draws every bitmap of the list-view library (a blue/grey skin) as 24-bit BMPs and
writes the resource script that embeds them.

usage: gen_bitmaps.py OUTDIR
"""
import math
import os
import struct
import sys

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


class Image:
    def __init__(self, w, h, fill=WHITE):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1-1, y0..y1-1."""
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            o = self.px[y][x]
            self.px[y][x] = tuple(int(round(o[i] * (1 - a) + c[i] * a)) for i in range(3))

    def paste(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(dx + x, dy + y, other.px[y][x])

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += b"\0" * (row - self.w * 3)
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hexc(s):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16))


def vgrad(img, x0, y0, x1, y1, top, bottom):
    n = max(1, y1 - y0 - 1)
    for y in range(y0, y1):
        img.rect(x0, y, x1, y + 1, mix(top, bottom, (y - y0) / n))


def coverage(shape, x, y, ss=4):
    """Fraction of the pixel (x, y) inside shape(px, py), by supersampling."""
    n = 0
    for j in range(ss):
        for i in range(ss):
            if shape(x + (i + 0.5) / ss, y + (j + 0.5) / ss):
                n += 1
    return n / (ss * ss)


def fill_aa(img, shape, color, box=None):
    x0, y0, x1, y1 = box or (0, 0, img.w, img.h)
    for y in range(y0, y1):
        for x in range(x0, x1):
            a = coverage(shape, x, y)
            if a:
                img.blend(x, y, color, a)


def round_rect(x0, y0, x1, y1, r):
    def inside(px, py):
        if not (x0 <= px <= x1 and y0 <= py <= y1):
            return False
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(px, py):
        c = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > py) != (yb > py):
                if px < (xb - xa) * (py - ya) / (yb - ya) + xa:
                    c = not c
        return c
    return inside


def disc(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda px, py: r0 * r0 <= (px - cx) ** 2 + (py - cy) ** 2 <= r1 * r1


def thick_line(xa, ya, xb, yb, w):
    dx, dy = xb - xa, yb - ya
    L = math.hypot(dx, dy) or 1
    def inside(px, py):
        t = max(0, min(1, ((px - xa) * dx + (py - ya) * dy) / (L * L)))
        qx, qy = xa + t * dx, ya + t * dy
        return (px - qx) ** 2 + (py - qy) ** 2 <= (w / 2) ** 2
    return inside


def union(*shapes):
    return lambda px, py: any(s(px, py) for s in shapes)


def minus(a, b):
    return lambda px, py: a(px, py) and not b(px, py)


# ---------------------------------------------------------------------------
# Palette

INK = hexc("2F4E75")
BLUE = hexc("3C78C8")
BLUE_DARK = hexc("285A9E")
BLUE_LIGHT = hexc("DCE9F8")
GREY_LINE = hexc("A9B6C7")
TITLE_TOP, TITLE_BOTTOM = hexc("F6F8FB"), hexc("D6E0EC")
STATUS_TOP, STATUS_BOTTOM = hexc("EEF2F7"), hexc("D9E1EB")
TRACK = hexc("EEF1F5")
TRACK_EDGE = hexc("DCE2EA")


# ---------------------------------------------------------------------------
# List view pieces

def toolbar():
    img = Image(36, 22, TITLE_BOTTOM)
    # Title bar 22 high: caps at 0-1 and 6-7, body column at 3.
    for x0, x1 in ((0, 2), (2, 6), (6, 8)):
        vgrad(img, x0, 0, x1, 22, TITLE_TOP, TITLE_BOTTOM)
        img.rect(x0, 21, x1, 22, GREY_LINE)
        img.rect(x0, 0, x1, 1, WHITE)
    img.rect(0, 0, 1, 22, GREY_LINE)
    img.rect(7, 0, 8, 22, GREY_LINE)
    # Status bar pieces, 20 high from the top: caps 9-10 and 17-18, body 12, icon 20-35.
    for x0, x1 in ((8, 20), (20, 36)):
        vgrad(img, x0, 0, x1, 20, STATUS_TOP, STATUS_BOTTOM)
        img.rect(x0, 0, x1, 1, GREY_LINE)
        img.rect(x0, 1, x1, 2, WHITE)
    img.rect(9, 0, 10, 20, GREY_LINE)
    img.rect(18, 0, 19, 20, GREY_LINE)
    vgrad(img, 0, 20, 36, 22, STATUS_BOTTOM, STATUS_BOTTOM)
    # Status icon: a blue dot with a white "i" stroke.
    fill_aa(img, disc(28, 10.5, 6), BLUE, (20, 0, 36, 20))
    fill_aa(img, disc(28, 7.3, 1.1), WHITE, (20, 0, 36, 20))
    img.rect(27, 9, 29, 14, WHITE)
    return img


def hot_toolbar():
    img = Image(94, 37, MAGENTA)
    for i in range(5):
        x = 19 * i
        for top, fill, edge in ((0, hexc("E6F0FB"), hexc("7FA6D6")), (19, hexc("C4D9F2"), hexc("4F7FBE"))):
            tile = Image(18, 18, MAGENTA)
            outer = round_rect(0, 0, 18, 18, 3)
            inner = round_rect(1, 1, 17, 17, 2)
            for y in range(18):
                for xx in range(18):
                    if outer(xx + 0.5, yy := y + 0.5):
                        tile.set(xx, y, fill if inner(xx + 0.5, yy) else edge)
            img.paste(tile, x, top)
    return img


def select_bar():
    img = Image(60, 18, WHITE)
    body_top, body_bottom, edge = hexc("DDEBFB"), hexc("BCD5F4"), hexc("7AA3D8")
    # Left cap 0-1, white column 2, body 3-8, right cap 10-11.
    for x0, x1 in ((0, 2), (3, 9), (10, 12)):
        vgrad(img, x0, 0, x1, 18, body_top, body_bottom)
        img.rect(x0, 0, x1, 1, edge)
        img.rect(x0, 17, x1, 18, edge)
    img.rect(0, 1, 1, 17, edge)
    img.rect(11, 1, 12, 17, edge)
    img.set(0, 0, WHITE)
    img.set(0, 17, WHITE)
    img.set(11, 0, WHITE)
    img.set(11, 17, WHITE)
    img.rect(2, 0, 3, 18, WHITE)
    img.rect(9, 0, 10, 18, WHITE)
    return img


def bar_back():
    img = Image(64, 64, WHITE)
    vgrad(img, 0, 0, 64, 38, hexc("EAF3FD"), hexc("C8DDF6"))
    vgrad(img, 0, 38, 64, 63, hexc("D2E4F8"), hexc("E7F0FB"))
    img.rect(0, 0, 64, 1, hexc("8FB2DF"))
    img.rect(0, 0, 1, 64, hexc("8FB2DF"))
    img.rect(63, 0, 64, 64, hexc("8FB2DF"))
    img.rect(0, 37, 64, 38, hexc("B9D1F0"))
    img.rect(0, 63, 64, 64, hexc("8FB2DF"))
    return img


def tavrin_icon():
    img = Image(48, 48, WHITE)
    fill_aa(img, round_rect(9, 5, 43, 45, 3), hexc("C9D6E6"))
    fill_aa(img, round_rect(6, 3, 40, 43, 3), hexc("9FB3CC"))
    fill_aa(img, round_rect(7, 4, 39, 42, 2.5), hexc("FFFFFF"))
    fill_aa(img, round_rect(7, 4, 39, 12, 2.5), BLUE)
    img.rect(7, 10, 39, 12, BLUE)
    for i, y in enumerate((16, 22, 28, 34)):
        fill_aa(img, round_rect(11, y, 16, y + 4, 1), BLUE if i == 0 else hexc("7E9CC4"))
        fill_aa(img, round_rect(19, y + 1, 35 - 4 * (i % 2), y + 3, 1), hexc("8A9BB0"))
    return img


def glyph_icons():
    """The five toolbar images: (image on black, mask, disabled on black)."""
    shapes = {
        "LISTBAR": union(*[round_rect(1, y, 5, y + 3, 0.6) for y in (2, 7, 12)],
                         *[round_rect(6.5, y + 0.5, 15, y + 2.5, 0.6) for y in (2, 7, 12)]),
        "NEW": union(minus(polygon([(2.5, 1), (10, 1), (13.5, 4.5), (13.5, 15), (2.5, 15)]),
                           polygon([(4, 2.5), (9.3, 2.5), (12, 5.2), (12, 13.5), (4, 13.5)])),
                     polygon([(9.3, 1.5), (13.2, 5.2), (9.3, 5.2)]),
                     round_rect(5.5, 8, 10.5, 9.5, 0.3), round_rect(7.25, 6.25, 8.75, 11.25, 0.3)),
        "EDIT": union(polygon([(3, 11), (11, 3), (13.5, 5.5), (5.5, 13.5)]),
                      polygon([(2, 14.5), (2.7, 11.6), (4.9, 13.8)]), thick_line(12, 2, 14.5, 4.5, 2.2)),
        "DEL": union(thick_line(3.5, 3.5, 12.5, 12.5, 2.6), thick_line(12.5, 3.5, 3.5, 12.5, 2.6)),
        "SEARCH": union(ring(6.5, 6.5, 3.2, 5.2), thick_line(10, 10, 14.5, 14.5, 2.8)),
    }
    colors = {
        "LISTBAR": (hexc("3C78C8"), hexc("1F3F6B")),
        "NEW": (hexc("2E8B57"), hexc("17573A")),
        "EDIT": (hexc("D08A1E"), hexc("7A4D0A")),
        "DEL": (hexc("D0433A"), hexc("7D1E18")),
        "SEARCH": (hexc("3C78C8"), hexc("1F3F6B")),
    }
    out = {}
    for name, shape in shapes.items():
        top, bottom = colors[name]
        img, mask, dis = Image(16, 16, BLACK), Image(16, 16, WHITE), Image(16, 16, BLACK)
        for y in range(16):
            for x in range(16):
                if coverage(shape, x, y) >= 0.45:
                    img.set(x, y, mix(top, bottom, y / 15))
                    mask.set(x, y, BLACK)
                    g = hexc("9AA3AE") if y < 8 else hexc("8A939F")
                    dis.set(x, y, g)
        out[name] = (img, mask, dis)
    return out


def about_picture():
    w, h = 479, 279
    img = Image(w, h, WHITE)
    vgrad(img, 0, 0, w, h, hexc("F4F7FB"), hexc("D5E0EE"))
    vgrad(img, 0, 0, w, 56, hexc("4D86D1"), hexc("2F65AD"))
    # A window with the control inside: title bar, toolbar dots, icon grid and a list.
    fill_aa(img, round_rect(40, 80, 439, 250, 6), hexc("9FB3CC"), (30, 70, 450, 260))
    fill_aa(img, round_rect(41, 81, 438, 249, 5), WHITE, (30, 70, 450, 260))
    vgrad(img, 42, 82, 438, 102, TITLE_TOP, TITLE_BOTTOM)
    img.rect(42, 102, 438, 103, GREY_LINE)
    for i, c in enumerate(("3C78C8", "2E8B57", "D08A1E", "D0433A", "3C78C8")):
        fill_aa(img, disc(340 + 20 * i, 92, 5), hexc(c), (330 + 20 * i, 84, 350 + 20 * i, 100))
    icon = tavrin_icon()
    for i in range(4):
        x = 62 + 88 * i
        if i == 1:
            cell = bar_back()
            for yy in range(76):
                for xx in range(76):
                    img.set(x - 14 + xx, 112 + yy, cell.get(xx * 64 // 76, yy * 64 // 76))
        img.paste(icon, x, 118)
        fill_aa(img, round_rect(x + 4, 172, x + 44, 177, 2), hexc("8A9BB0"), (x, 168, x + 48, 180))
    for r in range(3):
        y = 200 + 14 * r
        fill_aa(img, round_rect(62, y, 72, y + 10, 2), hexc("7E9CC4"), (60, y - 2, 76, y + 12))
        fill_aa(img, round_rect(80, y + 2, 260 - 40 * r, y + 8, 3), hexc("A8B6C8"), (78, y, 262, y + 10))
    # Soft white bars in the blue band stand in for the title text.
    fill_aa(img, round_rect(40, 18, 230, 30, 6), hexc("FFFFFF"), (30, 10, 240, 40))
    fill_aa(img, round_rect(40, 36, 150, 42, 3), hexc("BFD4F0"), (30, 30, 160, 46))
    return img


# ---------------------------------------------------------------------------
# Scrollbar pieces (drawn vertical, the horizontal ones are their transposes)

def transpose(img):
    out = Image(img.h, img.w)
    for y in range(img.h):
        for x in range(img.w):
            out.set(y, x, img.get(x, y))
    return out


def flip_v(img):
    out = Image(img.w, img.h)
    for y in range(img.h):
        out.px[y] = list(img.px[img.h - 1 - y])
    return out


def track_v():
    # 17 x 4: two states stacked, two rows each.
    img = Image(17, 4, TRACK)
    for s, mid in enumerate((TRACK, hexc("C9D5E4"))):
        for y in (2 * s, 2 * s + 1):
            img.rect(0, y, 17, y + 1, mid)
            img.rect(0, y, 1, y + 1, TRACK_EDGE)
            img.rect(1, y, 3, y + 1, mix(TRACK_EDGE, mid, 0.5))
            img.rect(14, y, 16, y + 1, mix(TRACK_EDGE, mid, 0.5))
            img.rect(16, y, 17, y + 1, TRACK_EDGE)
    return img


THUMB_STATES = [  # fill, border
    (hexc("C3CEDC"), hexc("98A8BD")),
    (hexc("A7C2E4"), hexc("6B93C6")),
    (hexc("86A8D6"), hexc("4C7AB6")),
    (hexc("E2E6EB"), hexc("CBD1D8")),
]


def thumb_v():
    # 68 x 15: four states side by side, 17 wide each; nine-slice 3 | 11 | 3 by 3 | 9 | 3.
    img = Image(68, 15, TRACK)
    for s, (fill, edge) in enumerate(THUMB_STATES):
        x0 = 17 * s
        outer = round_rect(x0 + 2, 0, x0 + 15, 15, 3)
        inner = round_rect(x0 + 3, 1, x0 + 14, 14, 2)
        for y in range(15):
            for x in range(x0, x0 + 17):
                a = coverage(outer, x, y)
                b = coverage(inner, x, y)
                if a:
                    img.blend(x, y, edge, a)
                if b:
                    img.blend(x, y, mix(fill, WHITE, 0.25 if y < 5 else 0.0), b)
        # Middle rows 3..11 must be alike for stretching: copy row 7 into them.
        for y in range(3, 12):
            for x in range(x0, x0 + 17):
                img.set(x, y, img.get(x, 7))
        # Middle columns 3..13 alike too.
        for y in range(15):
            for x in range(x0 + 3, x0 + 14):
                img.set(x, y, img.get(x0 + 8, y))
    return img


GLYPH_STATES = [hexc("6A7A8F"), hexc("4F627B"), hexc("2C5D9E"), hexc("FFFFFF"), hexc("B8C0CA")]
ARROW_STATES = [  # fill, border (None: flat)
    (TRACK, None),
    (hexc("E3E9F1"), hexc("C4CFDD")),
    (hexc("CCDDF2"), hexc("7FA4D4")),
    (hexc("86A8D6"), hexc("4C7AB6")),
    (hexc("F1F3F6"), None),
]


def grip_v():
    # 9 x 40: four states stacked, 9 x 10 each; magenta is transparent.
    img = Image(9, 40, MAGENTA)
    for s, (fill, edge) in enumerate(THUMB_STATES):
        c = mix(edge, BLACK, 0.15) if s != 3 else edge
        for k in range(3):
            y = 10 * s + 2 + 3 * k
            img.rect(1, y, 8, y + 1, c)
            img.rect(1, y + 1, 8, y + 2, mix(fill, WHITE, 0.6))
    return img


def arrow_frame_v():
    # 17 x 90: five states stacked, 18 rows each; columns 3 | 11 | 3.
    img = Image(17, 90, TRACK)
    for s, (fill, edge) in enumerate(ARROW_STATES):
        y0 = 18 * s
        img.rect(0, y0, 17, y0 + 18, TRACK)
        if edge is None:
            img.rect(0, y0, 17, y0 + 18, fill)
            img.rect(0, y0, 1, y0 + 18, TRACK_EDGE)
            img.rect(16, y0, 17, y0 + 18, TRACK_EDGE)
            continue
        outer = round_rect(1, y0 + 1, 16, y0 + 17, 3)
        inner = round_rect(2, y0 + 2, 15, y0 + 16, 2)
        for y in range(y0, y0 + 18):
            for x in range(17):
                a, b = coverage(outer, x, y), coverage(inner, x, y)
                if a:
                    img.blend(x, y, edge, a)
                if b:
                    img.blend(x, y, fill, b)
        for y in range(y0, y0 + 18):
            for x in range(3, 14):
                img.set(x, y, img.get(8, y))
    return img


def arrow_glyph_v(up):
    img = Image(17, 90, MAGENTA)
    for s, c in enumerate(GLYPH_STATES):
        y0 = 18 * s
        pts = [(8.5, 6.0), (12.5, 11.0), (4.5, 11.0)] if up else [(8.5, 12.0), (12.5, 7.0), (4.5, 7.0)]
        shape = polygon([(x, y + y0) for x, y in pts])
        for y in range(y0, y0 + 18):
            for x in range(17):
                if coverage(shape, x, y) >= 0.5:
                    img.set(x, y, c)
    return img


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    images = {
        "TAVRIN": tavrin_icon(),
        "TOOLBAR": toolbar(),
        "HOTTOOLBAR": hot_toolbar(),
        "SELECT": select_bar(),
        "BARBACK": bar_back(),
        "ABOUT": about_picture(),
    }
    for name, (img, mask, dis) in glyph_icons().items():
        images[name + "0"], images[name + "1"], images[name + "2"] = img, mask, dis
    tv, thv, gv = track_v(), thumb_v(), grip_v()
    av, avt, avb = arrow_frame_v(), arrow_glyph_v(True), arrow_glyph_v(False)
    images.update({
        "SCRBACKV": tv, "SCRTHUMBV": thv, "SCRGRIPV": gv,
        "SCRARROWV": av, "SCRARROWVT": avt, "SCRARROWVB": avb,
        # Horizontal pieces: the transposed vertical ones, states side by side or stacked as the
        # horizontal layouts place them.
        "SCRBACKH": transpose(tv),
        "SCRTHUMBH": transpose(thv),
        "SCRARROWH": transpose(av),
        "SCRARROWHL": transpose(avt),
        "SCRARROWHR": transpose(avb),
    })
    # The horizontal grip keeps its states stacked (10 x 9 each): transpose each state.
    gh = Image(10, 36, MAGENTA)
    for s in range(4):
        piece = Image(9, 10)
        for y in range(10):
            for x in range(9):
                piece.set(x, y, gv.get(x, 10 * s + y))
        gh.paste(transpose(piece), 0, 9 * s)
    images["SCRGRIPH"] = gh

    sizes = {
        "TAVRIN": (48, 48), "TOOLBAR": (36, 22), "HOTTOOLBAR": (94, 37), "SELECT": (60, 18),
        "BARBACK": (64, 64), "ABOUT": (479, 279),
        "SCRBACKH": (4, 17), "SCRTHUMBH": (15, 68), "SCRGRIPH": (10, 36), "SCRARROWH": (90, 17),
        "SCRARROWHL": (90, 17), "SCRARROWHR": (90, 17), "SCRBACKV": (17, 4), "SCRTHUMBV": (68, 15),
        "SCRGRIPV": (9, 40), "SCRARROWV": (17, 90), "SCRARROWVT": (17, 90), "SCRARROWVB": (17, 90),
    }
    rc = ["// Generated by gen_bitmaps.py: the library's bitmaps.", "LANGUAGE 4, 2"]
    # TOOLBAR is a keyword of the resource compiler: its name is quoted, and it comes
    # first because adjacent quoted strings would run together.
    for name, img in sorted(images.items(), key=lambda kv: (kv[0] != "TOOLBAR", kv[0])):
        want = sizes.get(name, (16, 16))
        assert (img.w, img.h) == want, (name, img.w, img.h, want)
        img.save(os.path.join(out, name + ".bmp"))
        label = '"%s"' % name if name == "TOOLBAR" else name
        rc.append('%s BITMAP "%s.bmp"' % (label, name))
    with open(os.path.join(out, "bitmaps.rc"), "w") as f:
        f.write("\n".join(rc) + "\n")


if __name__ == "__main__":
    main()
