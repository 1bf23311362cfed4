#!/usr/bin/python3
"""Draws every picture of the demo game procedurally: backgrounds with depth, two characters with
soft-edged masks in several expressions of one pose, an event picture and a part composed onto it, a
cut-in band, a wipe mask, a tall panorama for the pan, the message window's frames, click-wait frames,
text-wipe profile, button bar and dialog pictures, the title menu's backing and button sheet, the
choice panel's veil and item face, a sunny slope street for one branch of the story, the settings,
extras and gallery screens (menus.py), and the plain pictures the engine expects.  The same run always draws the same bytes.

    generate.py OUT_FOLDER

writes OUT_FOLDER/*.png (RGBA where a picture has a mask).  The build turns them into the game's
picture files with tsumugi-tool as demo/art/pictures.txt says (see demo/CMakeLists.txt).
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import menus

W, H = 800, 600

# The Japanese gothic face of the build machine (fonts-ipafont-gothic, listed in scripts/setup.sh) for
# the few words drawn into pictures: the title and the title menu's items.
FONT_FILE = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def font(size):
    return ImageFont.truetype(FONT_FILE, size)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def vertical_gradient(size, stops):
    """A gradient through (position 0..1, colour) stops, top to bottom."""
    w, h = size
    img = Image.new("RGB", size)
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            p0, c0 = stops[i]
            p1, c1 = stops[i + 1]
            if p0 <= t <= p1:
                colour = mix(c0, c1, (t - p0) / max(1e-6, p1 - p0))
                break
        else:
            colour = stops[-1][1]
        for x in range(w):
            px[x, y] = colour
    return img


def ridge(rng, width, base, amplitude, roughness):
    """A horizon line: heights for every x from a few octaves of smooth noise."""
    points = []
    octaves = [(rng.uniform(0, 6.28), f, amplitude / (i + 1) ** roughness)
               for i, f in enumerate([1.3, 2.9, 6.1, 13.7])]
    for x in range(width + 1):
        u = x / width
        y = base + sum(a * math.sin(ph + u * f * 6.28) for ph, f, a in octaves)
        points.append((x, y))
    return points


def fill_below(draw, points, colour, height):
    draw.polygon(points + [(points[-1][0], height), (0, height)], fill=colour)


def hills_background(seed, sky, hill_colours, haze, sun=None):
    """Layers of hills that fade into the sky's haze with distance."""
    rng = random.Random(seed)
    img = vertical_gradient((W, H), sky)
    draw = ImageDraw.Draw(img)
    if sun:
        (sx, sy, r, colour) = sun
        glow = Image.new("L", (W, H), 0)
        ImageDraw.Draw(glow).ellipse((sx - 3 * r, sy - 3 * r, sx + 3 * r, sy + 3 * r), fill=90)
        glow = glow.filter(ImageFilter.GaussianBlur(r))
        img = Image.composite(Image.new("RGB", (W, H), colour), img, glow)
        draw = ImageDraw.Draw(img)
        draw.ellipse((sx - r, sy - r, sx + r, sy + r), fill=colour)
    layers = len(hill_colours)
    for i, colour in enumerate(hill_colours):
        depth = (layers - 1 - i) / max(1, layers - 1)
        c = mix(colour, haze, depth * 0.55)
        base = 300 + i * 70
        pts = ridge(rng, W, base, 40 - i * 6, 1.1)
        fill_below(draw, pts, c, H)
    return img


def town_lights(img, seed, count, colour):
    rng = random.Random(seed)
    glow = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(glow)
    draw = ImageDraw.Draw(img)
    for _ in range(count):
        x = rng.randrange(0, W)
        y = rng.randrange(360, 560)
        r = rng.choice([2, 2, 3, 4])
        d.ellipse((x - 6 * r, y - 6 * r, x + 6 * r, y + 6 * r), fill=70)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    glow = glow.filter(ImageFilter.GaussianBlur(6))
    return Image.composite(Image.new("RGB", (W, H), colour), img, glow)


def room_background():
    """An interior in one-point perspective: back wall, floor boards, a window with the evening sky."""
    img = Image.new("RGB", (W, H), (196, 178, 150))
    draw = ImageDraw.Draw(img)
    vx, vy = 400, 250
    back = (250, 150, 550, 360)
    draw.polygon([(0, 0), (W, 0), (back[2], back[1]), (back[0], back[1])], fill=(226, 214, 192))
    draw.polygon([(0, H), (W, H), (back[2], back[3]), (back[0], back[3])], fill=(150, 104, 70))
    draw.polygon([(0, 0), (back[0], back[1]), (back[0], back[3]), (0, H)], fill=(210, 194, 166))
    draw.polygon([(W, 0), (back[2], back[1]), (back[2], back[3]), (W, H)], fill=(204, 188, 160))
    draw.rectangle(back, fill=(236, 226, 206))
    for i in range(1, 12):
        x = i * W / 12
        draw.line([(x, H), (lerp(back[0], back[2], i / 12), back[3])], fill=(128, 88, 60), width=2)
    for i in range(1, 6):
        t = (i / 6) ** 1.8
        y = lerp(back[3], H, t)
        draw.line([(lerp(back[0], 0, t), y), (lerp(back[2], W, t), y)], fill=(138, 96, 64), width=1)
    sky = vertical_gradient((160, 110), [(0, (250, 170, 110)), (1, (255, 220, 170))])
    img.paste(sky, (320, 190))
    draw.rectangle((320, 190, 480, 300), outline=(120, 92, 70), width=6)
    draw.line([(400, 190), (400, 300)], fill=(120, 92, 70), width=4)
    light = Image.new("L", (W, H), 0)
    ImageDraw.Draw(light).polygon([(320, 300), (480, 300), (560, 600), (240, 600)], fill=60)
    light = light.filter(ImageFilter.GaussianBlur(20))
    img = Image.composite(Image.new("RGB", (W, H), (255, 230, 190)), img, light)
    return img.filter(ImageFilter.SMOOTH)


CHAR_W, CHAR_H = 320, 560


def character(hair, clothes, skin, expression, seed):
    """One pose of a character: head, hair, shoulders and clothes, with an expression; soft edges."""
    rng = random.Random(seed)
    img = Image.new("RGBA", (CHAR_W, CHAR_H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    cx = CHAR_W // 2
    # Body and clothes.
    draw.polygon([(cx - 110, CHAR_H), (cx - 90, 300), (cx - 40, 250), (cx + 40, 250), (cx + 90, 300),
                  (cx + 110, CHAR_H)], fill=clothes + (255,))
    draw.polygon([(cx - 30, 250), (cx, 320), (cx + 30, 250)], fill=(245, 245, 240, 255))
    draw.rectangle((cx - 18, 215, cx + 18, 258), fill=skin + (255,))
    # Back hair, head, front hair.
    draw.ellipse((cx - 88, 60, cx + 88, 300), fill=hair + (255,))
    draw.ellipse((cx - 70, 90, cx + 70, 250), fill=skin + (255,))
    for i in range(7):
        x = cx - 75 + i * 25 + rng.randrange(-3, 4)
        draw.polygon([(x - 18, 80), (x + 22, 80), (x + 6, 150 + rng.randrange(0, 20))], fill=hair + (255,))
    draw.ellipse((cx - 80, 55, cx + 80, 130), fill=hair + (255,))
    # Eyes and mouth by expression.
    eye_y = 170
    for side in (-1, 1):
        ex = cx + side * 30
        if expression == "smile":
            draw.arc((ex - 14, eye_y - 8, ex + 14, eye_y + 12), 200, 340, fill=(40, 30, 30, 255), width=4)
        elif expression == "sad":
            draw.ellipse((ex - 10, eye_y - 6, ex + 10, eye_y + 14), fill=(50, 60, 90, 255))
            draw.line([(ex - 14, eye_y - 16 + side * -4), (ex + 14, eye_y - 16 + side * 4)],
                      fill=(60, 40, 40, 255), width=3)
        elif expression == "angry":
            draw.ellipse((ex - 10, eye_y - 6, ex + 10, eye_y + 14), fill=(70, 40, 40, 255))
            draw.line([(ex - 14, eye_y - 20 + side * 6), (ex + 14, eye_y - 20 - side * 6)],
                      fill=(60, 30, 30, 255), width=4)
        elif expression == "surprise":
            draw.ellipse((ex - 12, eye_y - 10, ex + 12, eye_y + 16), fill=(255, 255, 255, 255))
            draw.ellipse((ex - 6, eye_y - 2, ex + 6, eye_y + 10), fill=(40, 40, 60, 255))
        else:
            draw.ellipse((ex - 10, eye_y - 6, ex + 10, eye_y + 14), fill=(50, 50, 80, 255))
            draw.ellipse((ex - 3, eye_y - 2, ex + 3, eye_y + 4), fill=(255, 255, 255, 255))
    mouth_y = 215
    if expression == "smile":
        draw.arc((cx - 18, mouth_y - 14, cx + 18, mouth_y + 8), 20, 160, fill=(150, 50, 50, 255), width=4)
    elif expression == "sad":
        draw.arc((cx - 14, mouth_y, cx + 14, mouth_y + 16), 200, 340, fill=(120, 50, 50, 255), width=3)
    elif expression == "angry":
        draw.line([(cx - 14, mouth_y + 4), (cx + 14, mouth_y)], fill=(120, 40, 40, 255), width=4)
    elif expression == "surprise":
        draw.ellipse((cx - 8, mouth_y - 6, cx + 8, mouth_y + 12), fill=(110, 40, 40, 255))
    else:
        draw.line([(cx - 10, mouth_y + 2), (cx + 10, mouth_y + 2)], fill=(140, 60, 60, 255), width=3)
    for side in (-1, 1):
        draw.ellipse((cx + side * 48 - 12, 196, cx + side * 48 + 12, 206), fill=(240, 160, 160, 255))
    # Soft edge: the alpha is the silhouette blurred, kept inside it.
    alpha = img.getchannel("A")
    soft = alpha.filter(ImageFilter.GaussianBlur(2.5))
    img.putalpha(ImageChops.multiply(alpha, soft).point(lambda v: min(255, int(v * 1.25))))
    return img


def silhouette(images):
    """The union of the poses' alphas, so one mask serves every expression."""
    alpha = images[0].getchannel("A")
    for im in images[1:]:
        alpha = ImageChops.lighter(alpha, im.getchannel("A"))
    return alpha


def cut_in():
    img = vertical_gradient((W, 200), [(0, (30, 40, 90)), (1, (90, 40, 110))])
    draw = ImageDraw.Draw(img)
    for i in range(0, W, 24):
        draw.line([(i, 0), (i + 120, 200)], fill=(120, 90, 170), width=3)
    draw.rectangle((0, 0, W - 1, 199), outline=(240, 220, 255), width=4)
    band = img.convert("RGBA")
    alpha = Image.new("L", (W, 200), 230)
    band.putalpha(alpha)
    return band


def wipe_mask():
    """A grey ramp that sweeps in a soft diagonal: the mask wipe reveals dark pixels first."""
    img = Image.new("L", (W, H))
    px = img.load()
    for y in range(H):
        for x in range(W):
            v = (x * 0.8 + y * 0.6) / (W * 0.8 + H * 0.6)
            v += 0.04 * math.sin(x / 23.0) * math.cos(y / 17.0)
            px[x, y] = max(0, min(255, int(v * 255)))
    return img.filter(ImageFilter.GaussianBlur(1))


def panorama():
    """A tall view from the evening sky down to the town, for the background pan (800 x 1000)."""
    sky = vertical_gradient((W, 1000), [(0, (40, 40, 110)), (0.35, (230, 120, 90)), (0.6, (250, 200, 140)),
                                         (1, (250, 220, 170))])
    draw = ImageDraw.Draw(sky)
    rng = random.Random(71)
    for _ in range(60):
        x, y = rng.randrange(0, W), rng.randrange(0, 260)
        draw.point((x, y), fill=(255, 255, 230))
    for i, colour in enumerate([(120, 80, 100), (90, 60, 80), (64, 44, 60)]):
        pts = [(x, y + 500) for x, y in ridge(rng, W, 200 + i * 110, 46 - i * 8, 1.1)]
        fill_below(draw, pts, colour, 1000)
    lights = random.Random(73)
    for _ in range(50):
        x, y, r = lights.randrange(0, W), lights.randrange(820, 990), lights.choice([2, 2, 3])
        draw.ellipse((x - r, y - r, x + r, y + r), fill=(255, 220, 140))
    return sky


def star_part():
    """A shooting star with its glow, composed onto the event picture as a part (soft mask)."""
    img = Image.new("RGBA", (260, 120), (0, 0, 0, 0))
    glow = Image.new("L", (260, 120), 0)
    d = ImageDraw.Draw(glow)
    d.line([(10, 10), (230, 100)], fill=180, width=10)
    glow = glow.filter(ImageFilter.GaussianBlur(6))
    core = Image.new("L", (260, 120), 0)
    ImageDraw.Draw(core).line([(20, 14), (232, 100)], fill=255, width=3)
    ImageDraw.Draw(core).ellipse((222, 90, 242, 110), fill=255)
    alpha = ImageChops.lighter(glow, core)
    img = Image.new("RGBA", (260, 120), (255, 250, 220, 0))
    img.putalpha(alpha)
    return img


def dummy_picture():
    """The substitute shown for a picture that is missing: a plain grey check, easy to notice."""
    img = Image.new("RGB", (W, H), (90, 90, 90))
    draw = ImageDraw.Draw(img)
    for y in range(0, H, 50):
        for x in range(0, W, 50):
            if (x // 50 + y // 50) % 2:
                draw.rectangle((x, y, x + 49, y + 49), fill=(120, 120, 120))
    return img


def message_frame(border, body):
    """The message window frame (800 x 160): an opaque rounded border around a body of alpha 254, the
    value that makes the engine apply the player's window transparency."""
    w, h = 800, 160
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shade = vertical_gradient((w, h), [(0, mix(body, (255, 255, 255), 0.15)), (1, body)])
    body_img = shade.convert("RGBA")
    body_img.putalpha(254)
    inner = Image.new("L", (w, h), 0)
    ImageDraw.Draw(inner).rounded_rectangle((6, 6, w - 7, h - 7), radius=14, fill=255)
    img.paste(body_img, (0, 0), inner)
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((2, 2, w - 3, h - 3), radius=16, outline=border + (255,), width=4)
    draw.rounded_rectangle((8, 8, w - 9, h - 9), radius=12, outline=mix(border, (255, 255, 255), 0.5) + (255,),
                           width=1)
    # A thread running along the top edge, the game's motif.
    for x in range(24, w - 24, 3):
        y = 4 + int(2.5 * math.sin(x / 9.0))
        draw.point((x, y), fill=(230, 80, 90, 255))
    return img


def click_wait(frame):
    """One of twelve frames of the click-wait indicator: a spool whose thread winds round."""
    size = 24
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse((4, 4, 20, 20), fill=(250, 240, 220, 255), outline=(120, 80, 60, 255))
    a = frame * 30
    draw.pieslice((4, 4, 20, 20), a, a + 120, fill=(220, 60, 80, 255))
    draw.ellipse((10, 10, 14, 14), fill=(120, 80, 60, 255))
    return img


def wipe_profile():
    """The text wipe's profile: 96 columns whose alpha rises from 0 to 255 (its mask's bottom row falls
    from 255 to 0), the soft leading edge of a line being revealed."""
    img = Image.new("RGBA", (96, 4), (0, 0, 0, 0))
    px = img.load()
    for y in range(4):
        for x in range(96):
            px[x, y] = (0, 0, 0, x * 255 // 95)
    return img


def bar_strip():
    img = vertical_gradient((W, 20), [(0, (60, 70, 110)), (1, (24, 28, 50))]).convert("RGBA")
    draw = ImageDraw.Draw(img)
    draw.line([(0, 0), (W, 0)], fill=(200, 200, 230, 255))
    return img


BAR_ICONS = ["skip", "hide", "config", "log", "auto", "load", "save", "qsave", "qload", "lock"]


def bar_buttons():
    """The ten bar buttons, 40 x 20 each, in a row; the second row is their second face (shown at three
    quarters under the pointer, whole while pressed).  The eleventh cell is the name plate's voice-replay
    button (a loudspeaker)."""
    img = Image.new("RGBA", (440, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for row, (face, ink) in enumerate((((70, 84, 130), (235, 235, 250)), ((200, 120, 130), (255, 255, 255)))):
        for i, icon in enumerate(BAR_ICONS):
            x, y = i * 40, row * 20
            draw.rounded_rectangle((x + 1, y + 1, x + 38, y + 18), radius=5, fill=face + (255,),
                                   outline=ink + (255,))
            cx, cy = x + 20, y + 10
            if icon in ("skip", "auto"):
                n = 2 if icon == "skip" else 1
                for k in range(n):
                    ox = cx - 6 + k * 6
                    draw.polygon([(ox, cy - 5), (ox + 6, cy), (ox, cy + 5)], fill=ink + (255,))
            elif icon == "hide":
                draw.line([(cx - 7, cy), (cx + 7, cy)], fill=ink + (255,), width=2)
            elif icon == "config":
                draw.ellipse((cx - 5, cy - 5, cx + 5, cy + 5), outline=ink + (255,), width=2)
            elif icon == "log":
                for k in range(3):
                    draw.line([(cx - 7, cy - 4 + 4 * k), (cx + 7, cy - 4 + 4 * k)], fill=ink + (255,))
            elif icon in ("load", "qload"):
                draw.polygon([(cx, cy + 5), (cx - 6, cy - 3), (cx + 6, cy - 3)], fill=ink + (255,))
            elif icon in ("save", "qsave"):
                draw.polygon([(cx, cy - 5), (cx - 6, cy + 3), (cx + 6, cy + 3)], fill=ink + (255,))
            else:
                draw.rectangle((cx - 4, cy - 1, cx + 4, cy + 5), fill=ink + (255,))
                draw.arc((cx - 4, cy - 7, cx + 4, cy + 3), 180, 360, fill=ink + (255,), width=2)
            if icon.startswith("q"):
                draw.rectangle((x + 4, y + 4, x + 8, y + 8), fill=ink + (255,))
        x, y = 400, row * 20
        draw.rounded_rectangle((x + 1, y + 1, x + 38, y + 18), radius=5, fill=face + (255,), outline=ink + (255,))
        cx, cy = x + 17, y + 10
        draw.rectangle((cx - 6, cy - 3, cx - 2, cy + 3), fill=ink + (255,))
        draw.polygon([(cx - 2, cy - 3), (cx + 3, cy - 7), (cx + 3, cy + 7), (cx - 2, cy + 3)], fill=ink + (255,))
        for r in (4, 8):
            draw.arc((cx + 3 - r, cy - r, cx + 3 + r, cy + r), 300, 60, fill=ink + (255,), width=1)
    return img


def dialog(w, h):
    """A message dialog's backing: a dark panel with a light rim (its text and buttons come on top)."""
    img = vertical_gradient((w, h), [(0, (50, 56, 96)), (1, (22, 24, 48))]).convert("RGBA")
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, w - 1, h - 1), outline=(210, 210, 240, 255), width=2)
    draw.line([(6, h - 36), (w - 7, h - 36)], fill=(110, 110, 160, 255))
    return img


def dialog_buttons():
    """The dialog buttons' faces, 64 x 20 each: yes, no, OK and cancel in a row; pressed below."""
    img = Image.new("RGBA", (256, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    marks = ["yes", "no", "ok", "cancel"]
    for row, face in enumerate(((80, 96, 150), (190, 110, 120))):
        for i, mark in enumerate(marks):
            x, y = i * 64, row * 20
            draw.rounded_rectangle((x + 1, y + 1, x + 62, y + 18), radius=6, fill=face + (255,),
                                   outline=(235, 235, 250, 255))
            cx, cy = x + 32, y + 10
            if mark in ("yes", "ok"):
                draw.ellipse((cx - 5, cy - 5, cx + 5, cy + 5), outline=(255, 255, 255, 255), width=2)
            else:
                draw.line([(cx - 5, cy - 5), (cx + 5, cy + 5)], fill=(255, 255, 255, 255), width=2)
                draw.line([(cx - 5, cy + 5), (cx + 5, cy - 5)], fill=(255, 255, 255, 255), width=2)
    return img


def comment_box():
    """The save screen's comment box, 240 x 26: a dark field with a light rim for one line of text."""
    img = Image.new("RGBA", (240, 26), (16, 18, 40, 255))
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, 239, 25), outline=(200, 200, 235, 255), width=1)
    draw.rectangle((2, 2, 237, 23), outline=(70, 74, 120, 255), width=1)
    return img


def thread_line(draw, points, colour, width):
    """The game's red thread: a wavy line through the given points."""
    draw.line(points, fill=colour, width=width, joint="curve")


def title_backing():
    """The title screen (800 x 600): the morning hill under a deepening sky, a red thread blowing across
    it, and the game's name; the lower half is kept quiet for the menu's items (from y 300)."""
    img = hills_background(11, [(0, (70, 110, 190)), (0.55, (190, 215, 240)), (1, (230, 240, 245))],
                           [(90, 130, 110), (70, 120, 80), (50, 100, 60), (40, 80, 45)], (200, 225, 240))
    veil = vertical_gradient((W, H), [(0, (0, 0, 0)), (0.45, (0, 0, 0)), (1, (10, 14, 40))])
    ramp = Image.linear_gradient("L").resize((W, H)).point(lambda v: max(0, v - 100) * 200 // 155)
    img = Image.composite(veil, img, ramp)
    draw = ImageDraw.Draw(img)
    points = [(x, 200 + 60 * math.sin(x / 130.0) + 14 * math.sin(x / 23.0)) for x in range(-10, W + 11, 4)]
    thread_line(draw, points, (220, 50, 70), 3)
    name = font(96)
    text = "紡ぎ"
    left, top, right, bottom = draw.textbbox((0, 0), text, font=name)
    x = (W - (right - left)) // 2 - left
    draw.text((x + 4, 74), text, font=name, fill=(30, 40, 70))
    draw.text((x, 70), text, font=name, fill=(255, 252, 240))
    small = font(24)
    sub = "体験版"
    left, _, right, _ = draw.textbbox((0, 0), sub, font=small)
    draw.text(((W - (right - left)) // 2 - left, 190), sub, font=small, fill=(250, 240, 230))
    return img


TITLE_ITEMS = ["はじめから", "つづきから", "おまけ", "おわる"]


def title_buttons():
    """The title menu's button sheet (640 x 240): one 60-row per item, its normal face on the left and
    its highlighted face (a warm plate with a thread under the word) on the right."""
    img = Image.new("RGBA", (640, 240), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    words = font(28)
    for row, word in enumerate(TITLE_ITEMS):
        for column in range(2):
            x, y = column * 320, row * 60
            face = (40, 50, 96, 200) if column == 0 else (236, 214, 180, 235)
            ink = (245, 245, 255, 255) if column == 0 else (90, 30, 40, 255)
            draw.rounded_rectangle((x + 20, y + 6, x + 299, y + 53), radius=12, fill=face,
                                   outline=(210, 210, 240, 255) if column == 0 else (220, 60, 80, 255),
                                   width=2)
            left, top, right, bottom = draw.textbbox((0, 0), word, font=words)
            tx = x + (320 - (right - left)) // 2 - left
            ty = y + (60 - (bottom - top)) // 2 - top - 2
            draw.text((tx, ty), word, font=words, fill=ink)
            if column == 1:
                points = [(px, y + 46 + 2 * math.sin(px / 7.0)) for px in range(x + 70, x + 251, 3)]
                thread_line(draw, points, (220, 50, 70, 255), 2)
    return img


def choice_veil():
    """The choice panel's backing (808 x 602, laid from (-1, -1)): a see-through night-blue veil that
    dims the scene behind the choices."""
    return Image.new("RGBA", (808, 602), (12, 16, 40, 150))


def choice_face():
    """One choice item's face (784 x 32): a dark plate with a light rim and a red thread along its
    foot; the engine writes the choice's text over it."""
    img = Image.new("RGBA", (784, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, 783, 31), radius=10, fill=(30, 36, 80, 230), outline=(210, 210, 240, 255),
                           width=2)
    points = [(x, 27 + 1.5 * math.sin(x / 8.0)) for x in range(40, 745, 3)]
    thread_line(draw, points, (220, 60, 80, 255), 1)
    return img


def backlog_backing():
    """The backlog view's backing (808 x 608, the game area and 4 pixels around it): deep indigo
    darkening downwards, with faint rules between the eight page rows."""
    img = vertical_gradient((W + 8, H + 8), [(0, (18, 20, 48)), (1, (8, 10, 26))]).convert("RGBA")
    draw = ImageDraw.Draw(img)
    for k in range(1, 8):
        y = 4 + 6 + 73 * k - 2
        draw.line([(12, y), (W - 48, y)], fill=(60, 66, 110, 255), width=1)
    return img


def backlog_strip():
    """The scroll strip along the view's right edge (40 x 600): a dark groove for the slider."""
    img = Image.new("RGBA", (40, H), (34, 38, 74, 255))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((4, 50, 35, 549), radius=6, fill=(16, 18, 40, 255), outline=(90, 96, 150, 255))
    return img


def backlog_parts():
    """The view's widgets (384 x 113): the close control and the two step buttons, each normal then
    highlighted, the slider knob, and the highlight laid over a voiced page under the pointer."""
    img = Image.new("RGBA", (384, 113), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for i, colour in enumerate(((150, 70, 80, 255), (230, 110, 120, 255))):
        x = 36 * i
        draw.rounded_rectangle((x + 2, 2, x + 33, 35), radius=6, fill=colour, outline=(240, 230, 230, 255))
        draw.line([(x + 10, 10), (x + 25, 27)], fill=(255, 255, 255, 255), width=3)
        draw.line([(x + 25, 10), (x + 10, 27)], fill=(255, 255, 255, 255), width=3)
    for i, colour in enumerate(((70, 90, 150, 255), (120, 150, 230, 255))):
        x = 72 + 24 * i
        draw.rectangle((x + 1, 1, x + 22, 18), fill=colour)
        draw.polygon([(x + 6, 13), (x + 17, 13), (x + 11.5, 5)], fill=(255, 255, 255, 255))
        draw.rectangle((x + 1, 21, x + 22, 38), fill=colour)
        draw.polygon([(x + 6, 25), (x + 17, 25), (x + 11.5, 33)], fill=(255, 255, 255, 255))
    draw.rounded_rectangle((121, 1, 150, 22), radius=5, fill=(200, 190, 150, 255), outline=(250, 245, 220, 255))
    draw.rectangle((0, 40, 383, 112), fill=(255, 255, 255, 48))
    return img


def slope_street():
    """A sunny street running down the hill to the town: roofs on both sides, the road narrowing into
    the distance (one branch of the story takes it)."""
    img = hills_background(17, [(0, (110, 165, 235)), (0.5, (200, 225, 245)), (1, (235, 240, 240))],
                           [(120, 150, 130), (100, 140, 110)], (200, 225, 240))
    draw = ImageDraw.Draw(img)
    draw.polygon([(330, 330), (470, 330), (760, H), (40, H)], fill=(176, 166, 150))
    for i in range(1, 8):
        t = (i / 8) ** 1.6
        y = lerp(330, H, t)
        draw.line([(lerp(330, 40, t), y), (lerp(470, 760, t), y)], fill=(150, 140, 126), width=1)
    rng = random.Random(29)
    for side in (-1, 1):
        for i in range(5):
            t = i / 5
            w = lerp(50, 190, t)
            h = lerp(40, 150, t)
            x = 400 + side * lerp(90, 330, t)
            y = lerp(330, 560, t)
            wall = mix((230, 220, 200), (200, 190, 170), rng.random())
            roof = mix((90, 70, 80), (60, 70, 110), rng.random())
            draw.rectangle((x - w / 2, y - h, x + w / 2, y), fill=wall)
            draw.polygon([(x - w / 2 - 8, y - h), (x, y - h - h * 0.45), (x + w / 2 + 8, y - h)], fill=roof)
            draw.rectangle((x - w / 8, y - h * 0.45, x + w / 8, y), fill=(110, 80, 60))
    return img.filter(ImageFilter.SMOOTH)


# The battle's screens: the action panel's backing, buttons, hint rows, the move pairs and digits, and
# the hit-point gauge.  The demo fights in style 2 only.
BATTLE_ACTIONS = ["連撃", "迎撃", "崩し", "見切り"]
BATTLE_TYPES = ["攻撃", "突進", "受け流し", "回避", "隙", "？？？"]


def battle_backing():
    """The action panel's backing (808 x 600): a dark red veil with a frame round the hints at the top
    and a rule under the buttons where the action's hint lines stand."""
    img = Image.new("RGBA", (808, 600), (40, 8, 16, 200))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((168, 24, 648, 84), radius=8, fill=(20, 4, 8, 230), outline=(230, 180, 120, 255),
                           width=2)
    draw.line([(168, 344), (624, 344)], fill=(230, 180, 120, 255), width=2)
    return img


def battle_buttons():
    """The four action buttons (456 x 40 each, stacked): a plate with the action's name."""
    img = Image.new("RGBA", (456, 160), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for i, name in enumerate(BATTLE_ACTIONS):
        top = 40 * i
        draw.rounded_rectangle((0, top, 455, top + 39), radius=10, fill=(90, 20, 30, 240),
                               outline=(240, 200, 150, 255), width=2)
        draw.text((228, top + 20), f"{i + 1}  {name}", font=font(22), fill=(255, 240, 220, 255), anchor="mm")
    return img


def battle_cells(width, height, labels, colour):
    """Labelled cells stacked in rows of `height` pixels."""
    img = Image.new("RGBA", (width, height * len(labels)), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for i, label in enumerate(labels):
        top = height * i
        draw.rectangle((0, top, width - 1, top + height - 1), fill=colour, outline=(240, 220, 180, 255))
        draw.text((width // 2, top + height // 2), label, font=font(height - 8), fill=(255, 255, 255, 255),
                  anchor="mm")
    return img


def battle_digits():
    """The ten digits and a dash, each a 12 x 24 cell."""
    img = Image.new("RGBA", (132, 24), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for i, glyph in enumerate("0123456789-"):
        draw.text((12 * i + 6, 12), glyph, font=font(20), fill=(255, 230, 160, 255), anchor="mm")
    return img


def gauge_base():
    """The hit-point gauge's frame (408 x 32): the bar sits in it from (12, 8)."""
    img = Image.new("RGBA", (408, 32), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, 407, 31), radius=8, fill=(20, 20, 30, 220), outline=(230, 230, 240, 255),
                           width=2)
    draw.rectangle((11, 7, 392, 24), fill=(60, 10, 10, 255))
    return img


def gauge_bar():
    """The hit-point bar (380 x 16): green into yellow along its length."""
    img = Image.new("RGBA", (380, 16))
    px = img.load()
    for x in range(380):
        colour = mix((80, 220, 90), (240, 220, 60), x / 379)
        for y in range(16):
            shade = 1.0 - 0.3 * abs(y - 6) / 10
            px[x, y] = tuple(int(c * shade) for c in colour) + (255,)
    return img


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def save(img, name):
        img.save(os.path.join(out, name + ".png"), optimize=False, compress_level=6)

    save(hills_background(11, [(0, (120, 170, 230)), (0.6, (200, 225, 245)), (1, (230, 240, 245))],
                          [(90, 130, 110), (70, 120, 80), (50, 100, 60), (40, 80, 45)], (200, 225, 240)),
         "BG01")
    evening = hills_background(23, [(0, (60, 60, 130)), (0.45, (240, 130, 90)), (1, (250, 200, 140))],
                               [(110, 80, 100), (80, 60, 80), (60, 44, 60)], (240, 150, 120),
                               sun=(560, 300, 34, (255, 220, 150)))
    save(evening, "BG02")
    night = hills_background(37, [(0, (10, 14, 40)), (0.7, (30, 40, 80)), (1, (50, 60, 100))],
                             [(24, 28, 50), (18, 20, 40), (12, 14, 30)], (40, 50, 90))
    save(town_lights(night, 41, 80, (255, 210, 120)), "BG03")
    save(room_background(), "BG04")

    aoi = {e: character((70, 40, 30), (60, 90, 160), (250, 224, 200), e, 5)
           for e in ("normal", "smile", "sad", "angry")}
    minato = {e: character((30, 30, 40), (50, 110, 70), (240, 214, 190), e, 9)
              for e in ("normal", "smile", "surprise")}
    for who, poses in (("AOI", aoi), ("MIN", minato)):
        mask = silhouette(list(poses.values()))
        for expression, img in poses.items():
            img = img.copy()
            img.putalpha(mask)
            save(img, f"{who}_{expression.upper()}")
        m = Image.new("RGBA", (CHAR_W, CHAR_H), (0, 0, 0, 0))
        m.putalpha(mask)
        save(m, f"{who}_MASK")

    event = hills_background(53, [(0, (8, 12, 40)), (0.6, (40, 44, 100)), (1, (70, 60, 120))],
                             [(40, 40, 70), (26, 26, 50)], (60, 60, 110), sun=(150, 110, 26, (250, 245, 215)))
    ev = event.convert("RGBA")
    pair = character((70, 40, 30), (60, 90, 160), (250, 224, 200), "smile", 5).resize((240, 420))
    ev.alpha_composite(pair, (200, 180))
    pair2 = character((30, 30, 40), (50, 110, 70), (240, 214, 190), "smile", 9).resize((240, 420))
    ev.alpha_composite(pair2, (380, 180))
    save(ev.convert("RGB"), "EV01")

    save(cut_in(), "CUTIN01")
    save(wipe_mask().convert("RGB"), "WIPE01")
    save(Image.new("RGB", (W, H), (0, 0, 0)), "BLACK")
    save(Image.new("RGB", (W, H), (255, 255, 255)), "WHITE")
    base = vertical_gradient((W, H), [(0, (16, 20, 40)), (1, (40, 30, 60))])
    save(base, "BASE")

    save(panorama(), "BG05")
    save(star_part(), "EV01STAR")
    save(dummy_picture(), "DUMMY")
    save(Image.new("RGBA", (8, 8), (0, 0, 0, 0)), "SDUMMY")
    save(message_frame((70, 96, 170), (18, 26, 60)), "WAKU00")
    save(message_frame((170, 110, 80), (56, 30, 20)), "WAKU10")
    save(message_frame((120, 160, 120), (20, 44, 30)), "WAKU20")
    for i in range(12):
        save(click_wait(i), f"CLICK_{i:02d}")
    save(wipe_profile(), "MSGGR")
    save(bar_strip(), "WAKUB_BASE")
    save(bar_buttons(), "WAKUB")
    save(dialog(288, 112), "MSGDLG")
    save(dialog(544, 144), "MSGDLG512")
    save(dialog_buttons(), "MSGDLGBTN")
    save(comment_box(), "EDBXBG")
    save(title_backing(), "TITLE")
    save(title_buttons(), "TITLEBTN")
    save(choice_veil(), "SELBASE")
    save(choice_face(), "WAKU_S")
    save(slope_street(), "BG06")
    save(backlog_backing(), "BLBASE")
    save(backlog_strip(), "BLOGWB")
    save(backlog_parts(), "BLOGWP")
    save(battle_backing(), "QDBSEL_BASE")
    save(battle_buttons(), "QDBSEL_BTN")
    save(battle_cells(92, 24, BATTLE_TYPES, (60, 40, 90, 255)), "QDBSEL_ACT2")
    save(battle_cells(128, 20, [f"構え {i}" for i in range(1, 6)], (90, 40, 30, 255)), "QDSTYLE2")
    save(battle_digits(), "QDB_NUM")
    save(gauge_base(), "QDB_HPBASE")
    save(gauge_bar(), "QDB_HPBAR")
    menus.save_all(save)


if __name__ == "__main__":
    main()
