// The page's window: the recipient picks the package's files and the
// pictures' folder (or drops them), the engine runs in a worker, and what
// it wrote goes back into the folder (where the browser lets a page write
// into a folder it was given) or out as one zip download.
'use strict';
var ZelfinPage = ZelfinPage || {};

(function () {
  const kMembers = ['zelfin.ini', 'zelfin.dat', 'zelfin.sum', 'zelfin.result', 'zelfin.splice'];
  const kFileStarted = 1;
  const kFileWritten = 2;
  const texts = {
    chosenPackage: (n) => `${n} 個のﾊﾟｯｹｰｼﾞのﾌｧｲﾙを選びました。`,
    noPackageFile: 'zelfin.ini がありません。ﾊﾟｯｹｰｼﾞのﾌｫﾙﾀﾞのﾌｧｲﾙを選んでください。',
    chosenFolder: (name) => `ﾌｫﾙﾀﾞ「${name}」を選びました。画像はこのﾌｫﾙﾀﾞで更新されます。`,
    chosenFiles: (n) => `${n} 個のﾌｧｲﾙを選びました。更新した画像は zip ﾌｧｲﾙで保存します。`,
    reading: 'ﾌｧｲﾙを読んでいます…',
    starting: '準備しています…',
    file: (done, total, name) => `[${done}/${total}] ${name}`,
    writing: (done, total) => `ﾌｫﾙﾀﾞに書き込んでいます (${done}/${total})`,
    cancelled: '中止しました。ﾌｧｲﾙは変更していません。',
    cancelledWrite: '中止しました。書き込んだﾌｧｲﾙは元に戻しました。ﾌｫﾙﾀﾞは元のままです。',
    writeFailed: (name) =>
      `ﾌｧｲﾙ ${name} をﾌｫﾙﾀﾞに書き込めませんでした。書き込んだﾌｧｲﾙは元に戻しました。ﾌｫﾙﾀﾞは元のままです。\n` +
      'ﾌｫﾙﾀﾞへの書き込みが許可されているか確かめて、もう一度お試しください。',
    undoFailed: (names) =>
      `ﾌｫﾙﾀﾞに書き込めず、元に戻せなかったﾌｧｲﾙがあります: ${names}\n` +
      '末尾が ~ のﾊﾞｯｸｱｯﾌﾟから元の画像を戻してください。',
    folderChanged: (name) =>
      `ﾌｧｲﾙ ${name} が処理中に変わりました。何も変更していません。もう一度お試しください。`,
    zipReady: '更新した画像を zip ﾌｧｲﾙで保存してください。',
    engineFailed: (reason) => `処理を続けられませんでした (${reason})。ﾌｧｲﾙは変更していません。`,
    errorCaption: 'ｴﾗｰ',
    doneCaption: '完了',
  };

  const $ = (id) => document.getElementById(id);
  const state = {
    members: new Map(),   // package member name -> File
    folder: null,         // a directory handle the page may write into
    folderName: '',
    pictureFiles: null,   // Map name -> File, for the zip road
    worker: null,
    spare: null,          // a worker already compiling the engine, for the next run
    running: false,
    cancelRequested: false,
    downloadUrl: null,
  };

  function sealBytes() {
    const hex = $('zelfin-seal').textContent.trim();
    const bytes = new Uint8Array(hex.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
    return bytes;
  }

  function canWriteFolders() {
    return typeof window.showDirectoryPicker === 'function';
  }

  function refresh() {
    const writable = canWriteFolders();
    $('picture-road-folder').hidden = !writable;
    $('picture-folder-button').hidden = !writable;
    $('picture-road-zip').hidden = writable;
    $('package-folder-button').hidden = !writable;
    const ready = state.members.has('zelfin.ini') && (state.folder !== null || state.pictureFiles !== null);
    $('apply-button').disabled = state.running || !ready;
    $('cancel-button').disabled = !state.running;
  }

  function setPackageFiles(files) {
    state.members = new Map();
    for (const file of files) {
      if (kMembers.includes(file.name)) state.members.set(file.name, file);
    }
    $('package-state').textContent = state.members.has('zelfin.ini')
      ? texts.chosenPackage(state.members.size)
      : texts.noPackageFile;
    refresh();
  }

  // A folder the page may write into. A package folder picked this way is
  // read only.
  function setPictureFolder(handle) {
    state.folder = handle;
    state.folderName = handle.name;
    state.pictureFiles = null;
    $('picture-state').textContent = texts.chosenFolder(handle.name);
    refresh();
  }

  // Files the page can read but not write back: only those directly in the
  // chosen folder count (a folder input also lists its sub-folders).
  function setPictureFiles(files) {
    state.pictureFiles = new Map();
    for (const file of files) {
      const path = file.webkitRelativePath || file.name;
      if (path.split('/').length <= 2) state.pictureFiles.set(file.name, file);
    }
    state.folder = null;
    $('picture-state').textContent = texts.chosenFiles(state.pictureFiles.size);
    refresh();
  }

  async function filesOfFolder(handle) {
    const files = [];
    for await (const entry of handle.values()) {
      if (entry.kind === 'file') files.push(await entry.getFile());
    }
    return files;
  }

  function showResult(caption, text, failed) {
    $('result').hidden = false;
    $('result').className = failed ? 'failed' : 'done';
    $('result-caption').textContent = caption;
    $('result-text').textContent = text;
  }

  function clearResult() {
    $('result').hidden = true;
    $('download').hidden = true;
    if (state.downloadUrl) URL.revokeObjectURL(state.downloadUrl);
    state.downloadUrl = null;
  }

  function progress(done, total, text) {
    $('progress').max = Math.max(total, 1);
    $('progress').value = done;
    $('progress-text').textContent = text;
  }

  // The worker for a run: the spare one started earlier, whose engine is
  // compiled or compiling by now. Each run gets a fresh worker (its files
  // are gone with it), and the next spare starts at once.
  function takeWorker() {
    const worker = state.spare || startWorker();
    state.spare = startWorker();
    return worker;
  }

  function startWorker() {
    const source = $('zelfin-engine').textContent + '\n' + $('zelfin-worker').textContent;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    return worker;
  }

  // One request to the worker; rejects when the page cancels (the worker is
  // ended) or the worker fails.
  function ask(message, transfer) {
    return new Promise((resolve, reject) => {
      const worker = state.worker;
      state.rejectRun = reject;
      worker.onmessage = (event) => {
        const answer = event.data;
        if (answer.type === 'progress') {
          if (answer.kind === kFileStarted) progress(answer.done - 1, answer.total, texts.file(answer.done, answer.total, answer.name));
          else if (answer.kind === kFileWritten) $('progress').value = answer.done;
          return;
        }
        if (answer.type === 'crashed') reject(new Error(answer.reason));
        else resolve(answer);
      };
      worker.onerror = (event) => reject(new Error(event.message || 'worker error'));
      worker.postMessage(message, transfer || []);
    });
  }

  async function readAll(files) {
    const out = {};
    const transfer = [];
    for (const [name, file] of files) {
      const buffer = await file.arrayBuffer();
      out[name] = buffer;
      transfer.push(buffer);
    }
    return { out, transfer };
  }

  async function pictureFile(name) {
    if (state.pictureFiles) return state.pictureFiles.get(name) || null;
    try {
      const handle = await state.folder.getFileHandle(name);
      return await handle.getFile();
    } catch (error) {
      if (error && error.name === 'NotFoundError') return null;
      if (error && error.name === 'TypeError') return null;  // a name the browser does not allow
      throw error;
    }
  }

  async function ensureWritable(handle) {
    if (typeof handle.queryPermission !== 'function') return true;
    const options = { mode: 'readwrite' };
    if ((await handle.queryPermission(options)) === 'granted') return true;
    return (await handle.requestPermission(options)) === 'granted';
  }

  async function apply() {
    clearResult();
    state.running = true;
    state.cancelRequested = false;
    refresh();
    progress(0, 1, texts.reading);
    const seal = sealBytes();
    try {
      if (state.folder && !(await ensureWritable(state.folder))) {
        state.pictureFiles = new Map((await filesOfFolder(state.folder)).map((f) => [f.name, f]));
        state.folder = null;
      }
      const timings = { start: performance.now() };
      ZelfinPage.lastTimings = timings;
      state.worker = takeWorker();
      const members = await readAll(state.members);
      const opened = (await ask({ type: 'open', members: members.out, seal }, members.transfer)).answer;
      timings.opened = performance.now();
      if (opened.exception) return showResult(document.title, opened.exception, true);
      if (opened.failure !== 0) return showResult(opened.caption, opened.text, true);

      const wanted = new Map();
      for (const name of opened.targets.concat(opened.backups)) {
        const file = await pictureFile(name);
        if (file) wanted.set(name, file);
      }
      const pictures = await readAll(wanted);
      timings.read = performance.now();
      progress(0, opened.targets.length, texts.starting);
      const applied = await ask({ type: 'apply', pictures: pictures.out }, pictures.transfer);
      const answer = applied.answer;
      timings.applied = performance.now();
      state.worker.terminate();
      state.worker = null;
      if (answer.exception) return showResult(document.title, answer.exception, true);
      if (answer.failure !== 0 || answer.alreadyUpdated || applied.changes.length === 0)
        return showResult(answer.caption, answer.text, answer.failure !== 0);
      if (state.folder) await writeBack(applied.changes, answer);
      else offerZip(applied.changes, answer);
      timings.written = performance.now();
    } catch (error) {
      if (state.cancelRequested) showResult(texts.errorCaption, texts.cancelled, true);
      else showResult(texts.errorCaption, texts.engineFailed(error && error.message ? error.message : error), true);
    } finally {
      if (state.worker) state.worker.terminate();
      state.worker = null;
      state.running = false;
      refresh();
    }
  }

  async function writeBack(changes, answer) {
    const result = await ZelfinPage.commitToFolder(state.folder, changes, {
      onProgress: (done, total) => progress(done, total, texts.writing(done, total)),
      isCancelled: () => state.cancelRequested,
    });
    if (result.ok) {
      progress(1, 1, '');
      return showResult(answer.caption, answer.text, false);
    }
    if (result.cancelled) return showResult(texts.errorCaption, texts.cancelledWrite, true);
    if (result.rolledBack === false)
      return showResult(texts.errorCaption, texts.undoFailed((result.undoFailures || []).join(', ')), true);
    if (result.stale) return showResult(texts.errorCaption, texts.folderChanged(result.failedName), true);
    showResult(texts.errorCaption, texts.writeFailed(result.failedName || ''), true);
  }

  function offerZip(changes, answer) {
    const zip = ZelfinPage.makeZip(changes.map((c) => ({ name: c.name, bytes: c.bytes })));
    state.downloadUrl = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
    $('download-link').href = state.downloadUrl;
    $('download').hidden = false;
    progress(1, 1, '');
    showResult(answer.caption, answer.text + '\n' + texts.zipReady, false);
  }

  function cancel() {
    if (!state.running) return;
    state.cancelRequested = true;
    // While the engine works nothing of the folder is written: ending the
    // worker drops everything it made.
    if (state.worker) {
      state.worker.terminate();
      state.worker = null;
      if (state.rejectRun) state.rejectRun(new Error('cancelled'));
    }
  }

  async function dropped(event) {
    event.preventDefault();
    $('drop-zone').classList.remove('over');
    const items = Array.from(event.dataTransfer.items || []);
    const handles = await Promise.all(
      items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : Promise.resolve(null))));
    const packageFiles = [];
    const otherFiles = [];
    for (let i = 0; i < items.length; ++i) {
      const handle = handles[i];
      if (handle && handle.kind === 'directory') {
        const files = await filesOfFolder(handle);
        if (files.some((f) => f.name === 'zelfin.ini')) packageFiles.push(...files);
        else setPictureFolder(handle);
      } else {
        const file = items[i].getAsFile();
        if (!file) continue;
        (kMembers.includes(file.name) ? packageFiles : otherFiles).push(file);
      }
    }
    if (packageFiles.length > 0) setPackageFiles(packageFiles);
    if (otherFiles.length > 0) setPictureFiles(otherFiles);
  }

  function start() {
    const instruction = $('instruction');
    if (instruction.textContent.trim() === '') instruction.hidden = true;
    $('package-input').addEventListener('change', (e) => setPackageFiles(Array.from(e.target.files)));
    $('picture-input').addEventListener('change', (e) => setPictureFiles(Array.from(e.target.files)));
    $('package-folder-button').addEventListener('click', async () => {
      try {
        setPackageFiles(await filesOfFolder(await window.showDirectoryPicker({ id: 'zelfin-package' })));
      } catch (error) { /* the picker was closed */ }
    });
    $('picture-folder-button').addEventListener('click', async () => {
      try {
        setPictureFolder(await window.showDirectoryPicker({ id: 'zelfin-pictures', mode: 'readwrite' }));
      } catch (error) { /* the picker was closed */ }
    });
    $('apply-button').addEventListener('click', apply);
    state.spare = startWorker();
    $('cancel-button').addEventListener('click', cancel);
    const zone = $('drop-zone');
    document.addEventListener('dragover', (e) => { e.preventDefault(); zone.classList.add('over'); });
    document.addEventListener('dragleave', () => zone.classList.remove('over'));
    document.addEventListener('drop', dropped);
    refresh();
  }

  // For tests and for a host page: give the page folders it may use without
  // a picker (the origin-private file system has the same interface).
  ZelfinPage.usePackageFolder = async (handle) => setPackageFiles(await filesOfFolder(handle));
  ZelfinPage.usePictureFolder = (handle) => setPictureFolder(handle);
  ZelfinPage.texts = texts;

  start();
})();
