"""Screenshots of an X display taken in this process, and the pixel counts the
scenarios ask of them, without a program started for each.

The root window is read with libX11 (XGetImage) and written as a PNG of
8-bit RGB rows, each without a filter; such a file is read back here to
compare two pictures or to count the pixels of one colour. A picture of
another kind (or a display that cannot be read this way) answers None, and
the caller falls back to ImageMagick.
"""
import array
import ctypes
import ctypes.util
import os
import struct
import zlib

_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to what a picture needs.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_xlib = None
_displays = {}


def _library():
    global _xlib
    if _xlib is None:
        try:
            _xlib = ctypes.CDLL("libX11.so.6")
        except OSError:
            # find_library asks ldconfig: a program started, so only when needed.
            name = ctypes.util.find_library("X11")
            _xlib = ctypes.CDLL(name) if name else False
        if _xlib:
            _xlib.XOpenDisplay.restype = ctypes.c_void_p
            _xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            _xlib.XDefaultRootWindow.restype = ctypes.c_ulong
            _xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            _xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
            _xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
            _xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
            _xlib.XGetImage.restype = ctypes.POINTER(_XImage)
            _xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            _xlib.XFree.argtypes = [ctypes.c_void_p]
            _xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return _xlib


def _rgb_rows(display_name):
    """(width, height, the rows of the root window as RGB bytes), or None."""
    xlib = _library()
    if not xlib or not display_name:
        return None
    display = _displays.get(display_name)
    if display is None:
        display = xlib.XOpenDisplay(display_name.encode())
        if not display:
            return None
        _displays[display_name] = display
    screen = xlib.XDefaultScreen(display)
    width, height = xlib.XDisplayWidth(display, screen), xlib.XDisplayHeight(display, screen)
    image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), 0, 0, width, height, _ALL_PLANES, _Z_PIXMAP)
    if not image:
        return None
    try:
        x = image.contents
        # A 24-bit screen in 32-bit pixels, blue first: what Xvfb gives.
        if x.bits_per_pixel != 32 or x.byte_order != 0 or x.red_mask != 0xFF0000 or x.blue_mask != 0xFF:
            return None
        stride = x.bytes_per_line
        data = ctypes.string_at(x.data, stride * height)
    finally:
        xlib.XFree(image.contents.data)
        xlib.XFree(image)
    rows = []
    for y in range(height):
        line = data[y * stride:y * stride + 4 * width]
        rgb = bytearray(3 * width)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    return width, height, rows


def forget(display_name):
    """Closes the link to a display whose server is about to end."""
    display = _displays.pop(display_name, None)
    if display is not None:
        _xlib.XCloseDisplay(display)


def _chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def take(path, display_name):
    """Writes the display's picture to path; False when it cannot be read here."""
    picture = _rgb_rows(display_name)
    if picture is None:
        return False
    width, height, rows = picture
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path + ".part", "wb") as out:
        out.write(_PNG_SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw, 1)) +
                  _chunk(b"IEND", b""))
    os.replace(path + ".part", path)
    return True


def read(path):
    """(width, height, RGB rows) of a PNG that take wrote, else None."""
    try:
        with open(path, "rb") as stream:
            data = stream.read()
    except OSError:
        return None
    if not data.startswith(_PNG_SIGNATURE):
        return None
    at, width, height, packed = len(_PNG_SIGNATURE), None, None, []
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        payload = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", payload)
            if depth != 8 or colour != 2 or interlace != 0:
                return None
        elif kind == b"IDAT":
            packed.append(payload)
        elif kind == b"IEND":
            break
    if width is None:
        return None
    raw = zlib.decompress(b"".join(packed))
    size = 1 + 3 * width
    if len(raw) != size * height:
        return None
    rows = []
    for y in range(height):
        if raw[y * size] != 0:
            return None
        rows.append(raw[y * size + 1:(y + 1) * size])
    return width, height, rows


def differing(a, b):
    """Pixels that differ between two pictures of one size, or None."""
    first, second = read(a), read(b)
    if first is None or second is None or first[:2] != second[:2]:
        return None
    count = 0
    for one, other in zip(first[2], second[2]):
        if one == other:
            continue
        for x in range(0, len(one), 3):
            if one[x:x + 3] != other[x:x + 3]:
                count += 1
    return count


def colour_count(path, rgb, box=None):
    """Pixels of exactly the colour (r, g, b), in the box (x, y, width,
    height) when given; None when the picture is not one of take's."""
    picture = read(path)
    if picture is None:
        return None
    width, height, rows = picture
    x0, y0, w, h = box or (0, 0, width, height)
    wanted = array.array("I", [rgb[0] | rgb[1] << 8 | rgb[2] << 16])
    count = 0
    for row in rows[max(y0, 0):min(y0 + h, height)]:
        part = row[3 * max(x0, 0):3 * min(x0 + w, width)]
        # Pixels as 32-bit words, each padded with a zero byte, counted at C speed.
        padded = bytearray(len(part) // 3 * 4)
        padded[0::4] = part[0::3]
        padded[1::4] = part[1::3]
        padded[2::4] = part[2::3]
        count += array.array("I", bytes(padded)).count(wanted[0])
    return count


def parse_colour(text):
    """(r, g, b) of "#RRGGBB" or "srgb(r,g,b)", else None."""
    text = text.strip()
    if text.startswith("#") and len(text) == 7:
        return tuple(int(text[k:k + 2], 16) for k in (1, 3, 5))
    if text.startswith("srgb(") and text.endswith(")"):
        parts = [p.strip() for p in text[5:-1].split(",")]
        if len(parts) == 3 and all(p.isdigit() for p in parts):
            return tuple(int(p) for p in parts)
    return None
