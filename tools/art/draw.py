#!/usr/bin/env python3
"""Writes every SVG picture of the demo novels. Run by tools/render-art --draw; the SVG files it writes
are committed next to the PNG files rendered from them.

Where the pictures go (relative to novels/):
  art/heroine/         the heroine's layers, shared by every novel: bodies, faces, hair, clothes, accessories
  nN/art/persons/P/    another person: figure and six faces
  nN/art/backgrounds/  background sources (rendered into nN/backgrounds/)
  nN/art/items/        story items
  art/pictures/        catalogue posters (rendered into pictures/)
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from looks import *  # noqa: E402
import scenes  # noqa: E402
import things  # noqa: E402


def save(root, relative, canvas, comment):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = canvas.svg(comment)
    old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


# Brows dark enough to read on each skin.
BROWS = [mix(HAIR[0], INK, 0.4), mix(HAIR[0], INK, 0.55), mix(HAIR[0], INK, 0.85)]


def heroine(root):
    for b, skin in enumerate(SKINS):
        c = Canvas(FIGURE_W, FIGURE_H)
        figure_base(c, "woman", skin, "#D8CFC4")
        slip(c, "woman", "#EDE3EA")
        features(c, "woman", None, EYES[b], BROWS[b])
        save(root, "art/heroine/body%d.svg" % b, c, "Heroine, body %d" % b)
        for i, emotion in enumerate(EMOTIONS):
            save(root, "art/heroine/face%d_%d_%s.svg" % (b, i, emotion),
                 face_overlay("woman", skin, EYES[b], BROWS[b], emotion),
                 "Heroine, body %d, face %s" % (b, emotion))
    for n, (name, draw) in enumerate(HAIRSTYLES):
        c = Canvas(FIGURE_W, FIGURE_H)
        draw(c, HAIR[n])
        save(root, "art/heroine/hair%d_%s.svg" % (n, name), c, "Heroine, hair %d" % n)
    for n, (name, draw, price, blocked) in enumerate(CLOTHES):
        c = Canvas(FIGURE_W, FIGURE_H)
        draw(c)
        save(root, "art/heroine/clothes%d_%s.svg" % (n, name), c, "Heroine, clothes %d" % n)
    for n, (name, draw, price) in enumerate(ACCESSORIES):
        c = Canvas(FIGURE_W, FIGURE_H)
        draw(c)
        save(root, "art/heroine/accessory%d_%s.svg" % (n, name), c, "Heroine, accessory %d" % n)
    # The heroine as the catalogue and the log know her: body 0, long hair, casual clothes.
    c = Canvas(FIGURE_W, FIGURE_H)
    dressed_heroine(c)
    save(root, "art/heroine/figure.svg", c, "Heroine, dressed")


def dressed_heroine(c, body=0, hair=0, clothes=0, accessory=None, emotion=None):
    """The heroine's layers stacked in the order the game draws them: body, face, clothes, hair, accessory."""
    figure_base(c, "woman", SKINS[body], "#D8CFC4")
    slip(c, "woman", "#EDE3EA")
    if emotion:
        face_patch(c, "woman", SKINS[body])
    features(c, "woman", emotion, EYES[body], BROWS[body])
    CLOTHES[clothes][1](c)
    HAIRSTYLES[hair][1](c, HAIR[hair])
    if accessory is not None:
        ACCESSORIES[accessory][1](c)


def persons(root):
    homes = {"vera": "n1", "mark": "n1", "ignat": "n2"}
    for name, (shape, skin, eye, brow, draw, extra) in PERSONS.items():
        c = Canvas(FIGURE_W, FIGURE_H)
        things.person_figure(name)(c)
        folder = "%s/art/persons/%s/" % (homes[name], name)
        save(root, folder + "figure.svg", c, "%s, figure" % name.capitalize())
        for i, emotion in enumerate(EMOTIONS):
            f = face_overlay(shape, skin, eye, brow, emotion)
            if extra:
                extra(f)
            save(root, folder + "face%d_%s.svg" % (i, emotion), f, "%s, face %s" % (name.capitalize(), emotion))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "novels")
    heroine(root)
    persons(root)
    for novel, name, draw in scenes.BACKGROUNDS:
        c = Canvas(scenes.BG_W, scenes.BG_H)
        draw(c)
        save(root, "%s/art/backgrounds/%s.svg" % (novel, name), c, "Background %s of %s" % (name, novel))
    for novel, name, draw in things.ITEMS:
        c = Canvas(things.ITEM_SIZE, things.ITEM_SIZE)
        draw(c)
        save(root, "%s/art/items/%s.svg" % (novel, name), c, "Story item %s" % name)
    for name, (w, h), draw in things.posters(dressed_heroine):
        c = Canvas(w, h)
        draw(c)
        save(root, "art/pictures/%s.svg" % name, c, "Catalogue picture %s" % name)


if __name__ == "__main__":
    main()
