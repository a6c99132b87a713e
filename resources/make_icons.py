#!/usr/bin/env python3
"""Draws the command icons (16 x 16, RGBA) and writes them as PNG files.

Standard library only; run it in this folder to regenerate the icons.
"""
import math
import struct
import zlib

SIZE = 16
BLUE = (31, 94, 168, 255)
ORANGE = (232, 128, 30, 255)
GREEN = (40, 150, 70, 255)
GREY = (90, 90, 90, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def disc(img, cx, cy, r, colour, inner=0.0):
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if inner <= d <= r:
                img[y][x] = colour


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = img[y][x1] = colour


def line(img, x0, y0, x1, y1, colour, width=1.6):
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                img[y][x] = colour


def arc(img, cx, cy, r, start, end, colour, width=2.0):
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            angle = math.degrees(math.atan2(-py, px)) % 360
            inside = start <= angle <= end if start <= end else angle >= start or angle <= end
            if inside and abs(math.hypot(px, py) - r) <= width / 2:
                img[y][x] = colour


def settings():
    img = canvas()
    for k in range(8):
        a = math.radians(k * 45)
        line(img, 8 + 4 * math.cos(a), 8 + 4 * math.sin(a), 8 + 7 * math.cos(a), 8 + 7 * math.sin(a), GREY, 2.2)
    disc(img, 8, 8, 5, GREY, inner=2.0)
    return img


def render():
    img = canvas()
    disc(img, 8, 8, 6.5, ORANGE)
    disc(img, 6, 6, 2.2, (250, 200, 130, 255))
    return img


def export():
    img = canvas()
    frame(img, 1, 8, 14, 14, BLUE)
    line(img, 8, 1, 8, 10, BLUE, 2.0)
    line(img, 4.5, 7, 8, 10.5, BLUE, 2.0)
    line(img, 11.5, 7, 8, 10.5, BLUE, 2.0)
    return img


def update():
    img = canvas()
    arc(img, 8, 8, 5.5, 30, 170, GREEN)
    arc(img, 8, 8, 5.5, 210, 350, GREEN)
    line(img, 12.8, 2.5, 12.8, 6.5, GREEN, 1.8)
    line(img, 3.2, 9.5, 3.2, 13.5, GREEN, 1.8)
    return img


def box(checked, colour):
    img = canvas()
    rect(img, 2, 2, 13, 13, WHITE)
    frame(img, 2, 2, 13, 13, colour)
    if checked:
        line(img, 4.5, 8.5, 7, 11, colour, 2.0)
        line(img, 7, 11, 11.5, 5, colour, 2.0)
    return img


def png(img):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


ICONS = {
    "vl_settings.png": settings(),
    "vl_render.png": render(),
    "vl_export.png": export(),
    "vl_update.png": update(),
    "vl_update_checked.png": box(True, GREEN),
    "vl_update_unchecked.png": box(False, GREEN),
    "checked.png": box(True, BLUE),
    "unchecked.png": box(False, BLUE),
}

if __name__ == "__main__":
    for name, image in ICONS.items():
        with open(name, "wb") as out:
            out.write(png(image))
