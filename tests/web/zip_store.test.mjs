// ZelfinPage.makeZip in the system's headless Chromium, its archives read back by Python's
// zipfile (support/zip_check.py), a reader independent of ours; and the road a person takes: files
// chosen in a file input, zipped by the page, saved through an <a download> link.
//
// About 15 s here: the browser's start (1 s), 65534 entries read back by Python (5 s), and
// 200 MB zipped, downloaded and checked (7 s).

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash, randomBytes} from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {captureDownload, openSession, pageScriptsDir, scriptPage, setInputFiles, supportDir} from './harness.mjs';

// Debian's own interpreter where it is there: a version manager's shim in front of python3 can
// cost a second a call.
const python = process.env.ZEL_PYTHON || (fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zelfin-web-zip-'));

function readBack(zipPath, ...options) {
  const args = [path.join(supportDir, 'zip_check.py'), zipPath, ...options];
  return JSON.parse(execFileSync(python, args, {encoding: 'utf8', maxBuffer: 256 * 1024 * 1024}));
}

function readBackBytes(bytes, ...options) {
  const zipPath = path.join(scratch, 'archive.zip');
  fs.writeFileSync(zipPath, bytes);
  return readBack(zipPath, ...options);
}

// The DOS fields of a local time: two-second step, 1980 to 2107.
function dosFields(date) {
  return [date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes(),
          date.getSeconds() & ~1];
}

const kFlagUtf8 = 0x0800;

const contentRows = [
  {name: 'Japanese names, a folder and half-width katakana', files: [
    {name: '写真/表紙.jpg', bytes: randomBytes(3000), date: new Date(2024, 0, 31, 13, 45, 20)},
    {name: 'ﾊﾝｶｸ ｶﾅ.jpg', bytes: randomBytes(10), date: new Date(1999, 11, 31, 23, 59, 58)},
    {name: '①表.txt', bytes: Buffer.from('表\n', 'utf8'), date: new Date(2026, 6, 1, 0, 0, 0)},
  ]},
  {name: 'an empty file', files: [{name: 'empty.jpg', bytes: Buffer.alloc(0), date: new Date(2020, 1, 29, 12, 0, 2)}]},
  {name: 'several files of many sizes', files: Array.from({length: 12}, (_, i) => ({
    name: `p${String(i).padStart(2, '0')}.jpg`, bytes: randomBytes(i * i * 397), date: new Date(2025, i, 1 + i, i, 5 * i, 2 * i)}))},
  {name: 'no files at all', files: []},
  {name: 'dates outside the DOS range are clamped, odd seconds rounded down', files: [
    {name: 'old.jpg', bytes: randomBytes(5), date: new Date(1970, 0, 2, 3, 4, 5)},
    {name: 'far.jpg', bytes: randomBytes(5), date: new Date(2200, 5, 6, 7, 8, 9)},
    {name: 'odd.jpg', bytes: randomBytes(5), date: new Date(2001, 8, 9, 10, 11, 59)},
  ], dates: [[1980, 1, 1, 0, 0, 0], [2107, 12, 31, 23, 59, 58], [2001, 9, 9, 10, 11, 58]]},
  {name: 'no date given: the time of the call', files: [{name: 'now.jpg', bytes: randomBytes(64)}]},
];

// Each is refused with an Error before anything is written. Sizes are made by listing one large
// buffer several times: only the lengths are read before the refusal.
const refusalRows = [
  {name: 'one file more than a plain archive can count', make: 'tooMany', message: /more than a plain zip archive holds/},
  {name: 'files adding up to 4 GiB', make: 'fourGiB', message: /4 GiB/},
  {name: 'a name given twice', files: [{name: 'a.jpg'}, {name: 'a.jpg'}], message: /twice/},
  {name: 'an empty name', files: [{name: ''}], message: /non-empty name/},
  {name: 'an absolute name', files: [{name: '/etc/a.jpg'}], message: /relative/},
  {name: 'a backslash', files: [{name: 'dir\\a.jpg'}], message: /relative/},
  {name: 'a ".." part', files: [{name: 'dir/../a.jpg'}], message: /"\.\."/},
  {name: 'an empty folder part', files: [{name: 'dir//a.jpg'}], message: /empty/},
  {name: 'bytes that are not a Uint8Array', files: [{name: 'a.jpg', notBytes: true}], message: /not a Uint8Array/},
];

describe('makeZip', () => {
  let session;
  let page;

  before(async () => {
    session = await openSession({
      '/page/': pageScriptsDir,
      '/zip.html': scriptPage(['/page/zip_store.js'], `
<input type="file" id="pick" multiple>
<a id="save" download="まとめ.zip">保存</a>
<script>
  // The download road: the chosen files, zipped in the order given, offered through the link.
  document.getElementById('pick').addEventListener('change', async (event) => {
    const files = [];
    for (const file of event.target.files) {
      files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), date: new Date(file.lastModified)});
    }
    window.lastZip = ZelfinPage.makeZip(files);
    const link = document.getElementById('save');
    link.href = URL.createObjectURL(new Blob([window.lastZip], {type: 'application/zip'}));
    link.dataset.ready = String(files.length);
  });
</script>`),
    }, '/zip.html');
    page = session.page;
  });

  after(async () => {
    if (session) await session.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  });

  describe('archives read back by Python\'s zipfile', () => {
    for (const row of contentRows) {
      test(row.name, async () => {
        const sent = row.files.map((file) => ({name: file.name, base64: file.bytes.toString('base64'),
                                               time: file.date ? file.date.getTime() : null}));
        const calledAt = Date.now();
        const base64 = await page.evaluate((list) => window.ZelfinTest.toBase64(window.ZelfinPage.makeZip(list.map((file) => ({
          name: file.name, bytes: window.ZelfinTest.fromBase64(file.base64),
          date: file.time === null ? undefined : new Date(file.time)})))), sent);
        const found = readBackBytes(Buffer.from(base64, 'base64'), '--content');
        assert.equal(found.testzip, null);
        assert.deepEqual(found.entries.map((entry) => entry.name), row.files.map((file) => file.name));
        found.entries.forEach((entry, i) => {
          const file = row.files[i];
          // UTF-8 names and nothing else: no data descriptor, no encryption.
          assert.equal(entry.flags, kFlagUtf8, file.name);
          assert.equal(entry.method, 0, file.name);
          assert.equal(entry.size, file.bytes.length, file.name);
          assert.equal(entry.compressedSize, file.bytes.length, file.name);
          assert.ok(Buffer.from(entry.content, 'base64').equals(file.bytes), `content of ${file.name}`);
          if (row.dates) {
            assert.deepEqual(entry.dateTime, row.dates[i], file.name);
          } else if (file.date) {
            assert.deepEqual(entry.dateTime, dosFields(file.date), file.name);
          } else {
            const [y, mo, d, h, mi, s] = entry.dateTime;
            const stamped = new Date(y, mo - 1, d, h, mi, s).getTime();
            assert.ok(stamped >= calledAt - 3000 && stamped <= Date.now() + 1000, `date of ${file.name}: ${entry.dateTime}`);
          }
        });
      });
    }

    test('the most entries a plain archive holds, each named and placed right', async () => {
      const base64 = await page.evaluate(() => {
        const files = [];
        for (let i = 0; i < window.ZelfinPage.kZipMaxEntries; i++) files.push({name: 'f' + i, bytes: new Uint8Array([i & 255])});
        return window.ZelfinTest.toBase64(window.ZelfinPage.makeZip(files));
      });
      const found = readBackBytes(Buffer.from(base64, 'base64'));
      assert.equal(found.testzip, null);
      const digests = Array.from({length: 256}, (_, b) => createHash('sha256').update(Buffer.from([b])).digest('hex'));
      assert.deepEqual(found.entries.map((entry) => [entry.name, entry.sha256]),
                       Array.from({length: 65534}, (_, i) => [`f${i}`, digests[i & 255]]));
    });
  });

  describe('refusals', () => {
    for (const row of refusalRows) {
      test(row.name, async () => {
        const thrown = await page.evaluate((refusal) => {
          let files;
          if (refusal.make === 'tooMany') {
            const empty = new Uint8Array(0);
            files = Array.from({length: window.ZelfinPage.kZipMaxEntries + 1}, (_, i) => ({name: 'f' + i, bytes: empty}));
          } else if (refusal.make === 'fourGiB') {
            const gib = new Uint8Array(1024 * 1024 * 1024);
            files = [0, 1, 2, 3].map((i) => ({name: 'big' + i, bytes: gib}));
          } else {
            files = refusal.files.map((file) => ({name: file.name, bytes: file.notBytes ? [1, 2, 3] : new Uint8Array(1)}));
          }
          try {
            window.ZelfinPage.makeZip(files);
            return null;
          } catch (error) {
            return {isError: error instanceof Error, message: error.message};
          }
        }, {make: row.make || null, files: row.files || null});
        assert.ok(thrown, 'makeZip accepted it');
        assert.equal(thrown.isError, true);
        assert.match(thrown.message, row.message);
      });
    }
  });

  describe('the download road', () => {
    test('files chosen in a file input, zipped, saved through the link: the same bytes', async () => {
      const chosenDir = fs.mkdtempSync(path.join(scratch, 'chosen-'));
      const chosen = [
        {name: '表紙.jpg', bytes: randomBytes(20000)},
        {name: 'ｶﾀｶﾅ.jpg', bytes: randomBytes(700)},
        {name: 'empty.jpg', bytes: Buffer.alloc(0)},
      ];
      for (const file of chosen) fs.writeFileSync(path.join(chosenDir, file.name), file.bytes);
      await setInputFiles(page, '#pick', chosen.map((file) => path.join(chosenDir, file.name)));
      await page.waitForSelector('#save[data-ready="3"]');
      const saved = await captureDownload(page, () => page.click('#save'));
      const made = Buffer.from(await page.evaluate(() => window.ZelfinTest.toBase64(window.lastZip)), 'base64');
      assert.equal(saved.name, 'まとめ.zip');
      assert.ok(saved.bytes.equals(made), 'the saved file differs from what makeZip returned');
      const found = readBackBytes(saved.bytes, '--content');
      assert.equal(found.testzip, null);
      assert.deepEqual(found.entries.map((entry) => [entry.name, Buffer.from(entry.content, 'base64').toString('hex')]),
                       chosen.map((file) => [file.name, file.bytes.toString('hex')]));
    });

    test('200 MB of pictures: zipped in a few seconds, saved and read back whole', async (t) => {
      const made = await page.evaluate(async () => {
        const files = [];
        let state = 0x12345678;
        for (let i = 0; i < 20; i++) {
          // Arbitrary bytes, cheaply: xorshift over 32-bit words.
          const bytes = new Uint8Array(10 * 1000 * 1000);
          const words = new Uint32Array(bytes.buffer);
          for (let w = 0; w < words.length; w++) {
            state ^= state << 13; state ^= state >>> 17; state ^= state << 5;
            words[w] = state;
          }
          files.push({name: `写真${i}.jpg`, bytes});
        }
        const start = performance.now();
        const zip = window.ZelfinPage.makeZip(files);
        const ms = performance.now() - start;
        const digests = [];
        for (const file of files) {
          digests.push(Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', file.bytes)),
                                  (b) => b.toString(16).padStart(2, '0')).join(''));
        }
        const link = document.getElementById('save');
        link.href = URL.createObjectURL(new Blob([zip], {type: 'application/zip'}));
        return {ms, length: zip.length, digests};
      });
      // One copy and one CRC pass over 200 MB take well under a second here; a writer that
      // pushed bytes one at a time into a growing array would take minutes.
      assert.ok(made.ms < 8000, `makeZip took ${Math.round(made.ms)} ms for 200 MB`);
      const saved = await captureDownload(page, () => page.click('#save'), {timeoutMs: 60000});
      assert.equal(saved.bytes.length, made.length);
      const zipPath = path.join(scratch, 'big.zip');
      fs.writeFileSync(zipPath, saved.bytes);
      const found = readBack(zipPath);
      fs.rmSync(zipPath);
      assert.equal(found.testzip, null);
      assert.deepEqual(found.entries.map((entry) => [entry.name, entry.size, entry.sha256]),
                       made.digests.map((digest, i) => [`写真${i}.jpg`, 10 * 1000 * 1000, digest]));
      t.diagnostic(`makeZip: ${Math.round(made.ms)} ms for 200 MB`);
    });
  });
});
