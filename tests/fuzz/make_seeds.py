#!/usr/bin/env python3
"""Writes the hand-made PNG and zip seeds of corpus/image, corpus/zip and corpus/fxarchive.

    tests/fuzz/make_seeds.py BUILD_DIR

BUILD_DIR holds the effect archives packed by fxpack (asset-rules/effects/zph/), which are
copied in as the real archives and nested in the bundle seeds. The WebPs come from the PNGs
(cwebp -lossless -exact, cwebp -q 50, webpmux -set exif); the JPEGs are libjpeg's, a few
pixels each. Rerun only to change the seeds: the corpus in the tree is what the tests replay.
"""
import os
import shutil
import struct
import sys
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, 'corpus')


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def png(width, height, depth, colour, rows, extra=b'', interlace=0, palette=None, transparency=None):
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, interlace))
    if palette:
        out += chunk(b'PLTE', palette)
    if transparency:
        out += chunk(b'tRNS', transparency)
    out += extra + chunk(b'IDAT', zlib.compress(b''.join(b'\x00' + r for r in rows), 9))
    return out + chunk(b'IEND', b'')


# A big-endian TIFF block with one tag: orientation 6.
EXIF = b'MM\x00\x2a\x00\x00\x00\x08' + struct.pack('>H', 1) + struct.pack('>HHIHH', 0x0112, 3, 1, 6, 0) + b'\x00' * 4

PNGS = {
    'rgba-3x2.png': png(3, 2, 8, 6, [bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0])] * 2),
    'rgb-exif-orientation6.png': png(2, 3, 8, 2, [bytes([10, 20, 30, 200, 100, 50])] * 3, extra=chunk(b'eXIf', EXIF)),
    'grey-2bit.png': png(5, 5, 2, 0, [bytes([0b00011011, 0b11100100])] * 5),
    'palette-trns.png': png(4, 2, 4, 3, [bytes([0x01, 0x23])] * 2, palette=bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255]),
                            transparency=bytes([0, 255, 128])),
    'rgb16.png': png(2, 2, 16, 2, [bytes(range(12))] * 2),
    'grey-alpha.png': png(2, 2, 8, 4, [bytes([50, 255, 100, 0])] * 2),
    'rgb-1x1-interlaced.png': png(1, 1, 8, 2, [bytes([1, 2, 3])], interlace=1),
    'huge-header.png': png(70000, 70000, 8, 6, [b'']),
}


def entry(name, mode=None, compress=zipfile.ZIP_STORED):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = compress
    if mode is not None:  # unix mode in the external attributes
        info.create_system = 3
        info.external_attr = mode << 16
    return info


def make_zip(path, entries, comment=b'', zip64=False):
    with zipfile.ZipFile(path, 'w') as z:
        z.comment = comment
        for name, data, *rest in entries:
            info = entry(name, rest[1] if len(rest) > 1 else None, rest[0] if rest else zipfile.ZIP_STORED)
            if zip64:
                with z.open(info, 'w', force_zip64=True) as f:
                    f.write(data)
            else:
                z.writestr(info, data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    packed = os.path.join(sys.argv[1], 'asset-rules/effects/zph')
    for name, data in PNGS.items():
        with open(os.path.join(corpus, 'image', name), 'wb') as f:
            f.write(data)

    zips, archives = os.path.join(corpus, 'zip'), os.path.join(corpus, 'fxarchive')
    D, B, L, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_BZIP2, zipfile.ZIP_LZMA, zipfile.ZIP_STORED
    shader = b'void main() { gl_FragColor = vec4(1.0); }\n' * 3
    make_zip(os.path.join(zips, 'stored-with-dirs.zip'),
             [('dir/', b''), ('dir/a.txt', b'hello'), ('b.bin', bytes(range(64)))], comment=b'a comment')
    make_zip(os.path.join(zips, 'deflate-bzip2-lzma.zip'), [('d.fs', shader, D), ('b.fs', shader, B), ('l.fs', shader, L)])
    make_zip(os.path.join(zips, 'zip64.zip'), [('big.txt', shader, D)], zip64=True)
    make_zip(os.path.join(zips, 'symlink.zip'), [('link', b'../../etc/passwd', S, 0o120777), ('f', b'x', S, 0o100644)])
    make_zip(os.path.join(zips, 'empty.zip'), [])
    for kind, key in (('border', 'none'), ('film', 'neutral'), ('fx', 'clean')):
        shutil.copyfile(os.path.join(packed, kind, key + '.zph'), os.path.join(zips, kind + '-' + key + '.zph'))

    films = (b'[{"id": 19001, "key": "test", "name": "Test", "desc": "", "style": "", "filename": "test.png",'
             b' "version": 1.0, "new": true, "bundle": "fuzz", "bundleimg": "fuzz.png"}]')
    presets = (b'[{"id": "p1", "film": 19001, "fx": 20001, "border": 30001, "name": "P", "factory": false,'
               b' "icon": "i.png", "banner": "b.png", "sample": "s.jpg"}]')
    with open(os.path.join(packed, 'film/neutral.zph'), 'rb') as f:
        film = f.read()
    make_zip(os.path.join(zips, 'bundle.zph'),
             [('sql/', b''), ('sql/film_fuzz.json', films, D), ('sql/preset_fuzz.json', presets, D),
              ('film/', b''), ('film/neutral.zph', film), ('icons/', b''), ('icons/test.png', PNGS['rgba-3x2.png'])])
    # Names that try to leave the directory they are unpacked into, and a file before its directory.
    make_zip(os.path.join(zips, 'bundle-hostile.zph'),
             [('../escape.txt', b'x'), ('/absolute.txt', b'x'), ('a\\..\\..\\b.txt', b'x'), ('dir/', b''),
              ('dir/../../up.txt', b'x'), ('link', b'/tmp', S, 0o120777), ('late/x.txt', b'x'), ('late/', b''),
              ('dir/ok.txt', b'ok', D)])
    for name in ('border-none.zph', 'film-neutral.zph', 'fx-clean.zph', 'bundle.zph', 'bundle-hostile.zph',
                 'stored-with-dirs.zip', 'symlink.zip'):
        shutil.copyfile(os.path.join(zips, name), os.path.join(archives, name))


if __name__ == '__main__':
    main()
