// Writes the applier's results into a folder the user chose (a FileSystemDirectoryHandle from
// showDirectoryPicker, or the origin-private folder in the tests), as close to all-or-nothing as
// the browser's file system interface allows.
//
// ZelfinPage.commitToFolder(dirHandle, changes, options) -> Promise of a result
//   changes: [{name, bytes, old}]
//     name:  a file name directly in dirHandle (no "/" or "\").
//     bytes: Uint8Array, the file's new content.
//     old:   Uint8Array, the content the file has now and which is being replaced; or null for a
//            file that must not exist yet (a backup, a new picture).
//   options: {onProgress(done, total), isCancelled()}, both optional. total is twice the number
//            of changes: one step per file written aside, one per file put in place.
//   Resolves (never rejects) with {ok: true}, with leftovers naming temporary files that were in
//   place but could not be removed when there were any; or with {ok: false, cancelled, stale,
//   failedName, reason, rolledBack, undoFailures}: stale when the folder no longer matches the
//   changes (a replaced file gone or of another size, a new name taken), reason English for the
//   page's log, failedName the file concerned (null when none is), rolledBack false when the
//   folder could not be brought back as it was, undoFailures then naming the files left
//   otherwise.
//
// What it guarantees:
// - Phase 1 writes each change's bytes whole to a temporary file beside its target, under a name
//   that did not exist ("zelfin-tmp-" + 8 random letters and digits + ".tmp": short, plain ASCII,
//   valid on Windows and macOS file systems, and saying whose it is). Nothing of the recipient's
//   files changes before phase 2. A cancel (isCancelled() is asked before each file and after the
//   last) or a failure here removes the temporary files and leaves the folder as it was.
// - Phase 2 starts only when every temporary file is complete and the folder still matches what
//   the changes were made for: every replaced file is there with the size of its `old`, and every
//   new name is free. Otherwise nothing is replaced. (The browser gives no lock: another program
//   changing a file between this check and its replacement is not seen.) Phase 2 is not
//   cancelled: it is one rename or one rewrite per file.
// - In phase 2 new files go first (so a backup is in place before the file it keeps is touched),
//   then the replacements. Each file is replaced whole: the complete temporary file is moved onto
//   its name, or, where the browser has no move or refuses to move onto an existing name, the
//   file is rewritten through createWritable(), which Chromium writes into a swap file beside the
//   target (NAME.crswap on a chosen folder) and swaps in on close(). A reader sees either all the
//   old content or all the new, never a mix; but the files change one after another, not at once.
// - A failure in phase 2 writes the `old` bytes back into every file already replaced (whole, the
//   same way), removes every new file already made, and removes the temporary files.
// - If the browser or the machine stops midway: in phase 1 the recipient's files are untouched and
//   the leftovers are zelfin-tmp-*.tmp files (and perhaps a .crswap file of one of them), all
//   safe to delete. In phase 2 each file is wholly old or wholly new; the new content of the files
//   not yet put in place is in the zelfin-tmp-*.tmp files, and the old content of the files
//   already replaced is only where the caller made a new file of it (the applier's backups, put in
//   place before any replacement); a rewrite cut short leaves its NAME.crswap beside the intact
//   old file. How much of a completed rename or close survives a power cut depends on the
//   operating system: the interface offers no way to ask for a flush to disk.
//
// Plain script on the shared namespace: the page inlines its scripts one after another.
var ZelfinPage = ZelfinPage || {};

(function () {
  'use strict';

  var kTempPrefix = 'zelfin-tmp-';
  var kTempSuffix = '.tmp';
  var kTempRandomLength = 8;
  var kTempNameTries = 32;

  function describe(error) {
    if (error && typeof error === 'object' && error.name && error.message) return error.name + ': ' + error.message;
    return String(error);
  }

  function bytesEqual(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // {kind: 'file', handle}, {kind: 'other'} (a folder stands there) or null (the name is free).
  // Other errors propagate: a folder we cannot look into is no folder to write into.
  async function probe(dir, name) {
    try {
      return {kind: 'file', handle: await dir.getFileHandle(name)};
    } catch (error) {
      if (error && error.name === 'NotFoundError') return null;
      if (error && error.name === 'TypeMismatchError') return {kind: 'other'};
      throw error;
    }
  }

  async function readIfPresent(dir, name) {
    var found = await probe(dir, name);
    if (!found || found.kind !== 'file') return null;
    return new Uint8Array(await (await found.handle.getFile()).arrayBuffer());
  }

  async function writeWhole(handle, bytes) {
    var writable = await handle.createWritable({keepExistingData: false});
    try {
      await writable.write(bytes);
      await writable.close();
    } catch (error) {
      // Dropping the swap file keeps the target as it was.
      try { await writable.abort(); } catch (ignored) { /* already closed or failed */ }
      throw error;
    }
  }

  async function removeIfPresent(dir, name) {
    try {
      await dir.removeEntry(name);
    } catch (error) {
      if (!error || error.name !== 'NotFoundError') throw error;
    }
  }

  function randomLetters(count) {
    var alphabet = 'abcdefghijklmnopqrstuvwxyz0123456789';
    var random = new Uint8Array(count);
    crypto.getRandomValues(random);
    var text = '';
    for (var i = 0; i < count; i++) text += alphabet.charAt(random[i] % 36);
    return text;
  }

  async function freeTempName(dir, taken) {
    for (var i = 0; i < kTempNameTries; i++) {
      var name = kTempPrefix + randomLetters(kTempRandomLength) + kTempSuffix;
      if (taken[name]) continue;
      if (await probe(dir, name) === null) {
        taken[name] = true;
        return name;
      }
    }
    throw new Error('no free temporary name found in the folder');
  }

  // The first change that cannot be done as asked, or null.
  function checkChanges(changes) {
    if (!Array.isArray(changes)) return {name: null, reason: 'the changes are not a list'};
    var seen = Object.create(null);
    for (var i = 0; i < changes.length; i++) {
      var change = changes[i];
      var name = change && change.name;
      if (typeof name !== 'string' || name === '' || name === '.' || name === '..' || /[\/\\]/.test(name)) {
        return {name: typeof name === 'string' ? name : null, reason: 'a change needs a plain file name'};
      }
      if (seen[name]) return {name: name, reason: name + ' is given twice'};
      seen[name] = true;
      if (!(change.bytes instanceof Uint8Array)) return {name: name, reason: 'the new content of ' + name + ' is not a Uint8Array'};
      if (change.old !== null && !(change.old instanceof Uint8Array)) {
        return {name: name, reason: 'the old content of ' + name + ' must be a Uint8Array or null'};
      }
    }
    return null;
  }

  // The first change the folder no longer matches, or null.
  async function checkFolder(dir, changes) {
    for (var i = 0; i < changes.length; i++) {
      var change = changes[i];
      var found = await probe(dir, change.name);
      if (change.old === null) {
        if (found) return {name: change.name, reason: change.name + ' already exists in the folder'};
        continue;
      }
      if (!found || found.kind !== 'file') return {name: change.name, reason: change.name + ' is no longer in the folder'};
      var size = (await found.handle.getFile()).size;
      if (size !== change.old.length) {
        return {name: change.name, reason: change.name + ' changed since it was read (' + change.old.length +
                ' bytes then, ' + size + ' now)'};
      }
    }
    return null;
  }

  // Removes the temporary files; the recipient's files were not touched.
  async function abandon(dir, temps, outcome) {
    var undoFailures = [];
    for (var i = 0; i < temps.length; i++) {
      try {
        await removeIfPresent(dir, temps[i].tempName);
      } catch (error) {
        undoFailures.push(temps[i].tempName);
      }
    }
    return {ok: false, cancelled: outcome.cancelled, stale: !!outcome.stale, failedName: outcome.name,
            reason: outcome.reason, rolledBack: undoFailures.length === 0, undoFailures: undoFailures};
  }

  // Puts one temporary file in place. moveState.refusesExisting remembers that this browser's
  // move() would not go onto an existing name, so the other replacements skip straight to the
  // rewrite.
  async function putInPlace(dir, temp, moveState) {
    var change = temp.change;
    var replacing = change.old !== null;
    if (typeof temp.handle.move === 'function' && !(replacing && moveState.refusesExisting)) {
      try {
        await temp.handle.move(change.name);
        temp.moved = true;
        return;
      } catch (error) {
        if (replacing) moveState.refusesExisting = true;
      }
    }
    var target = await dir.getFileHandle(change.name, {create: true});
    await writeWhole(target, change.bytes);
    // The file is in place: a temporary file that will not go is a leftover, not a failure.
    try {
      await removeIfPresent(dir, temp.tempName);
      temp.moved = true;
    } catch (ignored) { /* reported as a leftover by the caller */ }
  }

  // After a failure in phase 2: the files already placed go back to how they were, then the
  // file whose placing failed, then the temporary files go.
  async function undo(dir, temps, placed, failing, error) {
    var undoFailures = [];
    for (var i = placed.length - 1; i >= 0; i--) {
      var change = placed[i].change;
      try {
        if (change.old === null) {
          await removeIfPresent(dir, change.name);
        } else {
          await writeWhole(await dir.getFileHandle(change.name, {create: true}), change.old);
        }
      } catch (undoError) {
        undoFailures.push(change.name);
      }
    }
    var failed = failing.change;
    try {
      var now = await readIfPresent(dir, failed.name);
      if (failed.old !== null) {
        if (now === null || !bytesEqual(now, failed.old)) {
          await writeWhole(await dir.getFileHandle(failed.name, {create: true}), failed.old);
        }
      } else if (now !== null && (now.length === 0 || bytesEqual(now, failed.bytes))) {
        // The name was free just before phase 2: an empty file or our bytes there are ours
        // (getFileHandle with create makes the empty file before the write fails).
        await removeIfPresent(dir, failed.name);
      }
    } catch (undoError) {
      undoFailures.push(failed.name);
    }
    for (var t = 0; t < temps.length; t++) {
      if (temps[t].moved) continue;
      try {
        await removeIfPresent(dir, temps[t].tempName);
      } catch (undoError) {
        undoFailures.push(temps[t].tempName);
      }
    }
    return {ok: false, cancelled: false, stale: false, failedName: failed.name,
            reason: 'could not put ' + failed.name + ' in place (' + describe(error) + ')',
            rolledBack: undoFailures.length === 0, undoFailures: undoFailures};
  }

  ZelfinPage.commitToFolder = async function (dir, changes, options) {
    options = options || {};
    var onProgress = function (done, total) {
      // A progress display that fails is no reason to stop writing, nor to leave phase 2 halfway.
      try {
        if (typeof options.onProgress === 'function') options.onProgress(done, total);
      } catch (ignored) { /* the page logs its own errors */ }
    };
    var isCancelled = typeof options.isCancelled === 'function' ? options.isCancelled : function () { return false; };

    var invalid = checkChanges(changes);
    if (invalid) {
      return {ok: false, cancelled: false, stale: false, failedName: invalid.name, reason: invalid.reason,
              rolledBack: true, undoFailures: []};
    }
    var total = changes.length * 2;
    var done = 0;
    var temps = [];
    var taken = Object.create(null);
    changes.forEach(function (change) { taken[change.name] = true; });

    var current = null;
    try {
      // Checked first as well, so a folder that no longer matches costs no writing.
      var mismatch = await checkFolder(dir, changes);
      if (mismatch) return await abandon(dir, temps, {cancelled: false, stale: true, name: mismatch.name,
                                                      reason: mismatch.reason + '; nothing was changed'});
      for (var i = 0; i < changes.length; i++) {
        current = changes[i];
        if (isCancelled()) {
          return await abandon(dir, temps, {cancelled: true, name: null, reason: 'cancelled; nothing was changed'});
        }
        var tempName = await freeTempName(dir, taken);
        var handle = await dir.getFileHandle(tempName, {create: true});
        temps.push({change: current, tempName: tempName, handle: handle, moved: false});
        await writeWhole(handle, current.bytes);
        onProgress(++done, total);
      }
      current = null;
      if (isCancelled()) {
        return await abandon(dir, temps, {cancelled: true, name: null, reason: 'cancelled; nothing was changed'});
      }
      mismatch = await checkFolder(dir, changes);
      if (mismatch) return await abandon(dir, temps, {cancelled: false, stale: true, name: mismatch.name,
                                                      reason: mismatch.reason + '; nothing was changed'});
    } catch (error) {
      var name = current ? current.name : null;
      return await abandon(dir, temps, {cancelled: false, name: name,
                                        reason: 'could not write ' + (name ? 'the new ' + name : 'into the folder') + ' (' +
                                                describe(error) + '); nothing was changed'});
    }

    var order = temps.filter(function (t) { return t.change.old === null; })
                     .concat(temps.filter(function (t) { return t.change.old !== null; }));
    var placed = [];
    var moveState = {refusesExisting: false};
    for (var p = 0; p < order.length; p++) {
      try {
        await putInPlace(dir, order[p], moveState);
      } catch (error) {
        return await undo(dir, temps, placed, order[p], error);
      }
      placed.push(order[p]);
      onProgress(++done, total);
    }
    var leftovers = [];
    for (var l = 0; l < temps.length; l++) {
      if (!temps[l].moved) leftovers.push(temps[l].tempName);
    }
    return leftovers.length ? {ok: true, leftovers: leftovers} : {ok: true};
  };

  ZelfinPage.kCommitTempPrefix = kTempPrefix;
})();
