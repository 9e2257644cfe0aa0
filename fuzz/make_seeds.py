#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes small seed files for the fuzz harnesses:
python3 make_seeds.py OUT_DIR [ornalume-cli [make_phone_samples [make_metadata_samples]]].

Every seed is made here, by our own writers through ornalume-cli, by libheif and libwebp
through make_phone_samples, by exiv2 through make_metadata_samples (both built with the tests),
or taken from the sample frame library that tools/make_sample_library draws; never from elsewhere.
"""
import os
import struct
import subprocess
import sys
import zlib

out = sys.argv[1]
cli = sys.argv[2] if len(sys.argv) > 2 else None
phone_samples = sys.argv[3] if len(sys.argv) > 3 else None
metadata_samples = sys.argv[4] if len(sys.argv) > 4 else None


def put(harness, name, data):
    os.makedirs(os.path.join(out, harness), exist_ok=True)
    with open(os.path.join(out, harness, name), "wb") as f:
        f.write(data)


def bmp(bits, w, h, compression=0, palette=b"", pixels=b"", header=40):
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(pixels), 2835, 2835, 0, 0)
    off = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels


pal16 = bytes(i % 256 for i in range(64))
put("bmp", "rgb24", bmp(24, 3, 2, pixels=bytes(range(24))))
put("bmp", "pal4", bmp(4, 5, 2, palette=pal16, pixels=b"\x12\x34\x50\x00" * 2))
put("bmp", "rle8", bmp(8, 4, 2, 1, bytes(1024), b"\x03\x01\x00\x03\x02\x03\x04\x00\x00\x00\x00\x02\x01\x00\x02\x05\x00\x01"))
put("bmp", "rle4", bmp(4, 4, 2, 2, pal16, b"\x04\x12\x00\x00\x00\x04\x34\x56\x00\x01"))
put("bmp", "bitfields", bmp(16, 2, 2, 3, struct.pack("<III", 0xF800, 0x07E0, 0x1F), bytes(8)))
put("bmp", "os2", bmp(8, 2, 2, 0, bytes(768), bytes(8), header=12))

pcx = bytearray(128)
pcx[0:4] = b"\x0a\x05\x01\x08"
struct.pack_into("<HHHH", pcx, 4, 0, 0, 3, 1)
pcx[65] = 1
struct.pack_into("<H", pcx, 66, 4)
put("pcx", "pal8", bytes(pcx) + b"\xc4\x07\xc1\xc9\x01\x02\x03" + b"\x0c" + bytes(768))
pcx[65] = 3
put("pcx", "rgb", bytes(pcx) + bytes(range(24)))
pcx[3] = 1
pcx[65] = 4
struct.pack_into("<H", pcx, 66, 2)
put("pcx", "ega", bytes(pcx) + bytes(range(16)))


def tga(kind, depth, w, h, desc, body, cmap=b""):
    hdr = struct.pack("<BBBHHBHHHHBB", 0, 1 if cmap else 0, kind, 0, len(cmap) // 3, 24 if cmap else 0, 0, 0, w, h, depth, desc)
    return hdr + cmap + body


put("tga", "raw24", tga(2, 24, 2, 2, 0x20, bytes(range(12))))
put("tga", "rle32", tga(10, 32, 3, 2, 0x08, b"\x82\x01\x02\x03\x04\x02" + bytes(12)))
put("tga", "mapped", tga(9, 8, 2, 2, 0, b"\x83\x01", bytes(range(6))))
put("tga", "grey16", tga(3, 8, 2, 1, 0, b"\x10\x20"))

put("pnm", "p1", b"P1\n# c\n3 2\n1 0 1\n0 1 0\n")
put("pnm", "p3", b"P3 2 1 255 1 2 3 4 5 6\n")
put("pnm", "p4", b"P4 9 1\n\x80\x80")
put("pnm", "p6_16", b"P6 1 2 65535\n" + bytes(range(12)))


def icon(kind, images):
    d = struct.pack("<HHH", 0, kind, len(images))
    off = 6 + 16 * len(images)
    for im in images:
        d += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(im), off)
        off += len(im)
    return d + b"".join(images)


dib = struct.pack("<IiiHHIIiiII", 40, 2, 4, 1, 32, 0, 0, 0, 0, 0, 0) + bytes(16) + bytes(8)
dib8 = struct.pack("<IiiHHIIiiII", 40, 2, 4, 1, 8, 0, 0, 0, 0, 0, 0) + bytes(1024) + bytes(8) + bytes(8)
put("ico", "two", icon(1, [dib8, dib]))
put("ico", "cursor", icon(2, [dib]))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, colour_type, depth, raw, extra=b""):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


put("libraries", "png_rgba", b"\x01" + png(2, 2, 6, 8, b"\x00" + bytes(8) + b"\x00" + bytes(range(8))))
put("libraries", "png_pal", b"\x02" + png(2, 1, 3, 4, b"\x00\x12", chunk(b"PLTE", bytes(range(9))) + chunk(b"tRNS", b"\x00")))
put("libraries", "png_grey16", b"\x01" + png(1, 1, 0, 16, b"\x00\x12\x34"))
tiff = b"II*\x00" + struct.pack("<I", 8)
entries = [(256, 3, 1, 2), (257, 3, 1, 2), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1), (273, 4, 1, 8 + 2 + 9 * 12 + 4),
           (277, 3, 1, 1), (278, 3, 1, 2), (279, 4, 1, 4)]
tiff += struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHII", *e) for e in entries) + b"\x00\x00\x00\x00" + b"\x10\x80\xf0\x20"
put("libraries", "tiff_grey", b"\x03" + tiff)
# The row readers: the first byte picks PNG, TIFF or WebP (the WebP seeds come with the phone samples).
put("row_decoders", "png_rgb", b"\x00" + png(3, 9, 2, 8, b"".join(b"\x01" + bytes(range(r, r + 9)) for r in range(9))))
put("row_decoders", "png_pal_trns", b"\x00" + png(2, 1, 3, 4, b"\x00\x12", chunk(b"PLTE", bytes(range(9))) + chunk(b"tRNS", b"\x00")))
put("row_decoders", "png_grey16", b"\x00" + png(1, 1, 0, 16, b"\x00\x12\x34"))
put("row_decoders", "tiff_grey", b"\x01" + tiff)
tile_at = 8 + 2 + 10 * 12 + 4
entries = [(256, 3, 1, 5), (257, 3, 1, 3), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1), (277, 3, 1, 1),
           (322, 3, 1, 16), (323, 3, 1, 16), (324, 4, 1, tile_at), (325, 4, 1, 256)]
tiled = (b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)) +
         b"".join(struct.pack("<HHII", *e) for e in entries) + b"\x00\x00\x00\x00" + bytes(range(256)))
put("row_decoders", "tiff_tiled", b"\x01" + tiled)
# Frame definitions and side files of our own sample library, plus a few hand-written quirks.
skin = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Skin")
for entry in sorted(os.listdir(skin)):
    if entry.upper().endswith((".INI", ".KFX")):
        with open(os.path.join(skin, entry), "rb") as f:
            data = f.read()
            put("ini_profile", entry.lower(), data)
            if b"type=canvas" in data:
                put("canvas_frame", entry.lower(), data)
put("canvas_frame", "quirks", b"[Info]\ntype=canvas\n[Canvas]\nmargins=100 0 2.5 1e3\nshape=16384x1\n"
    b"background=blur\nblur_radius=50\ncorner_radius=50\nshadow=25\nshadow_offset=-25 25\n[Caption]\n"
    b"place=above\nheight=100\nbadge=left\n")
put("ini_profile", "quirks", b"\xef\xbb\xbf[Info]\r\ndirection = 0x10\r\n;c\r\n[Velt Info]\r\nDispName=\xbd\xf0\r\nLove=1\n[Skin]\nupleft=-3 ,7\n")

put("registry_file", "hand", b'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume]\n"Logo"=dword:00000002\n'
    b'"PathText"="C:\\\\Pics\\"q\\""\n@="x"\n\n[HKEY_CURRENT_USER\\Software\\Velt\\Ornalume\\Recent]\n"RecentName01"="a"\n')
put("registry_file", "v5", b"\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"N\"=dword:ffffffff\r\n")

for name, ints in (("bordered", (20, 24, 160, 24, 20, 24, 8, 72, 8, 72, 20, 24, 160, 24, 20, 24, 0, 24, 40, 60, 30, 50)),
                   ("wide", (0x40000001, 3, 5, 5, 5, 5, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 2, 2, 63, 63, 10, 10))):
    put("border_pieces", name, struct.pack("<%di" % len(ints), *ints))

if cli:
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        handoff = os.path.join(tmp, "h.tmp")
        for name, photos in (("one", ["/home/u/IMG_0001.JPG"]),
                             ("several", ["/a/b.jpg", "/照片/边框 1.png", "C:\\Pics\\x.bmp"])):
            subprocess.run([cli, "handoff", "write", "--file", handoff] + photos, check=True,
                           stdout=subprocess.DEVNULL)
            with open(handoff, "rb") as f:
                put("handoff", name, f.read())
        env = dict(os.environ, XDG_CONFIG_HOME=tmp)
        subprocess.run([cli, "settings", "set", "Logo", "--dword", "3"], check=True, env=env, stdout=subprocess.DEVNULL)
        subprocess.run([cli, "settings", "set", "AddFilePath", "--text", "/输出/a\"b"], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(tmp, "Velt", "Ornalume.reg"), "rb") as f:
            put("registry_file", "written", f.read())
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "s.ppm")
        with open(src, "wb") as f:
            f.write(b"P6 17 9 255\n" + bytes((i * 7) % 256 for i in range(17 * 9 * 3)))
        dst = os.path.join(tmp, "s.jpg")
        subprocess.run([cli, "convert", src, dst, "--quality", "60"], check=True, stdout=subprocess.DEVNULL)
        with open(dst, "rb") as f:
            put("libraries", "jpeg", b"\x00" + f.read())


def emf(w, h, records, frame=None):
    """An enhanced metafile: header (frame in hundredths of a millimetre at 96 dpi), records, end."""
    body = b"".join(struct.pack("<II", t, 8 + len(p)) + p for t, p in records)
    body += struct.pack("<IIIII", 14, 20, 0, 16, 20)
    fr = frame or (0, 0, round(w * 2540 / 96), round(h * 2540 / 96))
    head = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, w - 1, h - 1, *fr, 0x464D4520, 0x10000, 88 + len(body),
                       len(records) + 2, 2, 0, 0, 0, 0, 1920, 1080, 508, 286)
    return head + body


brush = (39, struct.pack("<IIII", 1, 0, 0x0000FF, 0))
select = (37, struct.pack("<I", 1))
put("emf", "rectangle", emf(40, 30, [brush, select, (43, struct.pack("<4i", 0, 0, 40, 30))]))
put("emf", "ellipse_line", emf(32, 32, [brush, select, (42, struct.pack("<4i", 2, 2, 30, 30)),
                                        (27, struct.pack("<ii", 0, 0)), (54, struct.pack("<ii", 31, 31))]))
put("emf", "polygon16", emf(24, 24, [brush, select, (86, struct.pack("<4iI", 0, 0, 24, 24, 3) + struct.pack("<6h", 0, 0, 23, 0, 12, 23))]))
put("emf", "bounds_only", emf(16, 8, [brush, select, (43, struct.pack("<4i", 0, 0, 16, 8))], frame=(0, 0, 0, 0)))
if phone_samples:
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([phone_samples, tmp], check=True)
        for name in sorted(os.listdir(tmp)):
            with open(os.path.join(tmp, name), "rb") as f:
                data = f.read()
                put("heif" if name.endswith(".heic") else "webp", os.path.splitext(name)[0], data)
                if name.endswith(".webp"):
                    put("row_decoders", "webp_" + os.path.splitext(name)[0], b"\x02" + data)
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([phone_samples, tmp, "colour"], check=True)
        for name in sorted(os.listdir(tmp)):
            with open(os.path.join(tmp, name), "rb") as f:
                data = f.read()
            if name.endswith(".icc"):
                put("colour", "adobe_rgb", data)
                put("colour", "code_points", b"\x0c\x0d" + data[2:])
            elif name.endswith(".heic"):
                put("heif", os.path.splitext(name)[0], data)


# Metadata as a JPEG source carries it, in the harness's segment form: kind, length, payload.
def segment(kind, payload):
    return bytes([kind]) + struct.pack(">H", len(payload)) + payload


def tiff_exif(thumbnail):
    """Little-endian EXIF: Make and Orientation in IFD0, a GPS IFD with a latitude, and an IFD1
    pointing at a 4-byte thumbnail when asked."""
    ifd0_at = 8
    ifd0_size = 2 + 12 * 3 + 4
    make_at = ifd0_at + ifd0_size
    gps_at = make_at + 6
    gps_size = 2 + 12 * 2 + 4
    lat_at = gps_at + gps_size
    ifd1_at = lat_at + 24 if thumbnail else 0
    body = b""
    ifd0 = struct.pack("<H", 3)
    ifd0 += struct.pack("<HHII", 0x010F, 2, 5, make_at)
    ifd0 += struct.pack("<HHI", 0x0112, 3, 1) + struct.pack("<H", 6) + b"\x00\x00"
    ifd0 += struct.pack("<HHII", 0x8825, 4, 1, gps_at)
    ifd0 += struct.pack("<I", ifd1_at)
    body += ifd0 + b"Velt\x00\x00"
    gps = struct.pack("<H", 2) + struct.pack("<HHI", 1, 2, 2) + b"N\x00\x00\x00"
    gps += struct.pack("<HHII", 2, 5, 3, lat_at) + struct.pack("<I", 0)
    body += gps + struct.pack("<6I", 48, 1, 51, 1, 24, 1)
    if thumbnail:
        thumb_at = ifd1_at + 2 + 12 * 2 + 4
        body += struct.pack("<H", 2) + struct.pack("<HHII", 0x0201, 4, 1, thumb_at)
        body += struct.pack("<HHII", 0x0202, 4, 1, 4) + struct.pack("<I", 0) + b"\xff\xd8\xff\xd9"
    return b"II*\x00" + struct.pack("<I", ifd0_at) + body


xmp = (b"http://ns.adobe.com/xap/1.0/\x00<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
       b"xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
       b"xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
       b"xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' exif:GPSLatitude='48,51N' "
       b"photoshop:City='Paris' hdrgm:Version='1.0'/></rdf:RDF></x:xmpmeta>")
iptc = b"\x1c\x02\x05\x00\x06Bridge\x1c\x02\x5a\x00\x05Paris\x1c\x02\x65\x00\x06France"
photoshop = b"Photoshop 3.0\x00" + b"8BIM\x04\x04\x00\x00" + struct.pack(">I", len(iptc)) + iptc + b"\x00"
put("metadata", "camera", segment(1, b"Exif\x00\x00" + tiff_exif(True)) + segment(1, xmp) +
    segment(13, photoshop) + segment(0x10, b"comment"))
put("metadata", "no_thumbnail", segment(1, b"Exif\x00\x00" + tiff_exif(False)))
put("metadata", "mpf_icc", segment(2, b"MPF\x00MM\x00*\x00\x00\x00\x08\x00\x00") +
    segment(2, b"ICC_PROFILE\x00\x01\x01" + bytes(132)) + segment(14, b"Adobe\x00\x64\x00\x00\x00\x00\x01"))
if phone_samples:
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([phone_samples, tmp, "colour"], check=True)
        with open(os.path.join(tmp, "adobe_rgb.icc"), "rb") as f:
            # A photo kept in Adobe RGB with its camera data (kind 0x20: the profile).
            put("metadata", "wide_profile", segment(0x20, f.read()) + segment(1, b"Exif\x00\x00" + tiff_exif(True)) +
                segment(1, xmp) + segment(13, photoshop))
if metadata_samples:
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([metadata_samples, tmp], check=True)
        for name in sorted(os.listdir(tmp)):
            with open(os.path.join(tmp, name), "rb") as f:
                put("photo_metadata", name.replace(".", "_"), f.read())

# Caption templates: 64 bytes of field values (see caption_template_fuzz.cpp), overrides, "--", the template.
values = struct.pack("<ddiiiiHbbbbbddhh", 50.0, 2.8, 1, 250, -2, 200, 2024, 5, 1, 14, 30, 5, 48.85, 2.29, 6000, 4000)
values = values.ljust(64, b"\0")
put("caption_template", "camera", values + b"--\n{Model} \xc2\xb7 {Lens} \xc2\xb7 {FocalLength} {FNumber} {ExposureTime} ISO{ISO}")
put("caption_template", "groups", values + b"Lens=Helios 44-2\nISO=\n--\n[ISO {ISO}] | {Lens} \xe2\x80\xa2 [[x]] {{y}} {Unknown} {Date:%Y\xe5\xb9\xb4%-m\xe6\x9c\x88}")
put("caption_template", "dates", values + b"Date=2020:01:02 03:04:05\n--\n{DateTimeOriginal:%a %A %b %B %F %T %R %D %j %e %I %p %% %-d %Q}")
put("caption_template", "short", b"{GPS} {ExposureBias} {FocalLength35} {Width}x{Height} [{Artist} {Copyright}] {Description")
