"""Figures of Amorelle: the heroine's layers (bodies, faces, hair, clothes, accessories) and the other
persons. Every figure is drawn on the same 600 x 1300 canvas, facing the viewer, feet at the bottom."""

from style import *

# ------------------------------------------------------------------ shapes of the figure

SHAPES = {
    # head centre and radii, neck, torso, left arm, left hand, left leg, left foot (the right side mirrors)
    "woman": dict(
        head=(300, 215, 80, 96),
        neck="M 276,280 L 324,280 L 328,394 L 272,394 Z",
        torso="M 214,402 C 240,388 270,384 300,384 C 330,384 360,388 386,402 C 394,470 382,545 368,622 "
              "C 376,672 394,720 400,772 L 200,772 C 206,720 224,672 232,622 C 218,545 206,470 214,402 Z",
        arm="M 216,404 C 188,412 178,452 176,522 C 172,602 170,682 178,748 L 208,750 C 208,682 214,602 224,524 "
            "C 228,484 234,454 240,432 Z",
        hand=(193, 770, 18, 25),
        leg="M 202,762 C 206,900 232,1050 244,1262 L 284,1262 C 288,1050 296,900 300,782 Z",
        foot=(262, 1276, 32, 16),
    ),
    "man": dict(
        head=(300, 200, 78, 94),
        neck="M 272,262 L 328,262 L 334,388 L 266,388 Z",
        torso="M 196,396 C 230,380 268,376 300,376 C 332,376 370,380 404,396 C 412,480 402,560 392,640 "
              "C 396,690 398,730 398,772 L 202,772 C 202,730 204,690 208,640 C 198,560 188,480 196,396 Z",
        arm="M 198,398 C 168,408 158,452 156,524 C 152,604 150,684 158,752 L 192,754 C 192,684 198,604 208,526 "
            "C 212,486 220,456 226,432 Z",
        hand=(175, 774, 19, 26),
        leg="M 204,762 C 206,900 224,1050 236,1262 L 286,1262 C 290,1050 294,900 300,782 Z",
        foot=(258, 1276, 36, 16),
    ),
}

SKINS = ["#F6D3BD", "#D9A27A", "#8C5A3C"]
EYES = ["#4E7A5A", "#6B4A2B", "#3A2A22"]


def figure_base(c, shape, skin, shoes):
    """The bare figure in a plain slip: legs, feet, arms, torso, neck, head with ears."""
    s = SHAPES[shape]
    part(c, s["leg"], skin)
    part(c, mirror_d(s["leg"]), skin)
    fx, fy, frx, fry = s["foot"]
    part(c, ellipse_d(fx, fy, frx, fry), shoes, (6, 4))
    part(c, ellipse_d(600 - fx, fy, frx, fry), shoes, (6, 4))
    part(c, s["arm"], skin)
    part(c, mirror_d(s["arm"]), skin)
    hx, hy, hrx, hry = s["hand"]
    part(c, ellipse_d(hx, hy, hrx, hry), skin, (6, 4))
    part(c, ellipse_d(600 - hx, hy, hrx, hry), skin, (6, 4))
    part(c, s["neck"], skin, (10, 0))
    part(c, s["torso"], skin)
    head(c, shape, skin)


@on_head
def head(c, shape, skin):
    cx, cy, rx, ry = SHAPES[shape]["head"]
    part(c, ellipse_d(cx - rx + 2, cy + 12, 13, 20), skin, (4, 2))
    part(c, ellipse_d(cx + rx - 2, cy + 12, 13, 20), skin, (4, 2))
    part(c, face_d(shape), skin, (16, 6))


def face_d(shape):
    cx, cy, rx, ry = SHAPES[shape]["head"]
    # A face a little narrower at the chin than an ellipse.
    return ("M %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g C %g,%g %g,%g %g,%g Z"
            % (cx - rx, cy,
               cx - rx, cy - ry * 0.75, cx - rx * 0.55, cy - ry, cx, cy - ry,
               cx + rx * 0.55, cy - ry, cx + rx, cy - ry * 0.75, cx + rx, cy,
               cx + rx, cy + ry * 0.55, cx + rx * 0.45, cy + ry, cx, cy + ry,
               cx - rx * 0.45, cy + ry, cx - rx, cy + ry * 0.55, cx - rx, cy))


def slip(c, shape, colour):
    """What the bare body wears: a plain slip over the torso."""
    s = SHAPES[shape]
    name = c.clip('<path d="%s"/>' % s["torso"])
    y0 = s["torso"].split()[1].split(",")[1]
    c.add('<g clip-path="url(#%s)">' % name)
    part(c, "M 150,%d H 450 V 800 H 150 Z" % (int(float(y0)) + 30), colour, (10, 6), line=0)
    c.add("</g>")
    c.add(outline("M %d,%d C %d,%d %d,%d %d,%d" % (222, int(float(y0)) + 34, 260, int(float(y0)) + 48,
                                                   340, int(float(y0)) + 48, 378, int(float(y0)) + 34), 4))


# ------------------------------------------------------------------ faces

@on_head
def features(c, shape, emotion, eye, brow):
    """Eyes, brows, nose and mouth for one emotion (None: the calm face of the bare figure)."""
    cx, cy, rx, ry = SHAPES[shape]["head"]
    ey = cy + 10
    lx, rxx = cx - 32, cx + 32
    e = emotion or "calm"
    # --- eyes
    if e == "happy":
        for x in (lx, rxx):
            c.add(outline("M %g,%g Q %g,%g %g,%g" % (x - 15, ey + 4, x, ey - 14, x + 15, ey + 4), 5.5))
    else:
        big = {"surprised": 1.25, "fear": 1.2}.get(e, 1.0)
        lid = {"sad": 5, "angry": 6, "thinking": 2}.get(e, 0)
        look = {"thinking": (-6, -5), "fear": (0, 0)}.get(e, (0, 0))
        iris = {"surprised": 6.5, "fear": 5.5}.get(e, 9)
        for x in (lx, rxx):
            c.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="%s" stroke-width="3" stroke-opacity="0.85"/>'
                  % (x, ey, 15 * big, 12 * big, PAPER, INK))
            c.add('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x + look[0], ey + look[1], iris, eye))
            c.add('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x + look[0], ey + look[1], iris * 0.45, INK))
            c.add('<circle cx="%g" cy="%g" r="3" fill="#FFFFFF"/>' % (x + look[0] - 3, ey + look[1] - 4))
            # upper lid: a heavier line, lower when sad or angry
            c.add(outline("M %g,%g Q %g,%g %g,%g" % (x - 16 * big, ey - 2 + lid, x, ey - 16 * big + lid,
                                                     x + 16 * big, ey - 2 + lid), 5))
    # --- brows: how far the inner and the outer end move up (-) or down (+)
    by = ey - 30
    brows = {
        "calm": (0, -3), "happy": (-4, -6), "sad": (-9, 5), "surprised": (-12, -14),
        "fear": (-12, 4), "angry": (10, -6), "thinking": (2, 0),
    }[e]
    for side, x in ((-1, lx), (1, rxx)):
        inner_dy, outer_dy = (-10, -14) if (e == "thinking" and side == 1) else brows
        ix, ox = x - side * 12, x + side * 16
        c.add(outline("M %g,%g Q %g,%g %g,%g" % (ix, by + inner_dy, x + side * 2, by - 8 + (inner_dy + outer_dy) / 2,
                                                 ox, by + outer_dy), 6, brow, 0.95))
    # --- nose
    c.add(outline("M %g,%g Q %g,%g %g,%g" % (cx + 2, cy + 30, cx + 8, cy + 44, cx - 2, cy + 46), 3.5, INK, 0.55))
    # --- mouth
    my = cy + 66
    mouths = {
        "calm": "M %g,%g Q %g,%g %g,%g" % (cx - 16, my, cx, my + 9, cx + 16, my),
        "thinking": "M %g,%g Q %g,%g %g,%g" % (cx - 4, my + 2, cx + 10, my - 2, cx + 22, my - 4),
        "sad": "M %g,%g Q %g,%g %g,%g" % (cx - 16, my + 6, cx, my - 6, cx + 16, my + 6),
        "angry": "M %g,%g Q %g,%g %g,%g" % (cx - 18, my + 6, cx, my - 5, cx + 18, my + 6),
    }
    if e in mouths:
        c.add(outline(mouths[e], 5))
    elif e == "happy":
        d = "M %g,%g Q %g,%g %g,%g Q %g,%g %g,%g Z" % (cx - 22, my - 4, cx, my - 2, cx + 22, my - 4,
                                                     cx, my + 30, cx - 22, my - 4)
        part(c, d, "#B8405E", (4, 4), 4)
        flat(c, "M %g,%g Q %g,%g %g,%g Q %g,%g %g,%g Z" % (cx - 10, my + 12, cx, my + 6, cx + 10, my + 12,
                                                         cx, my + 20, cx - 10, my + 12), "#F28C9E")
    elif e == "surprised":
        part(c, ellipse_d(cx, my + 6, 11, 15), "#B8405E", (3, 3), 4)
    elif e == "fear":
        c.add(outline("M %g,%g Q %g,%g %g,%g Q %g,%g %g,%g Q %g,%g %g,%g"
                      % (cx - 18, my + 4, cx - 12, my - 4, cx - 6, my + 4, cx, my + 10, cx + 6, my + 4,
                         cx + 12, my - 4, cx + 18, my + 4), 4.5))
    # --- extras: blush, tear, sweat drop
    if e in ("happy", "calm", "surprised"):
        for x in (cx - 52, cx + 52):
            c.add('<ellipse cx="%g" cy="%g" rx="16" ry="8" fill="%s" fill-opacity="%.2f"/>'
                  % (x, cy + 44, ROSE, 0.35 if e == "happy" else 0.18))
    if e == "sad":
        part(c, "M %g,%g Q %g,%g %g,%g Q %g,%g %g,%g Z" % (rxx + 12, ey + 14, rxx + 20, ey + 30, rxx + 14, ey + 38,
                                                         rxx + 4, ey + 30, rxx + 12, ey + 14), "#9FD4F0", (2, 2), 2.5)
    if e == "fear":
        part(c, "M %g,%g Q %g,%g %g,%g Q %g,%g %g,%g Z" % (cx + 62, cy - 46, cx + 72, cy - 26, cx + 64, cy - 18,
                                                         cx + 54, cy - 26, cx + 62, cy - 46), "#9FD4F0", (2, 2), 2.5)


@on_head
def face_patch(c, shape, skin):
    """The part of the face a face overlay repaints: inside the face, below the fringe."""
    cx, cy, rx, ry = SHAPES[shape]["head"]
    d = face_d(shape)
    inner = c.clip('<path d="%s"/>' % d)
    # A mask, not a clip: the patch is cut out after its two colours are laid, so its edge does not
    # show the shade through the antialiasing.
    c.clips += 1
    mask = "m%d" % c.clips
    c.defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="-100" y="-100" width="800" height="1500">'
                  '<g clip-path="url(#%s)"><rect x="%g" y="%g" width="%g" height="%g" rx="30" fill="#FFFFFF"/></g>'
                  '</mask>' % (mask, inner, cx - rx + 12, cy - 30, 2 * rx - 24, ry + 16))
    c.add('<g mask="url(#%s)"><path d="%s" fill="%s"/><path d="%s" fill="%s" transform="translate(-16,-6)"/></g>'
          % (mask, d, shade_of(skin), d, skin))


EMOTIONS = ["angry", "fear", "sad", "happy", "surprised", "thinking"]  # the order of a person's faces


def face_overlay(shape, skin, eye, brow, emotion):
    c = Canvas(FIGURE_W, FIGURE_H)
    face_patch(c, shape, skin)
    features(c, shape, emotion, eye, brow)
    return c


# ------------------------------------------------------------------ clothes pieces

def clipped(c, clip_d, draw):
    name = c.clip('<path clip-rule="evenodd" d="%s"/>' % clip_d)
    c.add('<g clip-path="url(#%s)">' % name)
    draw()
    c.add("</g>")


def neckline(shape, collar):
    """The cut of a neckline (left open so the body's own skin shows) and its edge."""
    y0 = 384 if shape == "woman" else 376
    if collar == "v":
        return ("M 262,%d L 266,%d L 300,%d L 334,%d L 338,%d Z" % (y0 - 30, y0 + 4, y0 + 74, y0 + 4, y0 - 30),
                "M 266,%d L 300,%d L 334,%d" % (y0 + 4, y0 + 74, y0 + 4))
    if collar == "high":
        return ("M 270,%d L 330,%d L 330,%d L 270,%d Z" % (y0 - 30, y0 - 30, y0 - 26, y0 - 26),
                "M 272,%d Q 300,%d 328,%d" % (y0 + 2, y0 + 10, y0 + 2))
    return ("M 250,%d L 258,%d Q 300,%d 342,%d L 350,%d Z" % (y0 - 30, y0 + 4, y0 + 50, y0 + 4, y0 - 30),
            "M 258,%d Q 300,%d 342,%d" % (y0 + 4, y0 + 50, y0 + 4))


def top(c, shape, colour, sleeve_to=520, hem=772, collar="round"):
    """A top over torso and arms: sleeves down to sleeve_to, body down to hem."""
    s = SHAPES[shape]
    for arm in (s["arm"], mirror_d(s["arm"])):
        if sleeve_to > 0:
            clipped(c, "M 0,0 H 600 V %d H 0 Z" % sleeve_to, lambda arm=arm: part(c, arm, colour))
            c.add(outline(cuff_d(shape, arm, sleeve_to), 5))
    cut, edge = neckline(shape, collar)
    clipped(c, "M 0,0 H 600 V %d H 0 Z %s" % (hem, cut), lambda: part(c, s["torso"], colour))
    c.add(outline(edge, 5))
    if hem < 772:
        xs = torso_x_at(shape, hem)
        c.add(outline("M %g,%d L %g,%d" % (xs[0], hem, xs[1], hem), 5))


def torso_x_at(shape, y):
    # Good enough for hems between waist and hips.
    if shape == "woman":
        t = max(0.0, min(1.0, (y - 622) / 150.0))
        return (232 - 32 * t, 368 + 32 * t)
    return (206, 394)


def cuff_d(shape, arm, y):
    s = SHAPES[shape]
    left = arm == s["arm"]
    x0, x1 = (172, 226) if shape == "woman" else (152, 210)
    if y > 640:
        x0, x1 = (x0 + 2, x1 - 14)
    if not left:
        x0, x1 = 600 - x1, 600 - x0
    return "M %g,%d Q %g,%d %g,%d" % (x0, y, (x0 + x1) / 2, y + 8, x1, y)


def trousers(c, shape, colour, to=1240):
    s = SHAPES[shape]
    for leg in (s["leg"], mirror_d(s["leg"])):
        clipped(c, "M 0,740 H 600 V %d H 0 Z" % to, lambda leg=leg: part(c, leg, colour))
    clipped(c, "M 0,740 H 600 V 800 H 0 Z", lambda: part(c, s["torso"], colour))
    c.add(outline("M 300,790 L 300,840", 4))


def skirt(c, colour, hem, flare=70, top_y=610, pattern=None):
    d = ("M 232,%d C 262,%d 338,%d 368,%d C 384,%d %g,%d %g,%d Q 300,%d %g,%d C %g,%d 216,%d 232,%d Z"
         % (top_y, top_y - 10, top_y - 10, top_y, top_y + 60, 400 + flare * 0.5, hem - 120, 400 + flare, hem,
            hem + 26, 200 - flare, hem, 200 - flare * 0.5, hem - 120, top_y + 60, top_y))
    part(c, d, colour, (18, 8))
    if pattern:
        name = c.clip('<path d="%s"/>' % d)
        dots = "".join('<circle cx="%d" cy="%d" r="7" fill="%s"/>' % (x, y, pattern)
                       for y in range(top_y + 30, hem + 30, 46) for x in range(120 + (y // 46 % 2) * 23, 480, 46))
        c.add('<g clip-path="url(#%s)">%s</g>' % (name, dots))
        c.add(outline(d, 5))


def shoes(c, shape, colour, boot_to=None):
    s = SHAPES[shape]
    fx, fy, frx, fry = s["foot"]
    for x in (fx, 600 - fx):
        part(c, ellipse_d(x, fy, frx + 3, fry + 3), colour, (6, 4))
    if boot_to:
        for leg in (s["leg"], mirror_d(s["leg"])):
            clipped(c, "M 0,%d H 600 V 1300 H 0 Z" % boot_to, lambda leg=leg: part(c, leg, colour))
            c.add(outline("M 236,%d L 290,%d" % (boot_to, boot_to) if leg == s["leg"] else
                          "M 310,%d L 364,%d" % (boot_to, boot_to), 5))
