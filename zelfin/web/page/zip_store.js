// A zip archive of stored (uncompressed) entries, made in memory for the page to offer as one
// download. Pictures are already compressed, so storing them costs nothing and keeps the work to
// one copy and one CRC pass over the bytes.
//
// ZelfinPage.makeZip(files) -> Uint8Array
//   files: [{name, bytes, date}] in archive order.
//     name:  a relative name with "/" between folders, any Unicode text; it is written as UTF-8
//            with the "name is UTF-8" flag (general purpose bit 11) so Japanese names survive.
//     bytes: Uint8Array, stored as it is.
//     date:  Date (optional; the time of the call when missing), written as the DOS local date and
//            time, which has a two-second step and spans 1980 to 2107 (dates outside are clamped).
//   Throws an Error, and writes nothing, for what a plain (non-Zip64) archive cannot hold: more
//   than kMaxEntries files or an archive of 4 GiB or more; and for a name that is empty, too long,
//   absolute, holds "\" or a "." / ".." part, or is given twice.
//
// Plain script on the shared namespace: the page inlines its scripts one after another.
var ZelfinPage = ZelfinPage || {};

(function () {
  'use strict';

  var kLocalHeaderSize = 30;
  var kCentralHeaderSize = 46;
  var kEndRecordSize = 22;
  // The end record's count field holds 16 bits, but readers take 0xFFFF there as the sign of a
  // Zip64 archive and go looking for its records: the largest count a plain archive can state
  // unambiguously is one less.
  var kMaxEntries = 0xFFFE;
  // Offsets and sizes are 32-bit fields, and 0xFFFFFFFF is the Zip64 marker in them too.
  var kMaxArchiveSize = 0xFFFFFFFE;
  var kMaxNameBytes = 0xFFFF;
  // Stored entries without Zip64 or encryption need a reader of version 1.0; the upper byte 0 of
  // "made by" says the external attributes are MS-DOS ones (all zero: a plain file).
  var kVersionNeeded = 10;
  var kVersionMadeBy = 20;
  var kFlagUtf8Name = 0x0800;

  var crcTableCache = null;

  // Reflected CRC-32 (the zip and PNG one), polynomial 0x04C11DB7 bit-reversed, eight bytes a
  // step: table k holds the CRC of a byte followed by k zero bytes, so eight lookups advance the
  // CRC by eight bytes. About four times the speed of one lookup a byte, which is the difference
  // between a pause and a wait on 200 MB of pictures.
  function crcTables() {
    if (crcTableCache) return crcTableCache;
    crcTableCache = [];
    for (var k = 0; k < 8; k++) crcTableCache.push(new Int32Array(256));
    var t0 = crcTableCache[0];
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var bit = 0; bit < 8; bit++) c = (c & 1) ? (0xEDB88320 ^ (c >>> 1)) : (c >>> 1);
      t0[n] = c;
    }
    for (var t = 1; t < 8; t++) {
      for (var m = 0; m < 256; m++) {
        var previous = crcTableCache[t - 1][m];
        crcTableCache[t][m] = (previous >>> 8) ^ t0[previous & 0xFF];
      }
    }
    return crcTableCache;
  }

  function crc32(bytes) {
    var tables = crcTables();
    var t0 = tables[0], t1 = tables[1], t2 = tables[2], t3 = tables[3];
    var t4 = tables[4], t5 = tables[5], t6 = tables[6], t7 = tables[7];
    var crc = -1;
    var n = bytes.length;
    var i = 0;
    for (var end8 = n - (n & 7); i < end8; i += 8) {
      crc ^= bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24);
      crc = t7[crc & 0xFF] ^ t6[(crc >>> 8) & 0xFF] ^ t5[(crc >>> 16) & 0xFF] ^ t4[crc >>> 24] ^
            t3[bytes[i + 4]] ^ t2[bytes[i + 5]] ^ t1[bytes[i + 6]] ^ t0[bytes[i + 7]];
    }
    for (; i < n; i++) crc = t0[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    return (crc ^ -1) >>> 0;
  }

  // DOS time: bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2. DOS date: bits 15-9 years since
  // 1980, 8-5 month, 4-0 day. Both in local time, as file managers show and restore them.
  function dosDateTime(date) {
    var year = date.getFullYear();
    if (year < 1980) return {date: (1 << 5) | 1, time: 0};
    if (year > 2107) return {date: (127 << 9) | (12 << 5) | 31, time: (23 << 11) | (59 << 5) | 29};
    return {
      date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    };
  }

  function checkName(name, seen) {
    if (typeof name !== 'string' || name.length === 0) {
      throw new Error('zip: every file needs a non-empty name');
    }
    if (name.charAt(0) === '/' || name.indexOf('\\') >= 0) {
      throw new Error('zip: "' + name + '" must be a relative name with "/" between folders');
    }
    var parts = name.split('/');
    for (var i = 0; i < parts.length; i++) {
      if (parts[i] === '.' || parts[i] === '..' || (parts[i] === '' && i < parts.length - 1)) {
        throw new Error('zip: "' + name + '" has an empty, "." or ".." part');
      }
    }
    if (Object.prototype.hasOwnProperty.call(seen, name)) {
      throw new Error('zip: "' + name + '" is given twice');
    }
    seen[name] = true;
  }

  ZelfinPage.makeZip = function (files) {
    if (!Array.isArray(files)) throw new Error('zip: expected an array of files');
    if (files.length > kMaxEntries) {
      throw new Error('zip: ' + files.length + ' files are more than a plain zip archive holds (at most ' +
                      kMaxEntries + ')');
    }
    var encoder = new TextEncoder();
    var now = new Date();
    var seen = Object.create(null);
    var entries = new Array(files.length);
    // Sizes are summed in doubles, exact far beyond 4 GiB, so the limit check cannot wrap.
    var total = kEndRecordSize;
    for (var i = 0; i < files.length; i++) {
      var file = files[i];
      checkName(file.name, seen);
      if (!(file.bytes instanceof Uint8Array)) {
        throw new Error('zip: the bytes of "' + file.name + '" are not a Uint8Array');
      }
      var nameBytes = encoder.encode(file.name);
      if (nameBytes.length > kMaxNameBytes) {
        throw new Error('zip: the name "' + file.name.slice(0, 40) + '..." is longer than 65535 bytes in UTF-8');
      }
      var date = file.date instanceof Date && !isNaN(file.date.getTime()) ? file.date : now;
      entries[i] = {nameBytes: nameBytes, bytes: file.bytes, dos: dosDateTime(date), crc: 0, offset: 0};
      total += kLocalHeaderSize + kCentralHeaderSize + 2 * nameBytes.length + file.bytes.length;
      if (total > kMaxArchiveSize) {
        throw new Error('zip: the files make an archive of 4 GiB or more, which a plain zip archive cannot hold');
      }
    }

    var out = new Uint8Array(total);
    var view = new DataView(out.buffer);
    var at = 0;
    for (var j = 0; j < entries.length; j++) {
      var e = entries[j];
      e.crc = crc32(e.bytes);
      e.offset = at;
      view.setUint32(at, 0x04034B50, true);
      view.setUint16(at + 4, kVersionNeeded, true);
      view.setUint16(at + 6, kFlagUtf8Name, true);
      view.setUint16(at + 8, 0, true);  // method: stored
      view.setUint16(at + 10, e.dos.time, true);
      view.setUint16(at + 12, e.dos.date, true);
      view.setUint32(at + 14, e.crc, true);
      view.setUint32(at + 18, e.bytes.length, true);  // compressed size
      view.setUint32(at + 22, e.bytes.length, true);  // uncompressed size
      view.setUint16(at + 26, e.nameBytes.length, true);
      view.setUint16(at + 28, 0, true);  // extra field length
      out.set(e.nameBytes, at + kLocalHeaderSize);
      at += kLocalHeaderSize + e.nameBytes.length;
      out.set(e.bytes, at);
      at += e.bytes.length;
    }

    var centralStart = at;
    for (var k = 0; k < entries.length; k++) {
      var c = entries[k];
      view.setUint32(at, 0x02014B50, true);
      view.setUint16(at + 4, kVersionMadeBy, true);
      view.setUint16(at + 6, kVersionNeeded, true);
      view.setUint16(at + 8, kFlagUtf8Name, true);
      view.setUint16(at + 10, 0, true);
      view.setUint16(at + 12, c.dos.time, true);
      view.setUint16(at + 14, c.dos.date, true);
      view.setUint32(at + 16, c.crc, true);
      view.setUint32(at + 20, c.bytes.length, true);
      view.setUint32(at + 24, c.bytes.length, true);
      view.setUint16(at + 28, c.nameBytes.length, true);
      // Extra field, comment, disk number, internal and external attributes: all zero.
      view.setUint32(at + 42, c.offset, true);
      out.set(c.nameBytes, at + kCentralHeaderSize);
      at += kCentralHeaderSize + c.nameBytes.length;
    }

    view.setUint32(at, 0x06054B50, true);
    view.setUint16(at + 8, entries.length, true);  // entries on this disk
    view.setUint16(at + 10, entries.length, true);  // entries in all
    view.setUint32(at + 12, at - centralStart, true);
    view.setUint32(at + 16, centralStart, true);
    return out;
  };

  // Exposed for the tests and for the page's own checks of what it offers.
  ZelfinPage.crc32 = crc32;
  ZelfinPage.kZipMaxEntries = kMaxEntries;
})();
