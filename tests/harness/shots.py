"""Screenshots of an X display, read pixel by pixel, and colour comparisons."""

import os
import subprocess

from .processes import run
from .waits import wait_for, wait_still


CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"


class Shot:
    """A screenshot of the whole screen, kept as a PNG, with pixel access."""

    def __init__(self, path):
        self.path = path
        run("import", "-window", "root", path, check=True)
        dims = run(CONVERT, path, "-format", "%w %h", "info:").split()
        self.width, self.height = int(dims[0]), int(dims[1])
        self.data = subprocess.run([CONVERT, path, "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True).stdout

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def box(self, box):
        """The pixels of a box (x, y, width, height) as a tuple, for comparing two shots."""
        x, y, w, h = box
        return tuple(self.pixel(x + i, y + j) for j in range(h) for i in range(w))

    def crop(self, box, path):
        x, y, w, h = box
        run(CONVERT, self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path)
        return path


def wait_shot(path, shows, timeout=10.0):
    """Screenshots until shows(shot) is true; returns the last shot either way, so a check
    reports on what the screen showed when the time ran out."""
    last = [None]

    def take():
        last[0] = Shot(path)
        return shows(last[0])

    wait_for(take, timeout, step=0.2)
    return last[0]


def wait_screen_still(timeout=10.0):
    """Waits until two screenshots in a row come out the same (a repaint has landed), and
    returns the last one's pixels."""
    path = os.path.join("/tmp", "gs-still-%d.png" % os.getpid())
    try:
        return wait_still(lambda: Shot(path).data, timeout, repeats=2, step=0.1)
    finally:
        if os.path.exists(path):
            os.unlink(path)


def clear_and_opaque(width, height, alpha, boxes):
    """A fully transparent and a fully opaque spot of an image, each 2 pixels clear of the
    boxes (x, y, width, height) that controls cover and 4 clear of the edges; the opaque one
    below the top 10 rows. None for a kind the image lacks."""
    def covered(x, y):
        return any(bx - 2 <= x < bx + bw + 2 and by - 2 <= y < by + bh + 2 for bx, by, bw, bh in boxes)
    clear = opaque = None
    for y in range(4, height - 4, 3):
        for x in range(4, width - 4, 3):
            if covered(x, y):
                continue
            a = alpha(x, y)
            if a == 0 and clear is None:
                clear = (x, y)
            if a == 255 and opaque is None and y > 10:
                opaque = (x, y)
        if clear and opaque:
            break
    return clear, opaque


def close_colour(a, b, tol=24):
    return a is not None and b is not None and all(abs(p - q) <= tol for p, q in zip(a, b))


def hex_colour(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


class Picture:
    """An RGB picture: a grim screenshot (PPM) or an image file read with GdkPixbuf."""

    def __init__(self, width, height, data, channels=3, stride=None, raw=None):
        self.width, self.height, self.data = width, height, data
        self.channels = channels
        self.stride = stride or width * channels
        self.raw = raw

    @staticmethod
    def from_ppm(raw):
        # P6\n<w> <h>\n<max>\n<bytes>
        parts, pos = [], 0
        while len(parts) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            parts.append(raw[pos:end])
            pos = end
        pos += 1
        if parts[0] != b"P6":
            raise ValueError("not a binary PPM")
        return Picture(int(parts[1]), int(parts[2]), raw[pos:], raw=raw)

    @staticmethod
    def from_file(path):
        import gi
        gi.require_version("GdkPixbuf", "2.0")
        from gi.repository import GdkPixbuf
        pb = GdkPixbuf.Pixbuf.new_from_file(path)
        return Picture(pb.get_width(), pb.get_height(), pb.get_pixels(), pb.get_n_channels(),
                       pb.get_rowstride())

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = y * self.stride + x * self.channels
        return tuple(self.data[i:i + self.channels])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.raw or b"")
