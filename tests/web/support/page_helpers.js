// Helpers the harness puts into every test page before its own scripts run (as window.ZelfinTest):
// bytes cross between Node and the page as base64 text, which page.evaluate carries as a plain
// string whatever its size.
window.ZelfinTest = (function () {
  'use strict';

  // String.fromCharCode takes its arguments on the stack: 32 KiB at a time stays far below
  // V8's limit on argument counts.
  var kChunk = 0x8000;

  function toBase64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += kChunk) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + kChunk)));
    }
    return btoa(parts.join(''));
  }

  function fromBase64(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The folder at a "/"-separated path under the origin-private root ('' is the root itself).
  async function opfsFolder(path, create) {
    var dir = await navigator.storage.getDirectory();
    var parts = path.split('/').filter(function (part) { return part !== ''; });
    for (var i = 0; i < parts.length; i++) dir = await dir.getDirectoryHandle(parts[i], {create: !!create});
    return dir;
  }

  async function writeFile(dir, name, bytes) {
    var handle = await dir.getFileHandle(name, {create: true});
    var writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
  }

  // Every entry below dir, folders before their contents, with "/"-separated relative names.
  async function listTree(dir, prefix, out) {
    var entries = [];
    for await (var entry of dir.entries()) entries.push(entry);
    entries.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
    for (var i = 0; i < entries.length; i++) {
      var name = prefix + entries[i][0];
      var handle = entries[i][1];
      if (handle.kind === 'directory') {
        out.push({name: name, kind: 'directory'});
        await listTree(handle, name + '/', out);
      } else {
        var bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        out.push({name: name, kind: 'file', base64: toBase64(bytes)});
      }
    }
    return out;
  }

  return {toBase64: toBase64, fromBase64: fromBase64, opfsFolder: opfsFolder, writeFile: writeFile,
          listTree: listTree};
})();
