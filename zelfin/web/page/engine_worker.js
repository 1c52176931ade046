// The worker that runs the engine, so that the page's window stays
// responsive and a cancel can stop it at any moment (the page ends the
// worker: nothing of the chosen folder is written while it runs). Its
// script is the engine's loader (ZelfinEngine) followed by this text.
//
// Messages in:  {type: 'open', members: {name: ArrayBuffer}, seal: Uint8Array}
//               {type: 'apply', pictures: {name: ArrayBuffer}}  (after 'open', same package)
// Messages out: {type: 'progress', kind, done, total, name}
//               {type: 'opened', answer}           (the engine's JSON answer)
//               {type: 'applied', answer, changes: [{name, bytes, old}]}
//               {type: 'crashed', reason}
'use strict';

const kPackageFolder = '/package';
const kPictureFolder = '/pictures';
let modulePromise = null;

function engineModule() {
  if (!modulePromise) {
    modulePromise = ZelfinEngine({
      onEngineProgress: (kind, done, total, name) => postMessage({ type: 'progress', kind, done, total, name }),
    });
  }
  return modulePromise;
}

function fillFolder(FS, folder, files) {
  FS.mkdirTree(folder);
  for (const [name, buffer] of Object.entries(files)) FS.writeFile(`${folder}/${name}`, new Uint8Array(buffer));
}

function openPackage(module, seal) {
  const at = module._malloc(seal.length);
  module.HEAPU8.set(seal, at);
  try {
    return JSON.parse(module.UTF8ToString(module._ZelfinPageOpen(at, seal.length)));
  } finally {
    module._free(at);
  }
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// What the run changed in the picture folder: every file that is new or
// whose bytes differ, with what it held before (null for a new one).
function changesIn(FS, before) {
  const changes = [];
  for (const name of FS.readdir(kPictureFolder)) {
    if (name === '.' || name === '..') continue;
    const bytes = FS.readFile(`${kPictureFolder}/${name}`);
    const old = Object.prototype.hasOwnProperty.call(before, name) ? new Uint8Array(before[name]) : null;
    if (old === null || !sameBytes(old, bytes)) changes.push({ name, bytes, old });
  }
  return changes;
}

// Compiling the module takes a while: it starts as soon as the worker does,
// which the page arranges before the recipient presses the button.
engineModule();

onmessage = async (event) => {
  const message = event.data;
  try {
    const module = await engineModule();
    if (message.type === 'open') {
      fillFolder(module.FS, kPackageFolder, message.members);
      postMessage({ type: 'opened', answer: openPackage(module, message.seal) });
    } else if (message.type === 'apply') {
      const before = message.pictures;
      fillFolder(module.FS, kPictureFolder, before);
      const answer = JSON.parse(module.UTF8ToString(module._ZelfinPageApply()));
      const changes = answer.filesChanged ? changesIn(module.FS, before) : [];
      const transfer = [];
      for (const change of changes) {
        transfer.push(change.bytes.buffer);
        if (change.old) transfer.push(change.old.buffer);
      }
      postMessage({ type: 'applied', answer, changes }, transfer);
    }
  } catch (error) {
    postMessage({ type: 'crashed', reason: String(error && error.message ? error.message : error) });
  }
};
