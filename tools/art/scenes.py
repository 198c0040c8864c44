"""Backgrounds: 2200 x 1792, about 2.7 screen widths of the 828-wide canvas, so panoramas have room.
Far layers are flat colour without outlines; near things get the figures' outline and shade."""

import math
import random

from style import *

BG_W, BG_H = 2200, 1792
FLOOR = 1420  # where walls meet the floor / houses meet the pavement


def sky(c, colours):
    """Horizontal bands of colour, top to bottom: a painted sky without gradients."""
    h = BG_H / len(colours)
    for i, colour in enumerate(colours):
        c.add('<rect x="0" y="%d" width="%d" height="%d" fill="%s"/>' % (int(i * h), BG_W, int(h) + 2, colour))


def window_grid(c, x, y, w, h, cols, rows, lit, dark, rnd, chance=0.5, outline_it=False):
    gw, gh = w / cols, h / rows
    for i in range(cols):
        for j in range(rows):
            colour = lit if rnd.random() < chance else dark
            d = rect_d(x + i * gw + gw * 0.2, y + j * gh + gh * 0.18, gw * 0.6, gh * 0.64, 4)
            if outline_it:
                part(c, d, colour, (4, 4), 3)
            else:
                flat(c, d, colour)


def building(c, x, w, top, colour, rnd, lit="#F6D27A", dark=None, roof=None, line=True):
    d = rect_d(x, top, w, FLOOR - top)
    if line:
        part(c, d, colour, (18, 0), 5)
    else:
        flat(c, d, colour)
    if roof:
        flat(c, poly_d([(x - 14, top), (x + w / 2, top - roof), (x + w + 14, top)]), shade_of(colour))
    cols = max(2, int(w // 110))
    rows = max(2, int((FLOOR - top - 160) // 150))
    window_grid(c, x + 20, top + 50, w - 40, FLOOR - top - 200, cols, rows, lit, dark or shade_of(colour), rnd,
                0.55, line)


def lamp_post(c, x, base, height, glow="#FFE7A3"):
    c.add('<circle cx="%d" cy="%d" r="90" fill="%s" fill-opacity="0.25"/>' % (x, base - height, glow))
    part(c, rect_d(x - 9, base - height, 18, height), PLUM, (4, 0), 4)
    part(c, "M %d,%d L %d,%d L %d,%d L %d,%d Z" % (x - 34, base - height + 10, x + 34, base - height + 10,
                                                   x + 22, base - height - 40, x - 22, base - height - 40),
         glow, (6, 4), 4)
    part(c, rect_d(x - 40, base - height - 56, 80, 18, 8), PLUM, (4, 4), 4)


def tree(c, x, base, size, leaves, trunk="#6B4A35"):
    part(c, "M %d,%d L %d,%d L %d,%d L %d,%d Z" % (x - size * 0.09, base, x - size * 0.05, base - size * 0.9,
                                                   x + size * 0.05, base - size * 0.9, x + size * 0.09, base),
         trunk, (6, 0), 4)
    for dx, dy, r in ((-0.28, -1.0, 0.3), (0.26, -1.02, 0.3), (0, -1.28, 0.36), (-0.1, -0.86, 0.28), (0.14, -0.84, 0.26)):
        part(c, ellipse_d(x + dx * size, base + dy * size, r * size, r * size * 0.9), leaves, (14, 10), 4)


def fir(c, x, base, size, colour="#2F6B4F", lights=None, rnd=None, snow=False):
    part(c, rect_d(x - size * 0.06, base - size * 0.16, size * 0.12, size * 0.16), "#6B4A35", (4, 0), 4)
    for i, (w, y0, y1) in enumerate(((0.5, 0.14, 0.55), (0.4, 0.42, 0.8), (0.28, 0.68, 1.04))):
        d = poly_d([(x - w * size, base - y0 * size), (x, base - y1 * size - 60), (x + w * size, base - y0 * size)])
        part(c, d, colour, (14, 8), 4)
        if snow:
            flat(c, poly_d([(x - w * size * 0.4, base - y1 * size * 0.86 - 20), (x, base - y1 * size - 60),
                            (x + w * size * 0.4, base - y1 * size * 0.86 - 20)]), "#F4F7FB")
    if lights:
        for _ in range(int(size / 14)):
            t = rnd.random()
            yy = base - size * (0.2 + 0.8 * t) - 20
            half = size * 0.45 * (1 - t * 0.8)
            xx = x + (rnd.random() * 2 - 1) * half * 0.85
            c.add('<circle cx="%d" cy="%d" r="10" fill="%s" stroke="%s" stroke-width="3" stroke-opacity="0.6"/>'
                  % (xx, yy, rnd.choice(lights), INK))
        part(c, poly_d(star_points(x, base - size * 1.04 - 78, 36, 16)), GOLD, (4, 4), 4)


def star_points(cx, cy, r, r2):
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r2
        pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
    return pts


def garland(c, x0, y0, x1, y1, sag, colours, rnd, count=14):
    c.add(outline("M %d,%d Q %d,%d %d,%d" % (x0, y0, (x0 + x1) / 2, max(y0, y1) + sag, x1, y1), 4, INK, 0.8))
    for i in range(1, count):
        t = i / count
        x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * (x0 + x1) / 2 + t * t * x1
        y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * (max(y0, y1) + sag) + t * t * y1
        colour = colours[i % len(colours)]
        c.add('<circle cx="%d" cy="%d" r="26" fill="%s" fill-opacity="0.22"/>' % (x, y + 12, colour))
        part(c, ellipse_d(x, y + 12, 9, 13), colour, (3, 3), 3)


def rain(c, rnd, count=260, colour="#CFE3F2", opacity=0.55):
    for _ in range(count):
        x, y = rnd.uniform(0, BG_W), rnd.uniform(0, BG_H)
        c.add('<path d="M %d,%d l -10,38" stroke="%s" stroke-width="3" stroke-opacity="%.2f" stroke-linecap="round"/>'
              % (x, y, colour, opacity))


def snow(c, rnd, count=320):
    for _ in range(count):
        c.add('<circle cx="%d" cy="%d" r="%d" fill="#FFFFFF" fill-opacity="0.85"/>'
              % (rnd.uniform(0, BG_W), rnd.uniform(0, BG_H), rnd.choice((3, 4, 6, 8))))


def stars(c, rnd, count=160, below=900):
    for _ in range(count):
        c.add('<circle cx="%d" cy="%d" r="%.1f" fill="#FFF6D8" fill-opacity="%.2f"/>'
              % (rnd.uniform(0, BG_W), rnd.uniform(0, below), rnd.choice((1.5, 2.5, 3.5)), rnd.uniform(0.5, 1)))


def floor_planks(c, colour, y=FLOOR):
    flat(c, rect_d(0, y, BG_W, BG_H - y), colour)
    for i in range(1, 8):
        yy = y + i * i * 7 + i * 14
        c.add(outline("M 0,%d H %d" % (yy, BG_W), 3, shade_of(colour), 0.8))
    for i in range(0, 40):
        x = i * 120 - 400
        c.add(outline("M %d,%d L %d,%d" % (BG_W / 2 + (x - BG_W / 2) * 0.55, y, x * 1.4 - 300, BG_H), 2.5,
                      shade_of(colour), 0.35))


def box(c, x, y, w, h, colour="#C99A64", label=True):
    part(c, rect_d(x, y, w, h, 6), colour, (14, 10), 5)
    c.add(outline("M %d,%d L %d,%d" % (x + w / 2 - 40, y, x + w / 2 - 40, y + h), 4, shade_of(colour), 0.9))
    part(c, rect_d(x + w / 2 - 60, y, 40, h), "#E3C79A", (0, 0), 0)
    if label:
        part(c, rect_d(x + w * 0.6, y + h * 0.3, w * 0.28, h * 0.22, 4), PAPER, (3, 3), 3)


def window_frame(c, x, y, w, h, view, frame="#FFFDF8"):
    """A window: the view drawn clipped inside, then the frame."""
    name = c.clip('<path d="%s"/>' % rect_d(x, y, w, h))
    c.add('<g clip-path="url(#%s)">' % name)
    view(x, y, w, h)
    c.add("</g>")
    part(c, rect_d(x - 24, y - 24, w + 48, 24), frame, (6, 6), 4)
    part(c, rect_d(x - 24, y + h, w + 48, 30), frame, (6, 6), 4)
    part(c, rect_d(x - 24, y, 24, h), frame, (6, 0), 4)
    part(c, rect_d(x + w, y, 24, h), frame, (6, 0), 4)
    part(c, rect_d(x + w / 2 - 10, y, 20, h), frame, (4, 0), 4)
    part(c, rect_d(x, y + h * 0.45 - 10, w, 20), frame, (0, 4), 4)


def city_view(c, rnd, sky_colours, house, lit, night=False):
    def view(x, y, w, h):
        n = len(sky_colours)
        for i, colour in enumerate(sky_colours):
            flat(c, rect_d(x, y + i * h / n, w, h / n + 2), colour)
        if night:
            for _ in range(30):
                c.add('<circle cx="%d" cy="%d" r="2" fill="#FFF6D8"/>' % (rnd.uniform(x, x + w), rnd.uniform(y, y + h * 0.5)))
        xx = x - 40
        while xx < x + w:
            bw = rnd.uniform(90, 180)
            top = y + h * rnd.uniform(0.35, 0.65)
            flat(c, rect_d(xx, top, bw, h), house)
            for wy in range(int(top + 20), int(y + h), 46):
                for wx in range(int(xx + 14), int(xx + bw - 20), 36):
                    if rnd.random() < 0.4:
                        flat(c, rect_d(wx, wy, 16, 22), lit)
            xx += bw + 8
    return view


# ------------------------------------------------------------------ novel 1

def street(c):
    rnd = random.Random(11)
    sky(c, ["#6F7FA6", "#8391B5", "#9AA5C4", "#B7B9CF", "#CDBFCF", "#D9C4C8"])
    # far houses, flat
    x = -60
    while x < BG_W:
        w = rnd.uniform(180, 320)
        top = rnd.uniform(520, 760)
        flat(c, rect_d(x, top, w, FLOOR - top), "#7C7F9E")
        x += w - 10
    # near houses
    palette = ["#C98B76", "#D9B27A", "#9FB4A5", "#C8A0B4", "#B9A38E", "#8FA3BF"]
    x, i = -40, 0
    while x < BG_W:
        w = rnd.uniform(340, 460)
        building(c, x, w, rnd.uniform(380, 620), palette[i % len(palette)], rnd, "#F6D27A")
        x += w + 6
        i += 1
    # the café downstairs: awning and a cup sign
    part(c, "M 1160,1130 L 1560,1130 L 1600,1230 L 1120,1230 Z", ROSE, (10, 8))
    for k in range(6):
        flat(c, poly_d([(1160 + k * 80, 1130), (1200 + k * 80, 1130), (1208 + k * 80, 1230), (1168 + k * 80, 1230)]),
             PAPER, 0.85)
    part(c, rect_d(1190, 1240, 340, 180, 6), "#F6D27A", (10, 8), 5)
    part(c, rect_d(1330, 1060, 70, 56, 14), PAPER, (6, 6), 4)
    c.add(outline("M 1400,1078 Q 1420,1088 1400,1100", 5))
    # pavement and road
    flat(c, rect_d(0, FLOOR, BG_W, 120), "#A7A3B3")
    for x in range(0, BG_W, 160):
        c.add(outline("M %d,%d L %d,%d" % (x, FLOOR, x - 30, FLOOR + 120), 3, "#8E8A9C", 0.9))
    flat(c, rect_d(0, FLOOR + 120, BG_W, BG_H - FLOOR - 120), "#5E5A70")
    for x in range(40, BG_W, 300):
        flat(c, rect_d(x, 1680, 150, 16, 8), "#D8D4E0", 0.9)
    for x, w in ((300, 260), (980, 180), (1760, 300)):
        c.add('<ellipse cx="%d" cy="%d" rx="%d" ry="18" fill="#9AA5C4" fill-opacity="0.7"/>' % (x, 1600, w / 2))
    for x in (150, 880, 1640, 2100):
        tree(c, x, FLOOR + 60, 420, "#6F9A5B")
    for x in (520, 1260, 1940):
        lamp_post(c, x, FLOOR + 80, 560)
    rain(c, rnd)


def apartment(c):
    rnd = random.Random(12)
    flat(c, rect_d(0, 0, BG_W, FLOOR), "#F2E4D0")
    for x in range(0, BG_W, 90):
        flat(c, rect_d(x, 0, 45, FLOOR), "#EBD9C2")
    flat(c, rect_d(0, FLOOR - 40, BG_W, 40), "#D8BFA0")
    floor_planks(c, "#C79A6B")
    window_frame(c, 700, 240, 820, 760, city_view(c, rnd, ["#8A97BC", "#A3AECB", "#C3C3D5"], "#7F86A5", "#F6D27A"))
    for _ in range(60):
        x, y = rnd.uniform(700, 1520), rnd.uniform(240, 1000)
        c.add('<path d="M %d,%d l -6,26" stroke="#FFFFFF" stroke-width="2.5" stroke-opacity="0.6"/>' % (x, y))
    # curtains
    part(c, "M 600,200 C 640,500 620,800 660,1080 L 560,1080 C 540,800 560,500 540,200 Z", ROSE, (14, 0))
    part(c, mirror_d("M 600,200 C 640,500 620,800 660,1080 L 560,1080 C 540,800 560,500 540,200 Z", 1110), ROSE, (14, 0))
    part(c, rect_d(520, 180, 1180, 26, 12), PLUM, (4, 4), 4)
    # bed on the left
    part(c, rect_d(80, 1020, 120, 520, 20), "#8E6A8F", (10, 0))
    part(c, rect_d(120, 1180, 560, 200, 24), "#FFFDF8", (16, 12))
    part(c, rect_d(120, 1260, 560, 220, 20), "#7FA7C9", (16, 12))
    part(c, rect_d(180, 1130, 160, 90, 40), "#F6E7C8", (8, 8))
    # boxes
    box(c, 820, 1180, 300, 240)
    box(c, 880, 980, 220, 200, "#D3A872")
    box(c, 1160, 1260, 260, 180, "#BF8E5A", False)
    # bookshelf and lamp on the right
    part(c, rect_d(1700, 520, 380, 900, 10), "#9B6E4C", (14, 0))
    for k in range(4):
        part(c, rect_d(1720, 560 + k * 210, 340, 180), "#7C5438", (0, 0), 3)
        x = 1730
        while x < 2040:
            w = rnd.uniform(22, 40)
            h = rnd.uniform(110, 170)
            part(c, rect_d(x, 740 + k * 210 - h, w, h, 4), rnd.choice(["#E0527A", "#3FB68B", "#F4B942", "#6B83C2", "#FFFDF8"]), (4, 0), 3)
            x += w + 4
    part(c, rect_d(1490, 1220, 160, 200, 10), "#E6D2B8", (8, 8))
    part(c, rect_d(1562, 880, 16, 340), INK, (0, 0), 3)
    c.add('<circle cx="1570" cy="860" r="130" fill="#FFE7A3" fill-opacity="0.3"/>')
    part(c, "M 1490,880 L 1650,880 L 1610,780 L 1530,780 Z", "#F4B942", (8, 6))
    # plant
    part(c, "M 380,1010 L 460,1010 L 450,1100 L 390,1100 Z", "#C96B4A", (6, 4))
    for a in (-50, -20, 10, 40):
        part(c, "M 420,1010 Q %d,%d %d,%d Q %d,%d 420,1010 Z" % (420 + a * 2, 900, 420 + a * 3, 860, 420 + a, 930),
             "#4E9A6A", (4, 4), 3)
    # picture frames
    part(c, rect_d(180, 420, 260, 200, 6), GOLD, (8, 8))
    part(c, rect_d(204, 444, 212, 152), "#9FC6D9", (0, 0), 0)
    flat(c, poly_d([(204, 596), (290, 500), (350, 560), (380, 530), (416, 596)]), "#6F9A5B")


def cafe(c):
    rnd = random.Random(13)
    flat(c, rect_d(0, 0, BG_W, FLOOR), "#2F5E5A")
    for y in range(0, 900, 60):
        off = 60 if (y // 60) % 2 else 0
        for x in range(-120 + off, BG_W, 120):
            flat(c, rect_d(x + 3, y + 3, 114, 54, 4), "#36706A")
    flat(c, rect_d(0, 900, BG_W, FLOOR - 900), "#E8D9C0")
    for x in range(0, BG_W, 70):
        c.add(outline("M %d,900 V %d" % (x, FLOOR), 3, "#D6C3A4", 1))
    floor_planks(c, "#8A5A3C")
    # window on the left with the rainy street
    window_frame(c, 120, 220, 620, 600, city_view(c, rnd, ["#8A97BC", "#A3AECB"], "#7F86A5", "#F6D27A"), "#3B2A4D")
    # chalkboard with cup drawings
    part(c, rect_d(900, 180, 520, 360, 10), "#3B3A3F", (10, 10))
    for k, y in enumerate((250, 330, 410, 490)):
        c.add(outline("M 960,%d h 200" % y, 4, "#F2EEE4", 0.8))
        c.add(outline("M 1300,%d h 60" % y, 4, "#F4B942", 0.9))
    c.add(outline("M 1200,230 q 40,60 80,0", 4, "#F2EEE4", 0.8))
    # shelves with cups and jars
    for y in (620, 760):
        part(c, rect_d(1500, y, 600, 22, 6), "#8A5A3C", (0, 6), 4)
        for x in range(1520, 2080, 90):
            colour = rnd.choice([PAPER, ROSE, GOLD, MINT, "#6B83C2"])
            part(c, rect_d(x, y - 70, 60, 70, 10), colour, (6, 4), 4)
    # counter with the coffee machine
    part(c, rect_d(1380, 1000, 820, 420, 10), "#8A5A3C", (18, 10))
    part(c, rect_d(1360, 970, 860, 40, 10), "#5E3B28", (6, 6))
    part(c, rect_d(1600, 760, 300, 210, 16), "#B9BCC6", (12, 10))
    part(c, rect_d(1640, 800, 220, 70, 10), "#3B3A3F", (4, 4), 4)
    for x in (1680, 1800):
        part(c, rect_d(x, 870, 26, 50, 4), INK, (2, 2), 3)
    part(c, rect_d(1440, 900, 90, 70, 12), PAPER, (6, 4), 4)
    # pendant lamps
    for x in (380, 980, 1500, 1980):
        c.add(outline("M %d,0 V 300" % x, 4))
        c.add('<circle cx="%d" cy="360" r="110" fill="#FFE7A3" fill-opacity="0.22"/>' % x)
        part(c, "M %d,300 L %d,300 L %d,370 L %d,370 Z" % (x - 30, x + 30, x + 70, x - 70), GOLD, (8, 6), 4)
    # tables and chairs
    for x in (300, 900):
        part(c, ellipse_d(x, 1160, 190, 40), PAPER, (10, 8))
        part(c, rect_d(x - 14, 1190, 28, 230), INK, (0, 0), 3)
        part(c, rect_d(x - 90, 1410, 180, 20, 10), INK, (0, 0), 3)
        part(c, rect_d(x + 40, 1100, 50, 50, 10), ROSE, (4, 4), 4)
        for dx in (-260, 200):
            part(c, rect_d(x + dx, 1000, 60, 220, 20), ROSE, (8, 0))
            part(c, rect_d(x + dx - 10, 1210, 120, 30, 12), "#C23E65", (4, 4))
            part(c, rect_d(x + dx + 10, 1240, 14, 180), INK, (0, 0), 3)
            part(c, rect_d(x + dx + 86, 1240, 14, 180), INK, (0, 0), 3)


def rooftop(c):
    rnd = random.Random(14)
    sky(c, ["#1E1633", "#241A3D", "#2B2048", "#352654", "#47305F", "#5E3B69"])
    stars(c, rnd, 220, 1000)
    part(c, ellipse_d(1760, 300, 110, 110), "#FFF3C9", (18, 10), 0, "#F3DFA6")
    c.add('<circle cx="1760" cy="300" r="180" fill="#FFF3C9" fill-opacity="0.12"/>')
    # skyline
    x = -50
    while x < BG_W:
        w = rnd.uniform(120, 260)
        top = rnd.uniform(620, 1000)
        flat(c, rect_d(x, top, w, 1200 - top), "#2E2545")
        for wy in range(int(top + 30), 1180, 52):
            for wx in range(int(x + 16), int(x + w - 24), 40):
                if rnd.random() < 0.3:
                    flat(c, rect_d(wx, wy, 18, 26), "#F6D27A", 0.9)
        x += w + 10
    # the roof
    flat(c, rect_d(0, 1180, BG_W, BG_H - 1180), "#4A3E5C")
    for y in range(1220, BG_H, 70):
        c.add(outline("M 0,%d H %d" % (y, BG_W), 3, "#3E3350", 1))
    part(c, rect_d(0, 1160, BG_W, 50, 6), "#6B5A7C", (0, 8))
    # chimney, bench, plants
    part(c, rect_d(260, 800, 170, 400, 6), "#9C5A4C", (14, 0))
    part(c, rect_d(240, 780, 210, 40, 6), "#7C463B", (6, 6))
    part(c, rect_d(1200, 1300, 520, 40, 12), "#8A5A3C", (8, 6))
    part(c, rect_d(1200, 1200, 520, 40, 12), "#8A5A3C", (8, 6))
    for x in (1230, 1660):
        part(c, rect_d(x, 1340, 30, 160), INK, (0, 0), 3)
    for x in (700, 1900):
        part(c, "M %d,1380 L %d,1380 L %d,1500 L %d,1500 Z" % (x - 70, x + 70, x + 55, x - 55), "#C96B4A", (8, 6))
        for a in (-60, -25, 10, 45):
            part(c, "M %d,1380 Q %d,1260 %d,1220 Q %d,1290 %d,1380 Z" % (x, x + a * 2, x + a * 3, x + a, x), "#4E9A6A",
                 (4, 4), 3)
    # fairy lights strung across
    warm = ["#FFE08A", "#FFB8C8", "#BDF0D8", "#FFFFFF"]
    garland(c, -40, 700, 760, 640, 160, warm, rnd)
    garland(c, 760, 640, 1500, 720, 180, warm, rnd)
    garland(c, 1500, 720, 2240, 620, 160, warm, rnd)
    for x, top in ((760, 640), (1500, 720)):
        part(c, rect_d(x - 8, top, 16, 1170 - top), "#6B5A7C", (4, 0), 4)


# ------------------------------------------------------------------ novel 2

def coast(c):
    rnd = random.Random(21)
    sky(c, ["#8FA8BF", "#A2B8CB", "#B7C7D4", "#CBD4DA", "#DCDDDB"])
    for x, y, r in ((300, 300, 120), (420, 280, 150), (560, 310, 110), (1500, 220, 140), (1660, 200, 170),
                    (1820, 230, 120)):
        flat(c, ellipse_d(x, y, r * 1.4, r * 0.6), "#EEF1F2", 0.9)
    flat(c, rect_d(0, 980, BG_W, BG_H - 980), "#4E7896")
    for y in range(1010, BG_H, 56):
        for x in range(-100 + (y // 56 % 2) * 80, BG_W, 220):
            c.add(outline("M %d,%d q 30,-16 60,0 q 30,16 60,0" % (x, y), 4, "#D9ECF5", 0.6))
    # cliffs on the right with the lighthouse
    cliff = "M 1180,1792 L 1250,1180 L 1420,1040 L 1700,980 L 1980,1020 L 2200,960 L 2200,1792 Z"
    part(c, cliff, "#7C6A5C", (30, 10))
    flat(c, "M 1250,1180 L 1420,1040 L 1700,980 L 1980,1020 L 2200,960 L 2200,1040 L 1980,1090 L 1700,1050 "
            "L 1420,1110 L 1262,1230 Z", "#6F8F5B")
    tower = "M 1640,980 L 1700,360 L 1860,360 L 1920,980 Z"
    part(c, tower, PAPER, (26, 0))
    name = c.clip('<path d="%s"/>' % tower)
    c.add('<g clip-path="url(#%s)">' % name)
    for y in (440, 640, 840):
        flat(c, rect_d(1600, y, 400, 90), "#C8443C")
    c.add("</g>")
    c.add(outline(tower, 5))
    part(c, rect_d(1670, 300, 220, 64, 6), PLUM, (6, 6))
    part(c, rect_d(1710, 200, 140, 100, 10), "#FFE7A3", (8, 6))
    c.add('<path d="M 1780,250 L 2200,160 L 2200,340 Z" fill="#FFE7A3" fill-opacity="0.35"/>')
    c.add('<path d="M 1780,250 L 1100,130 L 1100,330 Z" fill="#FFE7A3" fill-opacity="0.25"/>')
    part(c, "M 1700,200 L 1780,130 L 1860,200 Z", "#C8443C", (8, 6))
    part(c, rect_d(1750, 820, 60, 160, 26), "#5E3B28", (8, 4))
    # rocks and the pier on the left
    for x, w, h in ((120, 260, 120), (380, 200, 90), (900, 300, 110)):
        part(c, "M %d,%d Q %d,%d %d,%d Q %d,%d %d,%d Z" % (x, 1420, x + w * 0.3, 1420 - h, x + w * 0.6, 1420 - h * 0.8,
                                                         x + w, 1390, x + w, 1420), "#6C6460", (14, 8))
    part(c, rect_d(0, 1500, 900, 40, 6), "#8A5A3C", (6, 8))
    for x in range(40, 900, 140):
        part(c, rect_d(x, 1540, 26, 260), "#6B4A35", (6, 0), 4)
    # gulls
    for x, y in ((600, 420), (700, 470), (1200, 360)):
        c.add(outline("M %d,%d q 20,-20 40,0 q 20,-20 40,0" % (x, y), 5))


def keeper_room(c):
    rnd = random.Random(22)
    flat(c, rect_d(0, 0, BG_W, FLOOR), "#A9794F")
    for x in range(0, BG_W, 110):
        flat(c, rect_d(x, 0, 6, FLOOR), "#8E6240")
    floor_planks(c, "#6B4A35")
    # round window with the sea
    cx, cy, r = 1100, 560, 300
    name = c.clip('<circle cx="%d" cy="%d" r="%d"/>' % (cx, cy, r))
    c.add('<g clip-path="url(#%s)">' % name)
    flat(c, rect_d(cx - r, cy - r, 2 * r, r), "#B7C7D4")
    flat(c, rect_d(cx - r, cy, 2 * r, r), "#4E7896")
    for y in range(cy + 30, cy + r, 40):
        c.add(outline("M %d,%d q 30,-14 60,0 q 30,14 60,0 q 30,-14 60,0" % (cx - 150, y), 4, "#D9ECF5", 0.6))
    c.add("</g>")
    c.add('<circle cx="%d" cy="%d" r="%d" fill="none" stroke="#5E3B28" stroke-width="44"/>' % (cx, cy, r + 10))
    c.add(outline(ellipse_d(cx, cy, r + 32, r + 32), 5))
    part(c, rect_d(cx - 10, cy - r, 20, 2 * r), "#5E3B28", (4, 0), 4)
    part(c, rect_d(cx - r, cy - 10, 2 * r, 20), "#5E3B28", (0, 4), 4)
    # map with pencil marks on the left
    part(c, rect_d(160, 280, 560, 420, 6), "#EFE2C2", (12, 10))
    c.add(outline("M 200,620 C 300,500 380,560 460,420 C 520,330 620,360 680,320", 5, "#4E7896", 0.9))
    c.add(outline("M 220,360 C 320,420 400,380 520,470 C 580,520 640,500 690,560", 4, "#4E7896", 0.6))
    for x, y in ((300, 520), (450, 430), (600, 560)):
        c.add(outline("M %d,%d l 20,20 m 0,-20 l -20,20" % (x, y), 5, "#C8443C", 1))
    # stove on the right
    part(c, rect_d(1640, 900, 380, 520, 16), "#3B3A3F", (16, 8))
    part(c, rect_d(1700, 1080, 260, 180, 12), "#2B2233", (8, 8))
    c.add('<rect x="1720" y="1100" width="220" height="140" rx="10" fill="#F4B942" fill-opacity="0.65"/>')
    part(c, rect_d(1790, 200, 80, 700), "#3B3A3F", (8, 0))
    part(c, rect_d(1820, 860, 120, 40, 10), "#C96B4A", (4, 4))
    # table with a lamp and a clock on the wall
    part(c, rect_d(300, 1120, 760, 40, 10), "#5E3B28", (8, 6))
    for x in (340, 1000):
        part(c, rect_d(x, 1160, 26, 270), "#5E3B28", (6, 0), 4)
    part(c, rect_d(820, 1010, 80, 110, 12), "#C8443C", (6, 6))
    c.add('<circle cx="860" cy="980" r="110" fill="#FFE7A3" fill-opacity="0.3"/>')
    part(c, rect_d(800, 930, 120, 90, 30), "#FFE7A3", (6, 6))
    part(c, rect_d(480, 1060, 110, 60, 16), PAPER, (4, 4), 4)
    part(c, ellipse_d(1480, 300, 90, 90), "#EFE2C2", (10, 8))
    c.add(outline("M 1480,300 L 1480,240 M 1480,300 L 1520,320", 6))
    # shelf with letters tied in string
    part(c, rect_d(1280, 760, 300, 20, 6), "#5E3B28", (0, 6), 4)
    for x in (1300, 1380, 1460):
        part(c, rect_d(x, 690, 70, 70, 4), PAPER, (4, 4), 3)
        c.add(outline("M %d,690 V 760" % (x + 35), 3, "#C8443C", 1))


# ------------------------------------------------------------------ novel 3

def winter_square(c):
    rnd = random.Random(31)
    sky(c, ["#3C4C7A", "#4A5B8A", "#5A6B98", "#6D7CA6", "#8592B6"])
    stars(c, rnd, 80, 600)
    palette = ["#C98B76", "#9FB4A5", "#D9B27A", "#8FA3BF", "#C8A0B4"]
    x, i = -40, 0
    while x < BG_W:
        w = rnd.uniform(320, 440)
        top = rnd.uniform(520, 700)
        building(c, x, w, top, palette[i % len(palette)], rnd, "#F6D27A", roof=110)
        flat(c, poly_d([(x - 14, top), (x + w / 2, top - 110), (x + w + 14, top), (x + w + 14, top + 16),
                        (x + w / 2, top - 90), (x - 14, top + 16)]), "#F4F7FB")
        x += w + 8
        i += 1
    flat(c, rect_d(0, FLOOR - 20, BG_W, BG_H - FLOOR + 20), "#EEF2F8")
    for x in range(0, BG_W, 260):
        c.add('<ellipse cx="%d" cy="%d" rx="180" ry="24" fill="#D9E2EF"/>' % (x + rnd.uniform(0, 80), FLOOR + 120))
    fir(c, 1100, FLOOR + 40, 900, "#2F6B4F", ["#FFE08A", "#E0527A", "#8FD3F4", "#FFFFFF"], rnd, snow=True)
    # the red post box that takes letters "anywhere"
    part(c, rect_d(440, 1120, 200, 320, 30), "#C8443C", (12, 8))
    part(c, rect_d(470, 1180, 140, 22, 8), INK, (0, 0), 3)
    part(c, ellipse_d(540, 1300, 40, 40), GOLD, (6, 6), 4)
    flat(c, rect_d(440, 1110, 200, 30, 15), "#F4F7FB")
    for x in (240, 1740, 2060):
        lamp_post(c, x, FLOOR + 80, 540)
    for x in (1560, 1900):
        part(c, ellipse_d(x, FLOOR + 40, 90, 60), "#F4F7FB", (10, 8), 4)
        part(c, ellipse_d(x, FLOOR - 60, 64, 54), "#F4F7FB", (8, 6), 4)
        part(c, ellipse_d(x, FLOOR - 150, 44, 40), "#F4F7FB", (6, 6), 4)
        part(c, "M %d,%d L %d,%d L %d,%d Z" % (x + 10, FLOOR - 155, x + 60, FLOOR - 145, x + 10, FLOOR - 140),
             "#F08A3C", (2, 2), 3)
    snow(c, rnd)


def home_evening(c):
    rnd = random.Random(32)
    flat(c, rect_d(0, 0, BG_W, FLOOR), "#E8D3C4")
    for y in range(0, FLOOR, 140):
        for x in range(0 + (y // 140 % 2) * 70, BG_W, 140):
            c.add('<circle cx="%d" cy="%d" r="10" fill="#DDC3B1"/>' % (x, y + 70))
    flat(c, rect_d(0, FLOOR - 40, BG_W, 40), "#C9AB94")
    floor_planks(c, "#A9794F")
    flat(c, ellipse_d(1100, 1620, 700, 120), "#C8443C", 0.85)
    window_frame(c, 820, 240, 640, 720, city_view(c, rnd, ["#3C4C7A", "#5A6B98"], "#2E3A5E", "#F6D27A", True))
    for _ in range(50):
        c.add('<circle cx="%d" cy="%d" r="5" fill="#FFFFFF" fill-opacity="0.9"/>' % (rnd.uniform(820, 1460), rnd.uniform(240, 960)))
    garland(c, 780, 200, 1500, 200, 90, ["#FFE08A", "#E0527A", "#8FD3F4", "#FFFFFF"], rnd, 12)
    # sofa on the left
    part(c, rect_d(120, 1000, 620, 260, 40), "#5B7DB1", (16, 10))
    part(c, rect_d(80, 1160, 700, 220, 40), "#4E6EA0", (16, 10))
    part(c, rect_d(80, 1080, 90, 300, 30), "#5B7DB1", (10, 8))
    part(c, rect_d(690, 1080, 90, 300, 30), "#5B7DB1", (10, 8))
    part(c, rect_d(200, 1060, 160, 140, 40), GOLD, (8, 8))
    # little table with tangerines
    part(c, ellipse_d(1100, 1300, 260, 50), "#8A5A3C", (10, 8))
    part(c, rect_d(1086, 1340, 28, 110), "#5E3B28", (4, 0), 3)
    for x in (1020, 1080, 1140, 1060, 1120):
        y = 1250 if x in (1060, 1120) else 1272
        part(c, ellipse_d(x, y, 30, 26), "#F08A3C", (6, 6), 4)
    # small fir on the right with presents
    fir(c, 1820, FLOOR + 10, 700, "#2F6B4F", ["#FFE08A", "#E0527A", "#8FD3F4", "#FFFFFF"], rnd)
    for x, w, colour in ((1600, 160, ROSE), (1780, 120, MINT), (1930, 180, GOLD)):
        part(c, rect_d(x, FLOOR - w * 0.8 + 40, w, w * 0.8, 8), colour, (8, 6))
        part(c, rect_d(x + w / 2 - 10, FLOOR - w * 0.8 + 40, 20, w * 0.8), PAPER, (0, 0), 3)
    # lamp
    c.add('<circle cx="560" cy="640" r="140" fill="#FFE7A3" fill-opacity="0.25"/>')
    part(c, "M 480,660 L 640,660 L 600,560 L 520,560 Z", "#F4B942", (8, 6))
    part(c, rect_d(552, 660, 16, 340), INK, (0, 0), 3)


BACKGROUNDS = [
    ("n1", "street", street),
    ("n1", "apartment", apartment),
    ("n1", "cafe", cafe),
    ("n1", "rooftop", rooftop),
    ("n2", "coast", coast),
    ("n2", "keeper_room", keeper_room),
    ("n3", "winter_square", winter_square),
    ("n3", "home_evening", home_evening),
]
