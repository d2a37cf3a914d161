# A text as the window draws it, for finding it in a screenshot: DejaVu Sans at a 15-pixel line
# height, each glyph at its own advance (no kerning), coverage antialiasing, the baseline on a whole pixel.
import numpy as np
from PIL import Image, ImageDraw, ImageFont

K = 8  # drawn this many times larger, then boxed down
FONT = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", round(15 * 2048 / 2384 * K))


def drawn(text):
    """The text's grey coverage, cut to its ink with a pixel of margin, as float32."""
    width = int(sum(FONT.getlength(c) for c in text)) + 4 * K
    im = Image.new("L", (width + K - width % K, 24 * K), 0)
    d = ImageDraw.Draw(im)
    x = 2 * K
    for c in text:
        d.text((x, 18 * K), c, fill=255, font=FONT, anchor="ls")
        x += FONT.getlength(c)
    a = np.asarray(im.resize((im.width // K, im.height // K), Image.BOX))
    ys, xs = np.nonzero(a > 8)
    return a[ys.min() - 1:ys.max() + 2, xs.min() - 1:xs.max() + 2].astype(np.float32)
