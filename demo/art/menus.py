"""The pictures of the settings screens, the extras menu and the two galleries (imported by
generate.py).  A sheet holds each item's normal and highlighted faces (a slider's track and its 16 x 16
knob) packed as the engine looks for them (src/screens/SheetPacking.cpp): in item order, normal face
then second face, left to right, a new row below the tallest face when the next would pass 1024 pixels.
The item places repeat the engine's static layouts (src/screens/SettingsLayout.cpp,
src/screens/GalleryScreen.cpp) and the demo's extras grid."""
from PIL import Image, ImageDraw, ImageFont

W, H = 800, 600
FONT_FILE = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"


def font(size):
    return ImageFont.truetype(FONT_FILE, size)


def gradient(top, bottom):
    img = Image.new("RGB", (W, H))
    draw = ImageDraw.Draw(img)
    for y in range(H):
        t = y / (H - 1)
        draw.line((0, y, W, y), fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def heading(img, text, labels=()):
    draw = ImageDraw.Draw(img)
    draw.text((300, 52), text, font=font(26), fill=(250, 245, 230))
    small = font(16)
    for (x, y, word) in labels:
        draw.text((x, y), word, font=small, fill=(230, 230, 245))
    return img


def pair(row, side):
    return (560 if side == 0 else 660, 92 + 34 * row, 90, 24)


NAV = [(20 + 126 * k, 548, 116, 32) for k in range(6)]
NAV_WORDS = ["ヘルプ", "タイトル", "終了", "セーブ", "ロード", "再読込"]
CORNER = [(20, 16, 120, 24), (148, 16, 120, 24), (430, 16, 150, 24), (592, 16, 160, 24)]
CORNER_WORDS = ["設定１", "設定２", "初期値", "閉じる"]

SCREEN1 = ([(160, 92, 108, 24, "ウィンドウ"), (280, 92, 104, 24, "フル"),
            (160, 124, 108, 24, "通常"), (280, 124, 104, 24, "拡大"),
            (160, 156, 224, 24, "")]
           + [(90, y, 268, 16, None) for y in (256, 308, 360, 412)]
           + [pair(r, s) + (w,) for r in range(8) for s, w in enumerate(("オフ", "オン"))]
           + [(440 + 120 * (j % 3), 392 + 32 * (j // 3), 110, 24, f"動作{j}") for j in range(6)]
           + [r + (w,) for r, w in zip(NAV, NAV_WORDS)] + [r + (w,) for r, w in zip(CORNER, CORNER_WORDS)])
LABELS1 = [(20, 96, "表示"), (20, 128, "フル画面"), (20, 160, "解像度"), (90, 234, "文字の速さ"),
           (90, 286, "自動送りの速さ"), (90, 338, "画面効果の時間"), (90, 390, "枠の透明度"),
           (440, 96, "履歴"), (440, 130, "ボタン固定"), (440, 164, "未読スキップ"), (440, 198, "既読自動"),
           (440, 232, "スキップ停止"), (440, 266, "自動停止"), (440, 300, "カーソル消去"), (440, 334, "音声なし非表示"),
           (440, 370, "中ボタン")]


def sound_pair(row, side):
    return (600 if side == 0 else 690, 88 + 36 * row, 80, 24)


SCREEN2 = ([(200, 92 + 44 * k, 268, 16, None) for k in range(6)]
           + [sound_pair(r, s) + (w,) for r in range(6) for s, w in enumerate(("オン", "オフ"))]
           + [(40 + 110 * j, 370, 100, 24, f"声{j + 1}") for j in range(5)]
           + [(200, 410, 80, 24, "オン"), (290, 410, 80, 24, "オフ"), (400, 414, 268, 16, None)]
           + [(200 + 110 * j, 450, 100, 24, f"試聴{j + 1}") for j in range(3)]
           + [(200 + 90 * j, 490, 80, 24, f"方式{j}") for j in range(5)]
           + [r + (w,) for r, w in zip(NAV, NAV_WORDS)] + [r + (w,) for r, w in zip(CORNER, CORNER_WORDS)])
LABELS2 = [(40, 88 + 44 * k, w) for k, w in enumerate(("全体", "音楽", "音声", "効果音", "環境音", "音楽の下げ幅"))] + \
          [(500, 92 + 36 * r, w) for r, w in enumerate(("音声", "音楽", "効果音", "全サウンド", "クリック停止", "環境音"))] + \
          [(40, 414, "声の設定"), (40, 454, "試聴"), (40, 494, "再生方式")]


def plate(draw, x, y, w, h, word, lit):
    face = (236, 214, 180, 235) if lit else (40, 50, 96, 215)
    ink = (90, 30, 40, 255) if lit else (245, 245, 255, 255)
    draw.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=min(8, h // 3), fill=face,
                           outline=(220, 60, 80, 255) if lit else (200, 200, 235, 255), width=2)
    if word:
        size = max(10, min(18, h - 8))
        f = font(size)
        left, top, right, bottom = draw.textbbox((0, 0), word, font=f)
        draw.text((x + (w - (right - left)) // 2 - left, y + (h - (bottom - top)) // 2 - top), word, font=f, fill=ink)


SHEET_WIDTH = 1024


def pack(sizes):
    """Places (normal, second) face sizes as the engine's PackSheetFaces does; None takes no room."""
    x = y = row = 0
    placed = []

    def place(size):
        nonlocal x, y, row
        if size is None:
            return None
        w, h = size
        if x > 0 and x + w > SHEET_WIDTH:
            x, y, row = 0, y + row, 0
        at = (x, y)
        x += w
        row = max(row, h)
        return at

    for normal, second in sizes:
        placed.append((place(normal), place(second)))
    return placed


def sheet(items):
    """Items (x, y, w, h, word): word None is a slider (track and knob), "" a plain plate."""
    sizes = []
    for (x, y, w, h, word) in items:
        if w == 0 or h == 0:
            sizes.append((None, None))
        elif word is None:
            sizes.append(((w, h), (16, 16)))
        else:
            sizes.append(((w, h), (w, h)))
    places = pack(sizes)
    height = max((p[1] + s[1] for ps, ss in zip(places, sizes) for p, s in zip(ps, ss) if p), default=1)
    img = Image.new("RGBA", (SHEET_WIDTH, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for (x, y, w, h, word), (normal, second) in zip(items, places):
        if normal is None:
            continue
        if word is None:
            nx, ny = normal
            draw.rounded_rectangle((nx, ny + 5, nx + w - 1, ny + 10), radius=3, fill=(200, 200, 230, 255))
            kx, ky = second
            draw.ellipse((kx, ky, kx + 15, ky + 15), fill=(236, 90, 110, 255), outline=(255, 255, 255, 255))
            continue
        plate(draw, normal[0], normal[1], w, h, word, False)
        plate(draw, second[0], second[1], w, h, word, True)
    return img


GALLERY_BUTTONS = [((40, 530, 100, 32), "最初"), ((150, 530, 100, 32), "前へ"), ((550, 530, 100, 32), "次へ"),
                   ((660, 530, 100, 32), "最後"), ((330, 530, 140, 32), "戻る")]


def gallery_cell(i):
    return (40 + (i % 5) * 148, 40 + (i // 5) * 116, 140, 105)


def gallery_page(page, hue):
    cells = [gallery_cell(i) for i in range(20)]
    places = pack([((w, h), (w, h)) for (x, y, w, h) in cells])
    height = max(p[1] + 105 for ps in places for p in ps)
    img = Image.new("RGBA", (SHEET_WIDTH, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    for i, ((x, y, w, h), faces) in enumerate(zip(cells, places)):
        base = ((hue[0] + 9 * i) % 256, (hue[1] + 5 * page * 17) % 256, hue[2])
        for side, (ox, oy) in enumerate(faces):
            draw.rectangle((ox, oy, ox + w - 1, oy + h - 1), fill=base + (255,),
                           outline=(255, 230, 120, 255) if side else (30, 30, 50, 255), width=3 if side else 1)
            draw.text((ox + 50, oy + 40), f"{page}-{i + 1}", font=font(20), fill=(255, 255, 255, 255))
    return img


def extras_sheet(cells):
    return sheet([c + ("",) for c in cells])


# The demo's extras grid (its extrasgrid instruction): left 120, top 260, 260 x 60 cells, stepped by 300.
EXTRAS_CELLS = [(120 + 300 * k, 260, 260, 60) for k in range(2)]


def save_all(save):
    save(heading(gradient((24, 30, 70), (60, 40, 90)), "設定画面１", LABELS1), "MENUS_1")
    save(sheet(SCREEN1), "MENUS_1B")
    save(heading(gradient((20, 50, 60), (40, 70, 90)), "設定画面２", LABELS2), "MENUS_2")
    save(sheet(SCREEN2), "MENUS_2B")
    save(heading(gradient((30, 20, 50), (70, 40, 80)), "CG鑑賞"), "MENUCG00")
    save(heading(gradient((20, 30, 50), (40, 60, 80)), "回想"), "MENUH00")
    for page in (1, 2, 3):
        save(gallery_page(page, (120, 60, 150)), f"MenuCG{page}1")
        save(gallery_page(page, (60, 120, 110)), f"MenuH{page}1")
    save(sheet([r + (w,) for r, w in GALLERY_BUTTONS]), "MENUXB")
    save(heading(gradient((40, 24, 40), (90, 50, 70)), "おまけ"), "MENUEX00")
    save(extras_sheet(EXTRAS_CELLS), "MENUEXB")
