"""Reads a zip archive with Python's own zipfile, a reader independent of the page's writer, and
prints what it found as JSON: the result of testzip() (the first entry whose CRC or header is
wrong, or null), and for each entry its name, flags, method, DOS date and time, sizes, CRC and
SHA-256; with --content the content itself (base64) too."""
import base64
import hashlib
import json
import sys
import zipfile

options = sys.argv[2:]
with zipfile.ZipFile(sys.argv[1]) as archive:
    infos = archive.infolist()
    bad = archive.testzip()
    entries = []
    for info in infos:
        entry = {
            'name': info.filename,
            'flags': info.flag_bits,
            'method': info.compress_type,
            'dateTime': list(info.date_time),
            'size': info.file_size,
            'compressedSize': info.compress_size,
            'crc': info.CRC,
            'headerOffset': info.header_offset,
        }
        data = archive.read(info)
        entry['sha256'] = hashlib.sha256(data).hexdigest()
        if '--content' in options:
            entry['content'] = base64.b64encode(data).decode('ascii')
        entries.append(entry)
    # One write: json.dump writes piece by piece, a system call for each few bytes.
    sys.stdout.write(json.dumps({'testzip': bad, 'entries': entries}))
