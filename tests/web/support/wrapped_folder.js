// A directory handle standing in for a folder the user chose, over a real one, that fails on
// request: the faults a real disk or browser shows (a write refused, a close that fails when the
// disk fills, a move refused onto an existing name, no move at all), and someone else changing
// the folder while the page writes. It records what it put in place, in order.
//
// WrappedFolder(dir, faults) -> {handle, log}
//   faults (plain data, so a test can send it from Node):
//     createWritableFailsAt: [n, ...]  the n-th createWritable calls (counted from 1, on any file)
//                                      throw;
//     createWritableFailsFrom: n       every call from the n-th on throws;
//     closeFailsAt: [n, ...]           the writer of the n-th call throws on close, after dropping
//                                      what it was given (as a full disk does);
//     moveFailsAt: [n, ...]            the n-th move calls throw;
//     noMove: true                     file handles have no move at all;
//     moveRefusesExisting: true        move onto an existing name throws InvalidModificationError;
//     removeTempsFails: true           removeEntry throws for the committer's temporary files;
//     afterClose: {call, name, base64} once the n-th writer has closed, the real folder's file
//                                      `name` is written with these bytes (or removed when base64
//                                      is null): another program at work in the folder.
//   log: the names put in place, in order ("move:NAME" or "write:NAME"), and "remove:NAME".
window.WrappedFolder = function (dir, faults) {
  'use strict';
  faults = faults || {};
  var log = [];
  var writableCalls = 0;
  var moveCalls = 0;

  function injected(what, type) {
    return new DOMException('injected fault: ' + what, type || 'InvalidStateError');
  }

  async function afterClose(call) {
    var step = faults.afterClose;
    if (!step || step.call !== call) return;
    if (step.base64 === null) {
      await dir.removeEntry(step.name);
    } else {
      await window.ZelfinTest.writeFile(dir, step.name, window.ZelfinTest.fromBase64(step.base64));
    }
  }

  function wrapWritable(real, call, name) {
    return {
      write: function (data) { return real.write(data); },
      abort: function () { return real.abort(); },
      close: async function () {
        if ((faults.closeFailsAt || []).indexOf(call) >= 0) {
          await real.abort();
          throw injected('close of writer ' + call + ' (' + name + ')', 'QuotaExceededError');
        }
        await real.close();
        log.push('write:' + name);
        await afterClose(call);
      },
    };
  }

  function wrapFile(real) {
    var wrapped = {
      kind: 'file',
      get name() { return real.name; },
      getFile: function () { return real.getFile(); },
      createWritable: async function (options) {
        var call = ++writableCalls;
        if ((faults.createWritableFailsAt || []).indexOf(call) >= 0 ||
            (faults.createWritableFailsFrom && call >= faults.createWritableFailsFrom)) {
          throw injected('createWritable call ' + call + ' (' + real.name + ')');
        }
        return wrapWritable(await real.createWritable(options), call, real.name);
      },
    };
    if (!faults.noMove) {
      wrapped.move = async function (a, b) {
        var call = ++moveCalls;
        var target = typeof a === 'string' ? a : b;
        if ((faults.moveFailsAt || []).indexOf(call) >= 0) throw injected('move call ' + call + ' (onto ' + target + ')');
        if (faults.moveRefusesExisting) {
          var exists = true;
          try { await dir.getFileHandle(target); } catch (error) { exists = false; }
          if (exists) throw injected(target + ' exists', 'InvalidModificationError');
        }
        if (typeof a === 'string') await real.move(a); else await real.move(dir, b);
        log.push('move:' + target);
      };
    }
    return wrapped;
  }

  var handle = {
    kind: 'directory',
    name: dir.name,
    getFileHandle: async function (name, options) { return wrapFile(await dir.getFileHandle(name, options)); },
    getDirectoryHandle: function (name, options) { return dir.getDirectoryHandle(name, options); },
    removeEntry: async function (name, options) {
      if (faults.removeTempsFails && name.indexOf('zelfin-tmp-') === 0) throw injected('removing ' + name);
      await dir.removeEntry(name, options);
      log.push('remove:' + name);
    },
    entries: function () { return dir.entries(); },
    keys: function () { return dir.keys(); },
    values: function () { return dir.values(); },
  };
  return {handle: handle, log: log};
};
