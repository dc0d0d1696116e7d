#!/usr/bin/python3
"""Writes a synthetic set of hard pictures of QR symbols, for measuring readers
side by side (bench_recognition --hard-set FOLDER).

Symbols are made by segno (an encoder independent of ours); the pictures are
bent, lit and spoiled with numpy and Pillow. Each picture NAME.png or NAME.jpg
in FOLDER/KIND/ has NAME.txt beside it: the expected text, one line per symbol
(several lines only for the kind "several"). Deterministic: the same seed
gives the same files.

  hard_set.py FOLDER [--per-kind N] [--seed S] [--kinds K1,K2,...]

N pictures a kind (default 10), but always 20 of the kind "steep-angle".

Debian packages: python3-segno, python3-numpy, python3-pil.
"""
import argparse
import io
import math
import os

import numpy as np
import segno
from PIL import Image, ImageDraw, ImageFilter

WORDS = ["库存", "标签", "二维码", "仓库", "第", "号", "测试", "中文", "订单", "编号", "北京", "上海"]


def random_text(rng: np.random.Generator) -> str:
    kind = rng.integers(0, 4)
    if kind == 0:
        return "https://example.com/" + "".join(rng.choice(list("abcdefghijklmnopqrstuvwxyz0123456789/"), int(rng.integers(5, 40))))
    if kind == 1:
        return "".join(rng.choice(WORDS, int(rng.integers(1, 5))))  # short UTF-8 Chinese
    if kind == 2:
        return "".join(rng.choice(list("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"), int(rng.integers(5, 60))))
    return "Item " + str(int(rng.integers(0, 10**9))) + " " + "".join(rng.choice(WORDS, 2))


def symbol(text, module: float, border: int = 4, error: str = "m", dark=0, light=255) -> Image.Image:
    """Gray picture of the symbol, `module` px a module (may be fractional).
    `text` may be bytes: one byte segment without an ECI."""
    q = segno.make_qr(text, error=error, boost_error=False)
    m = np.array([[1 if v else 0 for v in row] for row in q.matrix], dtype=np.uint8)
    m = np.pad(m, border)
    n = m.shape[0]
    base = np.where(m == 1, dark, light).astype(np.uint8)
    img = Image.fromarray(base).resize((max(1, round(n * module)),) * 2, Image.NEAREST if module == int(module) else Image.BILINEAR)
    return img


def noise(img: Image.Image, rng, sigma: float) -> Image.Image:
    a = np.asarray(img).astype(np.float32)
    a += rng.normal(0, sigma, a.shape)
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))


def background(w: int, h: int, rng, busy: bool = False, mode: str = "L") -> Image.Image:
    if not busy:
        level = int(rng.integers(170, 240))
        return Image.new(mode, (w, h), level if mode == "L" else (level,) * 3)
    bg = Image.new("RGB", (w, h), tuple(int(v) for v in rng.integers(60, 200, 3)))
    d = ImageDraw.Draw(bg)
    for _ in range(int(w * h / 4000)):
        x, y = int(rng.integers(0, w)), int(rng.integers(0, h))
        s = int(rng.integers(3, max(4, w // 12)))
        col = tuple(int(v) for v in rng.integers(0, 256, 3))
        if rng.random() < 0.5:
            d.rectangle([x, y, x + s, y + s // 2], fill=col)
        else:
            d.line([x, y, x + int(rng.integers(-s, s)), y + int(rng.integers(-s, s))], fill=col, width=int(rng.integers(1, 4)))
    return bg if mode == "RGB" else bg.convert("L")


PLACED = [0, 0, 0, 0]  # where place() put the last symbol: x, y, width, height


def place(canvas: Image.Image, sym: Image.Image, rng) -> Image.Image:
    x = int(rng.integers(0, max(1, canvas.width - sym.width)))
    y = int(rng.integers(0, max(1, canvas.height - sym.height)))
    canvas.paste(sym.convert(canvas.mode), (x, y))
    PLACED[:] = [x, y, sym.width, sym.height]
    return canvas


def perspective_coeffs(src, dst):
    """Pillow's 8 coefficients mapping output points dst onto input points src."""
    a = []
    b = []
    for (x, y), (u, v) in zip(dst, src):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b += [u, v]
    return np.linalg.solve(np.array(a, dtype=np.float64), np.array(b, dtype=np.float64)).tolist()


def remap(a: np.ndarray, mx: np.ndarray, my: np.ndarray, fill: int) -> np.ndarray:
    """Bilinear sampling of a at (mx, my)."""
    h, w = a.shape
    x0 = np.floor(mx).astype(int)
    y0 = np.floor(my).astype(int)
    fx, fy = mx - x0, my - y0
    out = np.full(mx.shape, float(fill))
    ok = (x0 >= 0) & (y0 >= 0) & (x0 < w - 1) & (y0 < h - 1)
    x0c, y0c = np.clip(x0, 0, w - 2), np.clip(y0, 0, h - 2)
    v = (a[y0c, x0c] * (1 - fx) * (1 - fy) + a[y0c, x0c + 1] * fx * (1 - fy) +
         a[y0c + 1, x0c] * (1 - fx) * fy + a[y0c + 1, x0c + 1] * fx * fy)
    out[ok] = v[ok]
    return out


# ---- the kinds ------------------------------------------------------------------

def k_inverted(rng, text):
    s = symbol(text, rng.uniform(3, 8), border=int(rng.integers(2, 5)), dark=255, light=int(rng.integers(0, 60)))
    c = place(background(s.width + 200, s.height + 160, rng).point(lambda v: 255 - v), s, rng)
    return noise(c, rng, 6), "png"


def k_mirrored(rng, text):
    s = symbol(text, rng.uniform(3, 8)).transpose(Image.FLIP_LEFT_RIGHT)
    if rng.random() < 0.5:
        s = s.point(lambda v: 255 - v)  # mirrored and inverted (seen from behind a lit screen)
    c = place(background(s.width + 200, s.height + 160, rng), s, rng)
    return noise(c, rng, 6).rotate(float(rng.uniform(-20, 20)), resample=Image.BILINEAR, fillcolor=200), "png"


def k_small_modules(rng, text):
    s = symbol(text, rng.uniform(1.0, 2.0), border=4)
    c = place(background(s.width + 120, s.height + 90, rng), s, rng)
    return c, "png"


def k_large_picture(rng, text):
    c = background(6000, 4000, rng, busy=True)
    s = symbol(text, rng.uniform(6, 14))
    c = place(c, s, rng)
    return noise(c, rng, 4), "jpg"


def k_uneven_light(rng, text):
    s = symbol(text, rng.uniform(4, 9))
    c = place(background(s.width + 300, s.height + 300, rng), s, rng)
    a = np.asarray(c).astype(np.float32)
    h, w = a.shape
    yy, xx = np.mgrid[0:h, 0:w]
    ang = rng.uniform(0, 2 * math.pi)
    t = ((xx - w / 2) * math.cos(ang) + (yy - h / 2) * math.sin(ang)) / max(w, h) + 0.5
    lo = rng.uniform(0.15, 0.35)
    a = a * (lo + (1 - lo) * np.clip(t, 0, 1))
    return noise(Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)), rng, 5), "jpg"


def k_glare(rng, text):
    s = symbol(text, rng.uniform(4, 9))
    c = place(background(s.width + 200, s.height + 200, rng), s, rng)
    a = np.asarray(c).astype(np.float32)
    h, w = a.shape
    yy, xx = np.mgrid[0:h, 0:w]
    shape = rng.integers(0, 3)
    sx, sy, sw, sh = PLACED  # the glare falls on the symbol
    cx, cy = sx + rng.uniform(0.25, 0.75) * sw, sy + rng.uniform(0.25, 0.75) * sh
    r = rng.uniform(0.08, 0.2) * min(sw, sh) * 1.5
    if shape == 0:  # round highlight
        g = np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (2 * r * r))
    elif shape == 1:  # a stripe, as from a window
        ang = rng.uniform(0, math.pi)
        dist = (xx - cx) * math.cos(ang) + (yy - cy) * math.sin(ang)
        g = np.exp(-(dist ** 2) / (2 * (r / 2) ** 2))
    else:  # an oblong blob
        g = np.exp(-(((xx - cx) / (2 * r)) ** 2 + ((yy - cy) / (r / 1.5)) ** 2) / 2)
    strength = rng.uniform(0.6, 0.95)
    a = a + (255 - a) * strength * g  # washes dark modules out toward white
    return noise(Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)), rng, 4), "jpg"


def k_perspective(rng, text):
    s = symbol(text, rng.uniform(5, 9))
    pad = s.width // 8
    c = place(background(s.width + 2 * pad, s.height + 2 * pad, rng), s, rng)
    w, h = c.size
    far = rng.uniform(0.30, 0.55)  # the far side's length against the near side
    inset = (1 - far) / 2 * w
    side = rng.integers(0, 2)
    if side == 0:
        dst = [(inset, 0), (w - inset, 0), (w, h), (0, h)]
    else:
        dst = [(0, inset), (w, 0), (w, h), (0, h - inset)]
    src = [(0, 0), (w, 0), (w, h), (0, h)]
    out = c.transform((w, h), Image.PERSPECTIVE, perspective_coeffs(src, dst), Image.BILINEAR, fillcolor=190)
    return noise(out, rng, 4), "jpg"


def k_steep_angle(rng, text):
    """Photographed at a steep angle: the far side 30 % to 47 % shorter than the
    near one, as a pinhole camera sees a symbol tilted away from it (so the
    symbol is also foreshortened along the tilt), from any of the four sides,
    turned a little, the far part slightly out of focus."""
    s = symbol(text, rng.uniform(5, 9))
    pad = s.width // 2
    c = place(background(s.width + 2 * pad, s.height + 2 * pad, rng), s, rng)
    w, h = c.size
    x0, y0, sw, sh = PLACED
    far = rng.uniform(0.53, 0.70)  # the far side's length against the near side
    # Symbol tilted by t (37 to 64 degrees) away from a camera at distance z
    # (in symbol sides) from its centre: the near edge at z - sin(t) / 2, the
    # far one at z + sin(t) / 2, which sets z.
    sin_t = rng.uniform(0.6, 0.9)
    z = sin_t * (1 + far) / (2 * (1 - far))
    cos_t = math.sqrt(1 - sin_t * sin_t)

    def seen(u, v):  # u, v in -0.5..0.5 on the symbol, v = -0.5 the far edge
        depth = z - v * sin_t
        return u / depth, v * cos_t / depth

    corners = [seen(-0.5, -0.5), seen(0.5, -0.5), seen(0.5, 0.5), seen(-0.5, 0.5)]
    near = corners[2][0] - corners[3][0]
    side = int(rng.integers(0, 4))  # which side is far: top, right, bottom, left
    t = math.radians(90 * side + rng.uniform(-15, 15))
    cx, cy = x0 + sw / 2, y0 + sh / 2
    dst = []
    for i in range(4):
        # the symbol's corner i (clockwise from top left) after turning by side
        px, py = corners[(i - side) % 4]
        px, py = px / near * sw, py / near * sh
        dst.append((cx + px * math.cos(t) - py * math.sin(t), cy + px * math.sin(t) + py * math.cos(t)))
    quad = [(x0, y0), (x0 + sw, y0), (x0 + sw, y0 + sh), (x0, y0 + sh)]
    out = c.transform((w, h), Image.PERSPECTIVE, perspective_coeffs(quad, dst), Image.BILINEAR, fillcolor=190)
    out = out.filter(ImageFilter.GaussianBlur(rng.uniform(0.4, 1.0)))
    return noise(out, rng, 4), "jpg"


GBK_WORDS = ["库存", "标签", "二维码", "仓库", "订单", "编号", "北京市", "上海", "欢迎光临", "扫码关注",
             "微信", "支付宝", "电话：", "地址：", "姓名：", "张伟", "李娜", "王芳", "，", "。", "！"]


def k_gbk_text(rng, text):
    """Chinese text in GBK bytes without an ECI, as most Chinese generators
    write it, photographed slightly off square."""
    words = list(rng.choice(GBK_WORDS, int(rng.integers(1, 8))))
    if rng.random() < 0.5:
        words.append(str(int(rng.integers(0, 10**8))))
    chinese = "".join(words)
    s = symbol(chinese.encode("gbk"), rng.uniform(4, 8))
    pad = s.width // 6
    c = place(background(s.width + 2 * pad, s.height + 2 * pad, rng), s, rng)
    w, h = c.size
    j = [(float(rng.uniform(0, w * 0.05)), float(rng.uniform(0, h * 0.05))) for _ in range(4)]
    dst = [(j[0][0], j[0][1]), (w - j[1][0], j[1][1]), (w - j[2][0], h - j[2][1]), (j[3][0], h - j[3][1])]
    src = [(0, 0), (w, 0), (w, h), (0, h)]
    out = c.transform((w, h), Image.PERSPECTIVE, perspective_coeffs(src, dst), Image.BILINEAR, fillcolor=190)
    return noise(out, rng, 3), "jpg", [chinese]


def k_cylinder(rng, text):
    s = symbol(text, rng.uniform(5, 9))
    c = place(background(s.width + 80, s.height + 80, rng), s, rng)
    a = np.asarray(c).astype(np.float32)
    h, w = a.shape
    radius = w / rng.uniform(1.6, 2.4)  # symbol wraps a good part of the way round
    ox = np.arange(w) - w / 2
    # Output column ox sees the label at arc length radius * asin(ox / radius).
    inside = np.abs(ox) < radius
    arc = np.where(inside, radius * np.arcsin(np.clip(ox / radius, -1, 1)), 1e9)
    mx = np.tile(arc + w / 2, (h, 1))
    my = np.tile(np.arange(h)[:, None].astype(float), (1, w))
    shade = np.tile(np.sqrt(np.clip(1 - (ox / radius) ** 2, 0, 1)) * 0.5 + 0.5, (h, 1))
    out = remap(a, mx, my, 120) * shade
    img = Image.fromarray(np.clip(out, 0, 255).astype(np.uint8))
    if rng.random() < 0.5:
        img = img.rotate(90, expand=True)
    return noise(img, rng, 4), "png"


def k_motion_blur(rng, text):
    s = symbol(text, rng.uniform(5, 9))
    c = place(background(s.width + 120, s.height + 120, rng), s, rng)
    length = int(rng.integers(3, 9))
    ang = rng.uniform(0, 180)
    k = np.zeros((length * 2 + 1, length * 2 + 1), dtype=np.float32)
    for t in np.linspace(-length, length, 4 * length + 1):
        k[int(round(length + t * math.sin(math.radians(ang)))), int(round(length + t * math.cos(math.radians(ang))))] = 1
    k /= k.sum()
    a = np.asarray(c).astype(np.float32)
    out = np.zeros_like(a)
    ys, xs = np.nonzero(k)
    for y, x in zip(ys, xs):
        out += k[y, x] * np.roll(np.roll(a, y - length, 0), x - length, 1)
    return noise(Image.fromarray(np.clip(out, 0, 255).astype(np.uint8)), rng, 3), "png"


def k_screenshot_jpeg(rng, text):
    s = symbol(text, int(rng.integers(2, 4)))
    c = background(s.width + 400, s.height + 300, rng, mode="RGB")
    d = ImageDraw.Draw(c)
    for i in range(12):
        y = int(rng.integers(0, c.height))
        d.rectangle([10, y, c.width - 10, y + 10], fill=tuple(int(v) for v in rng.integers(0, 256, 3)))
    c = place(c, s, rng)
    buf = io.BytesIO()
    c.save(buf, "JPEG", quality=int(rng.integers(8, 25)))
    return Image.open(io.BytesIO(buf.getvalue())), "jpg-as-is"


def k_busy_background(rng, text):
    s = symbol(text, rng.uniform(4, 8), border=int(rng.integers(2, 5)))
    c = place(background(s.width * 2, int(s.height * 1.6), rng, busy=True), s, rng)
    return noise(c, rng, 4), "jpg"


def k_logo(rng, text):
    s = symbol(text, rng.uniform(5, 9), error="h").convert("RGB")
    share = rng.uniform(0.10, 0.25)  # of the symbol's area, quiet zone excluded
    inner = s.width - 8 * (s.width / (len(segno.make_qr(text, error="h", boost_error=False).matrix) + 8))
    side = int(inner * math.sqrt(share))
    logo = Image.new("RGB", (side, side), tuple(int(v) for v in rng.integers(0, 256, 3)))
    ImageDraw.Draw(logo).ellipse([side // 6, side // 6, side * 5 // 6, side * 5 // 6], fill=(255, 255, 255))
    s.paste(logo, ((s.width - side) // 2, (s.height - side) // 2))
    c = place(background(s.width + 100, s.height + 100, rng, mode="RGB"), s, rng)
    return noise(c.convert("L"), rng, 3).convert("RGB"), "png"


COLOUR_PAIRS = [((20, 40, 140), (250, 230, 90)), ((180, 20, 20), (255, 255, 255)), ((20, 110, 40), (220, 220, 220)),
                ((90, 40, 120), (240, 200, 220)), ((0, 90, 160), (200, 230, 250)), ((120, 70, 20), (250, 200, 120))]


def k_colour_pairs(rng, text):
    dark, light = COLOUR_PAIRS[int(rng.integers(0, len(COLOUR_PAIRS)))]
    s = symbol(text, rng.uniform(4, 8))
    a = np.asarray(s)
    rgb = np.where(a[..., None] < 128, np.array(dark), np.array(light)).astype(np.uint8)
    c = place(background(s.width + 120, s.height + 120, rng, mode="RGB"), Image.fromarray(rgb), rng)
    return c, "png"


def k_moire(rng, text):
    s = symbol(text, rng.uniform(3, 5))
    c = place(background(s.width + 60, s.height + 60, rng), s, rng)
    # The screen: each picture pixel as 3 x 3 sub-pixels with dark gaps.
    a = np.asarray(c).astype(np.float32)
    big = np.kron(a, np.ones((3, 3), dtype=np.float32))
    mask = np.tile(np.array([[1, 1, 0.35], [1, 1, 0.35], [0.35, 0.35, 0.35]], dtype=np.float32), (a.shape[0], a.shape[1]))
    screen = Image.fromarray(np.clip(big * mask, 0, 255).astype(np.uint8))
    # The camera: a little turned, sampled at a scale that beats with the grid.
    screen = screen.rotate(float(rng.uniform(-4, 4)), resample=Image.NEAREST, fillcolor=40)
    f = rng.uniform(0.34, 0.62)
    photo = screen.resize((int(screen.width * f), int(screen.height * f)), Image.NEAREST)
    return noise(photo, rng, 5), "jpg"


def k_several(rng, text):
    texts = [text] + [random_text(rng) for _ in range(int(rng.integers(1, 4)))]
    syms = [symbol(t, rng.uniform(3, 6)) for t in texts]
    w = sum(s.width for s in syms) + 40 * (len(syms) + 1)
    h = max(s.height for s in syms) + 120
    c = background(w, h, rng)
    x = 40
    for s in syms:
        c.paste(s, (x, int(rng.integers(20, h - s.height - 20))))
        x += s.width + 40
    return noise(c, rng, 4), "png", texts


def k_narrow_quiet_zone(rng, text):
    s = symbol(text, rng.uniform(4, 8), border=int(rng.integers(0, 2)))
    c = place(background(s.width + 160, s.height + 160, rng, busy=rng.random() < 0.5), s, rng)
    return noise(c, rng, 4), "png"


KINDS = {
    "inverted": k_inverted, "mirrored": k_mirrored, "small-modules": k_small_modules,
    "large-6000px": k_large_picture, "uneven-light": k_uneven_light, "glare": k_glare,
    "perspective": k_perspective, "cylinder": k_cylinder, "motion-blur": k_motion_blur,
    "screenshot-jpeg": k_screenshot_jpeg, "busy-background": k_busy_background, "logo": k_logo,
    "colour-pairs": k_colour_pairs, "screen-moire": k_moire, "several": k_several,
    "narrow-quiet-zone": k_narrow_quiet_zone, "steep-angle": k_steep_angle, "gbk-text": k_gbk_text,
}

# Kinds with a count of their own, whatever --per-kind says.
COUNT = {"steep-angle": 20}


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--per-kind", type=int, default=10)
    ap.add_argument("--seed", type=int, default=2026)
    ap.add_argument("--kinds", default=",".join(KINDS))
    args = ap.parse_args()
    for ki, kind in enumerate(args.kinds.split(",")):
        folder = os.path.join(args.folder, kind)
        os.makedirs(folder, exist_ok=True)
        for i in range(COUNT.get(kind, args.per_kind)):
            rng = np.random.default_rng([args.seed, ki, i])
            text = random_text(rng)
            made = KINDS[kind](rng, text)
            img, fmt = made[0], made[1]
            texts = made[2] if len(made) > 2 else [text]
            name = os.path.join(folder, f"{i:03d}")
            if fmt == "jpg-as-is":
                img.save(name + ".jpg", "JPEG", quality=95)
            elif fmt == "jpg":
                img.convert("RGB").save(name + ".jpg", "JPEG", quality=85)
            else:
                img.save(name + ".png")
            with open(name + ".txt", "w", encoding="utf-8") as f:
                f.write("\n".join(texts))


if __name__ == "__main__":
    main()
