"""Story items (320 x 320, on a transparent ground) and the catalogue's posters."""


import random

import scenes
from scenes import star_points
from looks import *

ITEM_SIZE = 320


def halo(c, colour=GOLD):
    c.add('<circle cx="160" cy="160" r="140" fill="%s" fill-opacity="0.18"/>' % colour)


def charm(c):
    halo(c, "#8FD3F4")
    c.add(outline("M 96,40 Q 160,150 224,40", 6, GOLD, 1))
    part(c, "M 160,110 C 196,160 214,196 214,224 C 214,258 190,282 160,282 C 130,282 106,258 106,224 "
            "C 106,196 124,160 160,110 Z", "#8FD3F4", (14, 12), 6)
    c.add(outline("M 134,220 Q 134,252 158,262", 7, "#FFFFFF", 0.9))
    part(c, ellipse_d(160, 104, 12, 12), GOLD, (3, 3), 4)


def umbrella(c):
    halo(c)
    canopy = "M 40,170 C 50,90 110,50 160,50 C 210,50 270,90 280,170 Q 253,150 227,170 Q 193,148 160,170 " \
             "Q 127,148 93,170 Q 67,150 40,170 Z"
    part(c, canopy, ROSE, (16, 10), 6)
    for x in (93, 160, 227):
        c.add(outline("M 160,54 Q %d,100 %d,166" % ((x + 160) / 2, x), 4, INK, 0.5))
    part(c, rect_d(154, 166, 12, 110), PLUM, (3, 0), 4)
    c.add(outline("M 160,270 Q 160,296 138,296 Q 120,296 120,278", 12, PLUM, 1))
    part(c, ellipse_d(160, 46, 8, 8), GOLD, (2, 2), 4)


def envelope(c, colour=PAPER, seal=ROSE, mark=None):
    halo(c)
    part(c, rect_d(40, 90, 240, 160, 14), colour, (12, 10), 6)
    c.add(outline("M 46,98 L 160,184 L 274,98", 6))
    c.add(outline("M 46,244 L 130,170 M 274,244 L 190,170", 4, INK, 0.5))
    part(c, ellipse_d(160, 184, 24, 24), seal, (5, 5), 5)
    if mark == "heart":
        flat(c, "M 160,196 C 146,186 146,172 156,172 C 160,172 160,176 160,178 C 160,176 160,172 164,172 "
                "C 174,172 174,186 160,196 Z", PAPER)
    if mark == "snow":
        for a in range(0, 180, 60):
            c.add('<path d="M 160,184 m -14,0 l 28,0" stroke="%s" stroke-width="4" stroke-linecap="round" '
                  'transform="rotate(%d 160 184)"/>' % (PAPER, a))


def letter(c):
    envelope(c, "#F4E9D0", ROSE, "heart")


def snowletter(c):
    envelope(c, "#E3EEF9", "#5B7DB1", "snow")


def oldkey(c):
    halo(c)
    part(c, ellipse_d(100, 160, 58, 58), "#C9A24A", (12, 10), 6)
    part(c, ellipse_d(100, 160, 26, 26), "#FFFDF8", (0, 0), 5, "#FFFDF8")
    part(c, rect_d(150, 148, 140, 24, 8), "#C9A24A", (4, 6), 6)
    part(c, rect_d(240, 172, 18, 40, 4), "#C9A24A", (4, 4), 5)
    part(c, rect_d(268, 172, 18, 30, 4), "#C9A24A", (4, 4), 5)


ITEMS = [
    ("n1", "charm", charm),
    ("n1", "umbrella", umbrella),
    ("n1", "letter", letter),
    ("n2", "oldkey", oldkey),
    ("n3", "snowletter", snowletter),
]


# ------------------------------------------------------------------ posters

def framed(c, w, h, background, x, y, scale):
    """The part of a background from (x, y) on, in background pixels, at that scale."""
    name = c.clip('<rect x="0" y="0" width="%d" height="%d"/>' % (w, h))
    c.add('<g clip-path="url(#%s)"><g transform="scale(%.4f) translate(%d,%d)">' % (name, scale, -x, -y))
    background(c)
    c.add("</g></g>")


def figure_at(c, draw, x, y, scale):
    c.add('<g transform="translate(%d,%d) scale(%.4f)">' % (x, y, scale))
    draw(c)
    c.add("</g>")


def veil_bottom(c, w, h, colour=PLUM):
    for i in range(8):
        c.add('<rect x="0" y="%d" width="%d" height="%d" fill="%s" fill-opacity="%.2f"/>'
              % (h - (8 - i) * h * 0.04, w, h * 0.04 + 1, colour, 0.06 * (i + 1)))


def heart(c, x, y, s, colour=ROSE):
    d = ("M %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g Z"
         % (x, y + s * 0.9, x - s * 1.2, y + s * 0.1, x - s * 0.9, y - s * 0.8, x - s * 0.45, y - s * 0.8,
            x - s * 0.15, y - s * 0.8, x, y - s * 0.55, x, y - s * 0.4,
            x, y - s * 0.55, x + s * 0.15, y - s * 0.8, x + s * 0.45, y - s * 0.8,
            x + s * 0.9, y - s * 0.8, x + s * 1.2, y + s * 0.1, x, y + s * 0.9))
    part(c, d, colour, (int(s * 0.15), int(s * 0.12)), 4)


def person_figure(name):
    """A person's whole figure with the calm face, as the story shows them before any emotion."""
    shape, skin, eye, brow, draw, extra = PERSONS[name]

    def whole(c):
        draw(c)
        features(c, shape, None, eye, brow)
        if extra:
            extra(c)
    return whole


def posters(dressed_heroine):
    """(name, (width, height), draw) for every catalogue picture."""
    def heroine(body, hair, clothes, accessory=None, emotion=None):
        return lambda c: dressed_heroine(c, body, hair, clothes, accessory, emotion)

    mark, vera, ignat = person_figure("mark"), person_figure("vera"), person_figure("ignat")
    tall = (720, 1033)
    konkurs_size = (680, 860)
    wide = (788, 400)
    k = tall[1] / scenes.BG_H

    def n1_poster(c):
        framed(c, *tall, scenes.rooftop, 420, 0, k)
        figure_at(c, heroine(0, 0, 3, 2, "happy"), 40, 160, 0.74)
        figure_at(c, mark, 300, 130, 0.76)
        heart(c, 360, 150, 46)
        veil_bottom(c, *tall)

    def n1_wide(c):
        framed(c, *wide, scenes.street, 500, 640, 0.5)
        figure_at(c, heroine(0, 0, 4, None, "surprised"), 180, 30, 0.36)
        figure_at(c, mark, 420, 20, 0.37)
        veil_bottom(c, *wide)

    def n2_poster(c):
        framed(c, *tall, scenes.coast, 700, 0, k)
        figure_at(c, heroine(1, 2, 1, None, "thinking"), 20, 170, 0.74)
        figure_at(c, ignat, 330, 150, 0.74)
        veil_bottom(c, *tall, "#1E2E44")

    def n2_wide(c):
        framed(c, *wide, scenes.coast, 500, 160, 0.5)
        figure_at(c, heroine(1, 2, 1), 120, 30, 0.36)
        figure_at(c, ignat, 330, 20, 0.37)
        veil_bottom(c, *wide, "#1E2E44")

    def n3_poster(c):
        framed(c, *tall, scenes.winter_square, 500, 0, k)
        figure_at(c, heroine(2, 3, 5, 1, "happy"), 40, 160, 0.74)
        figure_at(c, vera, 310, 170, 0.72)
        veil_bottom(c, *tall, "#2E3A5E")

    def n3_wide(c):
        framed(c, *wide, scenes.winter_square, 500, 640, 0.5)
        figure_at(c, heroine(2, 3, 5, 1, "happy"), 140, 30, 0.36)
        figure_at(c, vera, 380, 30, 0.36)
        veil_bottom(c, *wide, "#2E3A5E")

    def konkurs(c):
        # The contest announcement: prizes on a festive ground, no words (the popup says them).
        w, h = konkurs_size
        c.add('<rect width="%d" height="%d" fill="%s"/>' % (w, h, PLUM))
        c.add('<circle cx="%d" cy="%d" r="260" fill="%s" fill-opacity="0.18"/>' % (w / 2, h / 2 - 40, GOLD))
        crystal = poly_d([(w / 2, 170), (w / 2 + 150, 300), (w / 2, 560), (w / 2 - 150, 300)])
        part(c, crystal, "#8FD3F4", (30, 14), 6)
        c.add(outline("M %d,300 L %d,300 M %d,170 L %d,560" % (w / 2 - 150, w / 2 + 150, w / 2, w / 2), 4, INK, 0.4))
        part(c, rect_d(w / 2 - 230, 520, 170, 150, 10), ROSE, (12, 10), 5)
        part(c, rect_d(w / 2 - 155, 520, 20, 150), GOLD, (0, 0), 3)
        part(c, rect_d(w / 2 + 70, 560, 160, 120, 10), MINT, (12, 10), 5)
        part(c, rect_d(w / 2 + 140, 560, 20, 120), GOLD, (0, 0), 3)
        heart(c, w / 2, 700, 70)
        for x, y, r in ((120, 140, 30), (560, 120, 24), (600, 640, 28), (90, 700, 22)):
            part(c, poly_d(star_points(x, y, r, r * 0.45)), GOLD, (4, 4), 4)
        # Confetti falling in front of everything.
        rnd = random.Random(5)
        for _ in range(70):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h)
            c.add('<rect x="%d" y="%d" width="14" height="8" rx="3" fill="%s" transform="rotate(%d %d %d)"/>'
                  % (x, y, rnd.choice([ROSE, GOLD, MINT, PAPER, "#8FD3F4"]), rnd.uniform(0, 180), x, y))

    return [("konkurs", konkurs_size, konkurs), ("n1_poster", tall, n1_poster), ("n1_wide", wide, n1_wide),
            ("n2_poster", tall, n2_poster), ("n2_wide", wide, n2_wide),
            ("n3_poster", tall, n3_poster), ("n3_wide", wide, n3_wide)]
