#!/usr/bin/env python3
"""Writes the tab strip's built-in default skin and its about picture.

Usage: make_default_skin.py OUTDIR

Everything is drawn here from simple geometry: the skin bitmap (214 x 188, 24-bit
BMP) with its pieces at the rectangles the skin file names, six RGBA PNG icons,
the skin file itself (code page 936, CRLF) and the 400 x 300 about picture.
"""
import math
import os
import struct
import sys
import zlib

MAGENTA = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    row_pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * row_pad
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def skin_bitmap():
    w, h = 214, 188
    back = (236, 241, 247)
    border = (128, 144, 168)
    img = [[back for _ in range(w)] for _ in range(h)]

    def column(x, y0, y1, top, bottom):
        for y in range(y0, y1 + 1):
            img[y][x] = lerp(top, bottom, (y - y0) / max(1, y1 - y0))

    def block(x0, x1, y0, y1, top, bottom, edge_x=None):
        for x in range(x0, x1 + 1):
            column(x, y0, y1, top, bottom)
            if edge_x is not None and x == edge_x:
                for y in range(y0, y1 + 1):
                    img[y][x] = border

    normal = ((252, 252, 253), (214, 221, 232))
    hot = ((255, 255, 255), (190, 214, 242))
    # Blend area and the bar's backdrop.
    for y in range(0, 11):
        for x in range(w):
            img[y][x] = lerp((246, 248, 251), back, y / 10)
    column(79, 0, 21, *normal)            # FillPic0
    column(120, 0, 21, *hot)              # FillPic1, FillPic2
    block(13, 16, 0, 21, *normal, edge_x=13)        # LeftPic0
    block(0, 3, 166, 187, *hot, edge_x=0)           # LeftPic1, LeftPic2
    block(206, 210, 166, 187, *normal, edge_x=210)  # RightPic0
    block(197, 200, 0, 21, *hot, edge_x=200)        # RightPic1, RightPic2
    column(61, 166, 187, (200, 206, 216), (150, 162, 180))   # Line0
    column(115, 0, 21, (180, 200, 228), (110, 140, 186))     # Line1, Line2

    # Frame lines and the background pixel.
    img[20][7] = back
    img[10][11], img[11][11], img[12][11] = border, (255, 255, 255), back
    img[155][50] = border
    img[60][0] = border
    img[40][213] = border

    # Rounded corners, magenta outside the arc.
    def corner(x0, y0, cx, cy):
        for dy in range(6):
            for dx in range(6):
                x, y = x0 + dx, y0 + dy
                d = math.hypot(x - cx, y - cy)
                if d > 5.5:
                    img[y][x] = MAGENTA
                elif d > 4.5:
                    img[y][x] = border
                else:
                    img[y][x] = back
    corner(0, 10, 5.5, 15.5)
    corner(208, 10, 207.5, 15.5)
    corner(0, 150, 5.5, 149.5)
    corner(208, 150, 207.5, 149.5)
    return w, h, lambda x, y: img[y][x]


def icon(width, height, shape):
    def px(x, y):
        c = shape(x + 0.5, y + 0.5)
        return c if c else (0, 0, 0, 0)
    return width, height, px


def sun(x, y):
    d = math.hypot(x - 10, y - 10)
    if d <= 5:
        return (255, 200, 40, 255)
    a = math.atan2(y - 10, x - 10)
    if 6.5 <= d <= 9.5 and abs(((a / (math.pi / 4)) + 0.5) % 1 - 0.5) < 0.18:
        return (255, 150, 20, 230)
    return None


def handno(x, y):
    d = math.hypot(x - 10, y - 10)
    if 7 <= d <= 9.5:
        return (200, 30, 30, 255)
    if d < 7 and abs((x - 10) - (y - 10)) < 1.6:
        return (200, 30, 30, 255)
    if d < 7:
        return (255, 255, 255, 160)
    return None


def delete(x, y):
    if abs(x - y) < 1.3 or abs(x + y - 12) < 1.3:
        if 2 <= x <= 10 and 2 <= y <= 10:
            return (150, 30, 30, 255)
    return None


def arrow(left):
    def shape(x, y):
        # The left button points left: narrow at its left end.
        t = (x if left else 10 - x)
        if abs(y - 8.5) <= t * 0.8 and 2 <= t <= 8:
            return (70, 90, 120, 255)
        return None
    return shape


def menubar(x, y):
    if 3 <= y <= 8 and abs(x - 5.5) <= (8 - y) * 0.9:
        return (70, 90, 120, 255)
    return None


def about(x, y):
    base = lerp((40, 70, 120), (150, 190, 230), y / 299)
    # A few tabs across the top, the strip's own motif.
    for i in range(5):
        x0 = 30 + i * 70
        if x0 <= x < x0 + 62 and 40 <= y < 64:
            return (250, 250, 252) if i == 1 else (205, 215, 230)
    if 30 <= x < 370 and 64 <= y < 260 and (x in (30, 369) or y in (64, 259)):
        return (250, 250, 252)
    return base


SKIN_INI = [
    "Start",
    "[Tab]",
    "File: Skin2.bmp",
    "//Blend Area Size",
    "0: 0,213,0,10//TabRect",
    "//Tab Bar Size",
    "1: 13,0,0,21     //BRect, left, top",
    "",
    "2: 79,79,0,21  //FillPic0",
    "3: 120,120,0,21  //FillPic1",
    "4: 120,120,0,21  //FillPic2",
    "",
    "5: 13,16,0,21  //LeftPic0",
    "6: 0,3,166,187  //LeftPic1",
    "7: 0,3,166,187  //LeftPic2",
    "",
    "8: 206,210,166,187  //RightPic0",
    "9: 197,200,0,21  //RightPic1",
    "10:197,200,0,21  //RightPic2",
    "",
    "11: 61,61,166,187  //Line0",
    "12: 115,115,0,21  //Line1",
    "13: 115,115,0,21  //Line2",
    "",
    "//Round Size",
    "14: 0,5,10,15  //RLeftTopPic",
    "15: 208,213,10,15  //RRightTopPic",
    "16: 0,5,150,155  //RLeftBottom",
    "17: 208,213,150,155  //RRightBottom",
    "//Frame size",
    "18: 7,7,20,20  //FBackPic",
    "19: 11,11,10,12  //FTopLine",
    "20: 50,50,155,155  //FBottomLine",
    "21: 0,0,60,60  //FLeftLine",
    "22: 213,213,40,40  //FRightLine",
    "[Icon]",
    "HandNo: HandNo.png",
    "Sun: Sun.png",
    "Deletebutton:delete1.png  //此名不可修改。在Tab上显示的删除Tab的按钮图片",
    "LeftButton:bar0.png",
    "RightButton:bar1.png",
    "MenuBar:menubar.png",
    "End",
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    w, h, px = skin_bitmap()
    write_bmp(os.path.join(out, "skin2.bmp"), w, h, px)
    for name, (iw, ih, ipx) in {
        "sun.png": icon(20, 20, sun),
        "handno.png": icon(20, 20, handno),
        "delete1.png": icon(12, 12, delete),
        "bar0.png": icon(10, 17, arrow(True)),
        "bar1.png": icon(10, 17, arrow(False)),
        "menubar.png": icon(11, 11, menubar),
    }.items():
        write_png(os.path.join(out, name), iw, ih, ipx)
    with open(os.path.join(out, "skin.ini"), "wb") as f:
        f.write("\r\n".join(SKIN_INI).encode("gbk") + b"\r\n")
    write_bmp(os.path.join(out, "about.bmp"), 400, 300, about)


if __name__ == "__main__":
    main()
