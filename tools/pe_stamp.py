#!/usr/bin/env python3
# usage: tools/pe_stamp.py SECONDS FILE...
# Writes SECONDS into every time stamp of a Windows program or DLL that the linker fills
# with the time of the link: the file header's, the export table's and the debug
# entries'. The same sources then give the same bytes whenever and wherever they are
# linked. A file with a checksum gets it anew, as Windows computes it.
import struct
import sys


# The image's checksum: its 16-bit words, the checksum's own left out, summed with the
# carries folded back in, plus the file's length.
def pe_checksum(data, at):
    padded = bytes(data[:at]) + b'\0\0\0\0' + bytes(data[at + 4:]) + b'\0' * (len(data) % 2)
    total = 0
    for (word,) in struct.iter_unpack('<H', padded):
        total += word
        total = (total & 0xffff) + (total >> 16)
    return (total + len(data)) & 0xffffffff


def stamp(path, seconds):
    with open(path, 'r+b') as f:
        data = bytearray(f.read())
        pe = struct.unpack_from('<I', data, 0x3c)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            sys.exit(f'pe_stamp: {path} is not a PE file')
        sections, = struct.unpack_from('<H', data, pe + 6)
        optional_size, = struct.unpack_from('<H', data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from('<H', data, optional)
        # PE32+ (64-bit) and PE32 place the data directories differently.
        directories = optional + (112 if magic == 0x20b else 96)
        count, = struct.unpack_from('<I', data, directories - 4)
        checksum = struct.unpack_from('<I', data, optional + 64)[0]
        table = optional + optional_size

        def offset(rva):
            for i in range(sections):
                _, vsize, vaddr, raw_size, raw = struct.unpack_from('<8sIIII', data, table + 40 * i)
                if vaddr <= rva < vaddr + max(vsize, raw_size):
                    return raw + rva - vaddr
            sys.exit(f'pe_stamp: {path}: address {rva:#x} is in no section')

        struct.pack_into('<I', data, pe + 8, seconds)
        export_rva, export_size = struct.unpack_from('<II', data, directories) if count > 0 else (0, 0)
        if export_size:
            struct.pack_into('<I', data, offset(export_rva) + 4, seconds)
        debug_rva, debug_size = struct.unpack_from('<II', data, directories + 48) if count > 6 else (0, 0)
        if debug_size:
            at = offset(debug_rva)
            for entry in range(debug_size // 28):
                struct.pack_into('<I', data, at + 28 * entry + 4, seconds)
        if checksum:
            struct.pack_into('<I', data, optional + 64, pe_checksum(data, optional + 64))
        f.seek(0)
        f.write(data)


seconds = int(sys.argv[1])
for path in sys.argv[2:]:
    stamp(path, seconds)
