"""The heroine's hairstyles, clothes and accessories, and the other persons' figures."""

from figures import *

# ------------------------------------------------------------------ hair (index = hair number)

HAIR = ["#7A4A2E", "#2E2A36", "#B5502F", "#E3B866"]


@on_head
def hair_long(c, colour):
    left = "M 216,196 C 194,260 190,360 194,524 C 208,536 228,534 242,524 C 234,420 232,322 238,252 Z"
    part(c, left, colour, (10, 8))
    part(c, mirror_d(left), colour, (10, 8))
    part(c, "M 212,250 C 200,150 240,104 300,102 C 362,104 402,150 388,250 C 380,212 368,184 354,168 "
            "C 330,184 290,188 250,176 C 236,196 224,222 212,250 Z", colour, (14, 10))
    c.add(outline("M 300,108 C 296,130 290,150 280,172", 3.5, INK, 0.5))


@on_head
def hair_bob(c, colour):
    left = "M 216,188 C 198,240 196,292 204,320 C 222,330 240,326 250,314 C 234,282 230,240 234,200 Z"
    part(c, left, colour, (8, 8))
    part(c, mirror_d(left), colour, (8, 8))
    part(c, "M 210,242 C 198,150 240,100 300,100 C 360,100 402,150 390,242 C 384,212 378,192 370,180 "
            "L 230,180 C 222,192 216,212 210,242 Z", colour, (14, 10))
    for x in (252, 284, 316, 348):
        c.add(outline("M %d,150 L %d,178" % (x, x - 2), 3, INK, 0.45))


@on_head
def hair_ponytail(c, colour):
    part(c, "M 356,150 C 420,146 452,240 438,362 C 432,424 412,464 392,474 C 402,420 402,340 384,262 "
            "C 378,222 370,192 354,172 Z", colour, (10, 10))
    part(c, "M 218,222 C 212,150 250,110 300,110 C 350,110 388,150 382,222 C 372,182 350,152 300,148 "
            "C 250,152 228,182 218,222 Z", colour, (12, 8))
    part(c, ellipse_d(366, 160, 13, 13), ROSE, (3, 3), 4)
    c.add(outline("M 300,114 C 310,124 330,136 352,150", 3.5, INK, 0.45))


@on_head
def hair_bun(c, colour):
    part(c, ellipse_d(300, 96, 48, 42), colour, (10, 8))
    c.add(outline("M 270,92 C 286,76 316,76 330,96", 3.5, INK, 0.45))
    left = "M 220,210 C 204,236 206,270 214,296 C 226,300 234,292 232,280 C 224,262 226,238 234,218 Z"
    part(c, left, colour, (6, 6))
    part(c, mirror_d(left), colour, (6, 6))
    part(c, "M 212,236 C 204,160 240,118 300,116 C 360,118 396,160 388,236 C 378,204 366,186 350,178 "
            "C 336,190 316,188 300,176 C 284,188 264,190 250,178 C 234,186 222,204 212,236 Z", colour, (14, 10))


HAIRSTYLES = [("long", hair_long), ("bob", hair_bob), ("ponytail", hair_ponytail), ("bun", hair_bun)]


# ------------------------------------------------------------------ accessories (id = accessory number)

@on_head
def glasses(c):
    for x in (268, 332):
        c.add('<circle cx="%d" cy="225" r="25" fill="#DDF1FA" fill-opacity="0.25" stroke="%s" stroke-width="6"/>'
              % (x, PLUM))
        c.add(outline("M %d,212 L %d,206" % (x - 12, x - 4), 4, "#FFFFFF", 0.8))
    c.add(outline("M 293,222 Q 300,214 307,222", 6, PLUM, 1))
    c.add(outline("M 243,220 L 222,214", 6, PLUM, 1))
    c.add(outline("M 357,220 L 378,214", 6, PLUM, 1))


@on_head
def hairpin(c):
    cx, cy = 238, 150
    for i in range(5):
        import math
        a = math.radians(90 + i * 72)
        part(c, ellipse_d(cx + 17 * math.cos(a), cy - 17 * math.sin(a), 13, 13), "#F7A6C0", (3, 3), 3.5)
    part(c, ellipse_d(cx, cy, 9, 9), GOLD, (2, 2), 3.5)
    part(c, "M 250,164 L 282,176 L 280,182 L 248,170 Z", GOLD, (2, 2), 3)


def pendant(c):
    c.add(outline("M 270,394 Q 300,452 330,394", 3, GOLD, 1))
    part(c, "M 300,428 C 312,446 318,458 318,468 C 318,480 310,488 300,488 C 290,488 282,480 282,468 "
            "C 282,458 288,446 300,428 Z", "#8FD3F4", (5, 5), 4)
    c.add(outline("M 292,462 Q 292,474 300,478", 3, "#FFFFFF", 0.9))


ACCESSORIES = [("glasses", glasses, 0), ("hairpin", hairpin, 0), ("pendant", pendant, 25)]


# ------------------------------------------------------------------ heroine clothes (id = clothes number)

def scarf(c, colour, stripe):
    part(c, "M 258,372 Q 300,414 342,372 L 350,404 Q 300,452 250,404 Z", colour, (6, 6))
    part(c, "M 318,410 L 346,404 L 350,540 L 322,544 Z", colour, (6, 6))
    for y in (440, 480, 520):
        c.add('<path d="M 320,%d L 348,%d L 348,%d L 321,%d Z" fill="%s"/>' % (y, y - 4, y + 10, y + 14, stripe))


def buttons(c, xs, ys, colour="#F4E3B2"):
    for x in xs:
        for y in ys:
            part(c, ellipse_d(x, y, 7, 7), colour, (2, 2), 3)


def clothes_casual(c):
    shoes(c, "woman", "#F2F0EA")
    c.add(outline("M 238,1270 L 286,1270", 4, "#C94F6D", 1))
    c.add(outline("M 314,1270 L 362,1270", 4, "#C94F6D", 1))
    trousers(c, "woman", "#4A6FA5", 1244)
    top(c, "woman", MINT, 470, 742)
    c.add(outline("M 262,560 Q 300,590 338,560", 3.5, "#FFFFFF", 0.7))


def clothes_sweater_dress(c):
    shoes(c, "woman", "#7A4A2E", 1100)
    skirt(c, "#D9A441", 960, 24, 600)
    top(c, "woman", "#D9A441", 744, 700, "high")
    for y in range(430, 700, 34):
        c.add(outline("M 250,%d L 350,%d" % (y, y), 2.5, INK, 0.25))


def clothes_summer_dress(c):
    shoes(c, "woman", "#C98B5A")
    skirt(c, "#F7C6D0", 1010, 64, 600, "#FFFFFF")
    top(c, "woman", "#F7C6D0", 446, 640, "v")
    part(c, "M 232,610 Q 300,630 368,610 L 370,636 Q 300,656 230,636 Z", ROSE, (4, 4), 4)


def clothes_evening(c):
    shoes(c, "woman", GOLD)
    skirt(c, "#9C2F5C", 1268, 56, 600)
    c.add(outline("M 300,700 C 296,900 280,1100 270,1260", 3, "#FFFFFF", 0.35))
    top(c, "woman", "#9C2F5C", 0, 640, "v")
    for x, y in ((280, 470), (322, 520), (300, 600), (268, 560)):
        c.add('<circle cx="%d" cy="%d" r="4" fill="%s"/>' % (x, y, GOLD))


def clothes_raincoat(c):
    shoes(c, "woman", ROSE, 1120)
    trousers(c, "woman", "#4A6FA5", 1120)
    skirt(c, "#F2C230", 920, 30, 600)
    top(c, "woman", "#F2C230", 748, 760, "high")
    part(c, "M 252,374 Q 300,396 348,374 L 360,410 Q 300,430 240,410 Z", "#F2C230", (4, 4))
    buttons(c, [300], [460, 540, 620, 700, 780], PLUM)
    c.add(outline("M 300,420 L 300,900", 4))


def clothes_winter_coat(c):
    shoes(c, "woman", "#4A3426", 1080)
    trousers(c, "woman", "#3B3F5C", 1080)
    skirt(c, "#C8443C", 990, 30, 600)
    top(c, "woman", "#C8443C", 748, 772, "high")
    c.add(outline("M 300,420 L 300,960", 4))
    buttons(c, [284, 316], [520, 620, 720, 820])
    scarf(c, "#F2EEE4", "#C8443C")


CLOTHES = [  # (name, draw, price, blocked)
    ("casual", clothes_casual, 0, False),
    ("sweater_dress", clothes_sweater_dress, 0, False),
    ("summer_dress", clothes_summer_dress, 40, False),
    ("evening_dress", clothes_evening, 60, False),
    ("raincoat", clothes_raincoat, 0, True),
    ("winter_coat", clothes_winter_coat, 0, True),
]
HAIR_PRICES = [0, 0, 0, 30]


# ------------------------------------------------------------------ other persons

def vera_figure(c):
    skin = "#EBC0A0"
    figure_base(c, "woman", skin, "#3B2A4D")
    shoes(c, "woman", "#3B2A4D", 1150)
    skirt(c, "#3B2A4D", 900, 14, 600)
    top(c, "woman", "#F4B942", 0, 660, "round")
    # the open denim jacket
    s = SHAPES["woman"]
    for arm in (s["arm"], mirror_d(s["arm"])):
        clipped(c, "M 0,0 H 600 V 700 H 0 Z", lambda arm=arm: part(c, arm, "#5B7DB1"))
        c.add(outline(cuff_d("woman", arm, 700), 5))
    jacket = "M 214,402 C 240,390 262,386 272,388 L 284,660 L 228,668 C 222,600 206,470 214,402 Z"
    part(c, jacket, "#5B7DB1")
    part(c, mirror_d(jacket), "#5B7DB1")
    hair_vera(c)


@on_head
def hair_vera(c):
    colour = "#C2456A"
    part(c, "M 214,236 C 200,140 244,100 304,100 C 364,102 404,150 388,238 C 380,200 370,180 356,172 "
            "C 330,168 300,156 276,140 C 264,160 244,172 230,176 C 222,196 216,214 214,236 Z", colour, (14, 10))
    part(c, "M 214,210 C 206,240 208,262 216,280 C 224,270 226,246 226,226 Z", colour, (4, 4))
    part(c, mirror_d("M 214,210 C 206,240 208,262 216,280 C 224,270 226,246 226,226 Z"), colour, (4, 4))


def mark_figure(c):
    skin = "#E5B58F"
    figure_base(c, "man", skin, "#2B2233")
    trousers(c, "man", "#2F3A4A", 1244)
    top(c, "man", "#F1EEE6", 600, 772, "v")
    for arm in (SHAPES["man"]["arm"], mirror_d(SHAPES["man"]["arm"])):
        c.add(outline(cuff_d("man", arm, 586), 8, "#D8D2C4", 1))
    # the barista's apron
    part(c, "M 232,470 L 368,470 L 378,1010 Q 300,1024 222,1010 Z", PLUM, (10, 8))
    c.add(outline("M 232,470 L 262,390", 5))
    c.add(outline("M 368,470 L 338,390", 5))
    part(c, "M 262,700 L 338,700 L 338,770 L 262,770 Z", "#4E3A63", (4, 4), 4)
    part(c, ellipse_d(300, 560, 20, 14), GOLD, (3, 3), 3.5)
    hair_mark(c)


@on_head
def hair_mark(c):
    colour = "#4A3426"
    part(c, "M 218,214 C 206,130 246,96 304,96 C 360,96 398,132 384,214 C 378,180 366,160 350,150 "
            "C 340,162 320,164 306,150 C 292,164 268,166 254,152 C 236,162 224,184 218,214 Z", colour, (14, 10))
    part(c, "M 286,98 C 300,80 322,78 336,92 C 320,94 306,98 296,108 Z", colour, (4, 4))


def ignat_figure(c):
    skin = "#E0AE8E"
    figure_base(c, "man", skin, "#2B2233")
    shoes(c, "man", "#2B2233", 1130)
    trousers(c, "man", "#6B5040", 1130)
    top(c, "man", "#2F4A6B", 752, 772, "high")
    for y in range(430, 770, 40):
        c.add(outline("M 214,%d Q 300,%d 386,%d" % (y, y + 10, y), 3, "#FFFFFF", 0.18))
    ignat_beard(c)
    ignat_cap(c)


@on_head
def ignat_cap(c):
    part(c, "M 218,150 C 214,96 252,80 300,80 C 348,80 386,96 382,150 C 350,140 250,140 218,150 Z",
         "#A23B3B", (10, 6))
    part(c, "M 212,146 Q 300,126 388,146 L 390,170 Q 300,150 210,170 Z", "#8A3030", (6, 4))
    part(c, "M 218,170 C 210,190 212,214 220,230 C 228,216 232,196 232,176 Z", "#CFCBC6", (4, 4))
    part(c, mirror_d("M 218,170 C 210,190 212,214 220,230 C 228,216 232,196 232,176 Z"), "#CFCBC6", (4, 4))


@on_head
def ignat_beard(c):
    beard = ("M 228,238 C 226,300 250,350 300,356 C 350,350 374,300 372,238 C 360,268 346,280 330,282 "
             "C 318,296 282,296 270,282 C 254,280 240,268 228,238 Z")
    part(c, beard, "#CFCBC6", (10, 8))
    part(c, "M 268,254 C 282,244 296,246 300,250 C 304,246 318,244 332,254 C 322,262 306,260 300,257 "
            "C 294,260 278,262 268,254 Z", "#CFCBC6", (4, 4), 4)


PERSONS = {
    # name: (shape, skin, eyes, brows, figure, drawn again over a face overlay)
    "vera": ("woman", "#EBC0A0", "#6B4A2B", "#8A2F4C", vera_figure, None),
    "mark": ("man", "#E5B58F", "#4E6A7A", "#3A2A22", mark_figure, None),
    "ignat": ("man", "#E0AE8E", "#4E6A7A", "#9E9A95", ignat_figure, ignat_beard),
}
