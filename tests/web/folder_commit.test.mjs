// ZelfinPage.commitToFolder on the origin-private file system of the system's headless Chromium:
// each row starts from the same folder, commits the same four changes (two pictures replaced,
// two backups of them added) with the faults of the row injected, and compares the whole folder
// afterwards, name by name and byte by byte, with what the row expects.
//
// About 5 s here, a second of it the browser's start.

import assert from 'node:assert/strict';
import {randomBytes} from 'node:crypto';
import {after, before, describe, test} from 'node:test';
import {fillOpfsFolder, openSession, pageScriptsDir, readOpfsFolder, scriptPage, supportDir} from './harness.mjs';

const oldA = randomBytes(5000);
const oldB = randomBytes(7000);
const newA = randomBytes(6100);
const newB = randomBytes(3300);
const keep = Buffer.from('日本語のメモ\n', 'utf8');

const before_ = [
  {name: 'b.jpg', bytes: oldB},
  {name: 'keep.txt', bytes: keep},
  {name: '写真1.jpg', bytes: oldA},
];

// Replacements first in the list: the function, not the caller, puts the backups first.
const changes = [
  {name: '写真1.jpg', bytes: newA, old: oldA},
  {name: 'b.jpg', bytes: newB, old: oldB},
  {name: '写真1.jpg.bak', bytes: oldA, old: null},
  {name: 'b.jpg.bak', bytes: oldB, old: null},
];

const applied = [
  {name: 'b.jpg', bytes: newB},
  {name: 'b.jpg.bak', bytes: oldB},
  {name: 'keep.txt', bytes: keep},
  {name: '写真1.jpg', bytes: newA},
  {name: '写真1.jpg.bak', bytes: oldA},
];

const intruder = randomBytes(100);

// With four changes, writers 1 to 4 are the temporary files, in the order of `changes`; the
// files are then put in place in the order 写真1.jpg.bak, b.jpg.bak, 写真1.jpg, b.jpg.
const rows = [
  {name: 'replaces two files and adds two backups (the real folder handle)', faults: null,
   expect: applied, result: {ok: true}},
  {name: 'replaces two files and adds two backups, backups first', faults: {},
   expect: applied, result: {ok: true},
   placed: ['move:写真1.jpg.bak', 'move:b.jpg.bak', 'move:写真1.jpg', 'move:b.jpg']},
  {name: 'without move, each file is rewritten through createWritable', faults: {noMove: true},
   expect: applied, result: {ok: true},
   placed: ['write:写真1.jpg.bak', 'write:b.jpg.bak', 'write:写真1.jpg', 'write:b.jpg']},
  {name: 'a move refused onto an existing name falls back to rewriting', faults: {moveRefusesExisting: true},
   expect: applied, result: {ok: true},
   placed: ['move:写真1.jpg.bak', 'move:b.jpg.bak', 'write:写真1.jpg', 'write:b.jpg']},

  {name: 'a progress callback that throws stops nothing', faults: {}, progressThrows: true,
   expect: applied, result: {ok: true}},
  {name: 'temporary files that will not go are named as leftovers of a success',
   faults: {noMove: true, removeTempsFails: true}, tempsLeft: 4, tempsIn: 'leftovers',
   expect: applied, result: {ok: true}},

  {name: 'cancelled before the first file', faults: {}, cancelAfter: 0,
   expect: before_, result: {ok: false, cancelled: true, rolledBack: true}},
  {name: 'cancelled after the first file', faults: {}, cancelAfter: 1,
   expect: before_, result: {ok: false, cancelled: true, rolledBack: true}},
  {name: 'cancelled after the last file is written aside', faults: {}, cancelAfter: 4,
   expect: before_, result: {ok: false, cancelled: true, rolledBack: true}},

  {name: 'phase 1: createWritable throws on the third file', faults: {createWritableFailsAt: [3]},
   expect: before_, result: {ok: false, cancelled: false, failedName: '写真1.jpg.bak', rolledBack: true}},
  {name: 'phase 1: a failure whose temporary files will not go is not rolled back, and names them',
   faults: {createWritableFailsAt: [3], removeTempsFails: true}, tempsLeft: 3, tempsIn: 'undoFailures',
   expect: before_, result: {ok: false, cancelled: false, failedName: '写真1.jpg.bak', rolledBack: false}},
  {name: 'phase 1: the disk fills on closing the second file', faults: {closeFailsAt: [2]},
   expect: before_, result: {ok: false, cancelled: false, failedName: 'b.jpg', rolledBack: true}},

  {name: 'phase 2: move and rewrite both fail on the second file', faults: {moveFailsAt: [2], createWritableFailsAt: [5]},
   expect: before_, result: {ok: false, cancelled: false, failedName: 'b.jpg.bak', rolledBack: true}},
  {name: 'phase 2 without move: the rewrite fails on the second file', faults: {noMove: true, createWritableFailsAt: [6]},
   expect: before_, result: {ok: false, cancelled: false, failedName: 'b.jpg.bak', rolledBack: true}},
  {name: 'phase 2: fails on the second replacement, the first gets its old bytes back',
   faults: {moveFailsAt: [4], createWritableFailsAt: [5]},
   expect: before_, result: {ok: false, cancelled: false, failedName: 'b.jpg', rolledBack: true}},
  {name: 'phase 2 without move: the disk fills on closing the first replacement',
   faults: {noMove: true, closeFailsAt: [7]},
   expect: before_, result: {ok: false, cancelled: false, failedName: '写真1.jpg', rolledBack: true}},
  {name: 'phase 2: the undo fails too and says which file it left',
   faults: {noMove: true, createWritableFailsFrom: 8},
   expect: [{name: 'b.jpg', bytes: oldB}, {name: 'keep.txt', bytes: keep}, {name: '写真1.jpg', bytes: newA}],
   result: {ok: false, cancelled: false, failedName: 'b.jpg', rolledBack: false, undoFailures: ['写真1.jpg']}},

  {name: 'a replaced file changes size while the files are written aside',
   faults: {afterClose: {call: 4, name: 'b.jpg', bytes: intruder}},
   expect: [{name: 'b.jpg', bytes: intruder}, {name: 'keep.txt', bytes: keep}, {name: '写真1.jpg', bytes: oldA}],
   result: {ok: false, cancelled: false, stale: true, failedName: 'b.jpg', rolledBack: true}, reason: /changed/},
  {name: 'a replaced file is removed while the files are written aside',
   faults: {afterClose: {call: 2, name: 'b.jpg', bytes: null}},
   expect: [{name: 'keep.txt', bytes: keep}, {name: '写真1.jpg', bytes: oldA}],
   result: {ok: false, cancelled: false, stale: true, failedName: 'b.jpg', rolledBack: true}, reason: /no longer/},
  {name: 'a backup name is taken while the files are written aside',
   faults: {afterClose: {call: 4, name: 'b.jpg.bak', bytes: intruder}},
   expect: [...before_, {name: 'b.jpg.bak', bytes: intruder}],
   result: {ok: false, cancelled: false, stale: true, failedName: 'b.jpg.bak', rolledBack: true}, reason: /already exists/},
  {name: 'a backup name is taken from the start: nothing is written at all', faults: {},
   start: [...before_, {name: 'b.jpg.bak', bytes: intruder}],
   expect: [...before_, {name: 'b.jpg.bak', bytes: intruder}],
   result: {ok: false, cancelled: false, stale: true, failedName: 'b.jpg.bak', rolledBack: true}, log: []},
  {name: 'a replaced file has another size from the start', faults: {},
   start: [{name: 'b.jpg', bytes: intruder}, ...before_.slice(1)],
   expect: [{name: 'b.jpg', bytes: intruder}, ...before_.slice(1)],
   result: {ok: false, cancelled: false, stale: true, failedName: 'b.jpg', rolledBack: true}, reason: /changed/},
  {name: 'a name given twice is refused before anything is written', faults: {},
   changes: [...changes, {name: 'b.jpg.bak', bytes: newB, old: null}],
   expect: before_, result: {ok: false, cancelled: false, failedName: 'b.jpg.bak', rolledBack: true}, log: [],
   reason: /twice/},
  {name: 'a name with a folder part is refused before anything is written', faults: {},
   changes: [{name: 'sub/写真1.jpg', bytes: newA, old: null}, ...changes],
   expect: before_, result: {ok: false, cancelled: false, failedName: 'sub/写真1.jpg', rolledBack: true}, log: []},
];

function byName(files) {
  return [...files].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
    .map((file) => ({name: file.name, kind: 'file', bytes: Buffer.from(file.bytes)}));
}

function base64(bytes) {
  return bytes === null ? null : Buffer.from(bytes).toString('base64');
}

describe('commitToFolder on the origin-private file system', () => {
  let session;
  let page;

  before(async () => {
    session = await openSession({
      '/page/': pageScriptsDir,
      '/support/': supportDir,
      '/commit.html': scriptPage(['/page/folder_commit.js', '/support/wrapped_folder.js']),
    }, '/commit.html');
    page = session.page;
  });

  after(async () => {
    if (session) await session.close();
  });

  rows.forEach((row, index) => {
    test(row.name, async () => {
      const folder = `case-${index}`;
      await fillOpfsFolder(page, folder, row.start || before_);
      const faults = row.faults && {...row.faults};
      if (faults && faults.afterClose) {
        faults.afterClose = {...faults.afterClose, base64: base64(faults.afterClose.bytes), bytes: undefined};
      }
      const sent = (row.changes || changes).map((change) => ({name: change.name, bytes: base64(change.bytes), old: base64(change.old)}));
      const run = await page.evaluate(async (folderPath, list, faultList, cancelAfter, progressThrows) => {
        const real = await window.ZelfinTest.opfsFolder(folderPath, false);
        const wrapped = faultList ? window.WrappedFolder(real, faultList) : null;
        const progress = [];
        const result = await window.ZelfinPage.commitToFolder(wrapped ? wrapped.handle : real, list.map((change) => ({
          name: change.name,
          bytes: window.ZelfinTest.fromBase64(change.bytes),
          old: change.old === null ? null : window.ZelfinTest.fromBase64(change.old),
        })), {
          onProgress: (done, total) => {
            progress.push([done, total]);
            if (progressThrows) throw new Error('progress display broken');
          },
          isCancelled: () => cancelAfter !== null && progress.length >= cancelAfter,
        });
        return {result, progress, log: wrapped ? wrapped.log : null};
      }, folder, sent, faults, row.cancelAfter === undefined ? null : row.cancelAfter, !!row.progressThrows);

      const after_ = await readOpfsFolder(page, folder);
      const temps = after_.filter((entry) => entry.name.startsWith('zelfin-tmp-')).map((entry) => entry.name);
      assert.equal(temps.length, row.tempsLeft || 0, `temporary files left: ${temps.join(', ')}`);
      assert.deepEqual(after_.filter((entry) => !temps.includes(entry.name)), byName(row.expect));

      const {result} = run;
      if (row.tempsIn) assert.deepEqual([...result[row.tempsIn]].sort(), temps);
      for (const [key, value] of Object.entries(row.result)) assert.deepEqual(result[key], value, `result.${key}`);
      if (!result.ok) {
        assert.equal(result.stale, row.result.stale === true, 'result.stale');
        assert.equal(typeof result.reason, 'string');
        assert.ok(result.reason.length > 0);
      }
      if (row.reason) assert.match(result.reason, row.reason);
      if (row.placed) {
        const placed = run.log.filter((entry) => !entry.startsWith('remove:') &&
                                                 !entry.slice(entry.indexOf(':') + 1).startsWith('zelfin-tmp-'));
        assert.deepEqual(placed, row.placed);
      }
      if (row.log) assert.deepEqual(run.log, row.log);
      if (result.ok) {
        assert.deepEqual(run.progress, Array.from({length: 8}, (_, i) => [i + 1, 8]));
      }
      assert.deepEqual(page.errors, []);
    });
  });

  test('temporary names are short, plain and say whose they are', async () => {
    const folder = 'names';
    await fillOpfsFolder(page, folder, before_);
    // The names are seen while they exist: the wrapper's writers report them as they close.
    const run = await page.evaluate(async (folderPath, list) => {
      const real = await window.ZelfinTest.opfsFolder(folderPath, false);
      const wrapped = window.WrappedFolder(real, {});
      const result = await window.ZelfinPage.commitToFolder(wrapped.handle, list.map((change) => ({
        name: change.name, bytes: window.ZelfinTest.fromBase64(change.bytes), old: null})));
      return {result, log: wrapped.log};
    }, folder, [{name: 'n1.jpg', bytes: 'AQID'}, {name: 'n2.jpg', bytes: ''}]);
    assert.deepEqual(run.result, {ok: true});
    const temps = run.log.filter((entry) => entry.startsWith('write:')).map((entry) => entry.slice('write:'.length));
    assert.equal(temps.length, 2);
    assert.notEqual(temps[0], temps[1]);
    for (const name of temps) assert.match(name, /^zelfin-tmp-[a-z0-9]{8}\.tmp$/);
    const files = await readOpfsFolder(page, folder);
    assert.deepEqual(files.map((file) => file.name), ['b.jpg', 'keep.txt', 'n1.jpg', 'n2.jpg', '写真1.jpg']);
    assert.deepEqual([...files[2].bytes], [1, 2, 3]);
    assert.equal(files[3].bytes.length, 0);
  });
});
