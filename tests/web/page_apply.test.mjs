// The web applier's page as a recipient uses it: packages made by the batch
// command (lossless with splices, and re-encoding), applied in headless
// Chromium to an origin-private folder (the same directory-handle interface
// as a folder the recipient picks) and through file inputs with the zip
// download; every byte compared with what the Linux applier writes for the
// same package and pictures; the failures a recipient meets.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {startServer, launchBrowser, openPage, readOpfsFolder, captureDownload, setInputFiles, readyPage, pageResult}
  from './harness.mjs';

const build = process.env.ZEL_BUILD_DIR;
const members = ['zelfin.ini', 'zelfin.dat', 'zelfin.sum', 'zelfin.result', 'zelfin.splice', 'NVIEWLIB.DLL',
                 'zelfin.html', 'patch'];

let work;
let server;
let chromium;
const packages = {};

// The files directly in folder, sorted by name.
function filesOf(folder) {
  return fs.readdirSync(folder, {withFileTypes: true}).filter((e) => e.isFile()).map((e) => e.name).sort()
    .map((name) => ({name, bytes: fs.readFileSync(path.join(folder, name))}));
}

function copyFolder(from, to) {
  fs.mkdirSync(to, {recursive: true});
  for (const {name, bytes} of filesOf(from)) if (name.endsWith('.jpg')) fs.writeFileSync(path.join(to, name), bytes);
}

// A package from the batch command, and the folder the Linux applier made
// of the same pictures: the bytes the page must write.
function makePackage(label, extraArgs, sample = 'sample') {
  const folder = path.join(work, label);
  fs.mkdirSync(folder);
  execFileSync(path.join(build, 'dist', 'zelforge'),
               ['--auto', path.join(work, sample), path.join(work, sample, 'corrected'),
                path.join(folder, 'patch'), '--title', '写真を更新します <第2版>', ...extraArgs],
               {stdio: 'pipe'});
  assert.ok(fs.existsSync(path.join(folder, 'zelfin.html')), `${label}: finishing wrote no page`);
  const native = path.join(work, `${label}-native`);
  copyFolder(path.join(work, sample), native);
  const run = spawnSync(path.join(folder, 'patch'), ['--folder', native], {stdio: 'pipe'});
  assert.equal(run.status, 0, `the Linux applier failed: ${run.stderr}`);
  packages[label] = {folder, native, sample, url: `${server.origin}/${label}/zelfin.html`};
}

// The sample pictures under Japanese names: 表 ends in the byte 0x5C in code
// page 932, ① is one of NEC's characters, ｶﾒﾗ half-width katakana.
function japaneseSample() {
  const names = {'garden.jpg': '表紙.jpg', 'harbour.jpg': '写真①.jpg', 'street.jpg': 'ｶﾒﾗ.jpg'};
  for (const sub of ['', 'corrected']) {
    const from = path.join(work, 'sample', sub);
    const to = path.join(work, 'japanese-sample', sub);
    fs.mkdirSync(to, {recursive: true});
    for (const [name, japanese] of Object.entries(names)) fs.copyFileSync(path.join(from, name), path.join(to, japanese));
  }
}

before(async () => {
  assert.ok(build, 'ZEL_BUILD_DIR names the build folder');
  assert.ok(fs.existsSync(path.join(build, 'dist', 'zelfin.html')),
            'the tool folder has no zelfin.html: run scripts/build-web.sh');
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelfin-page-'));
  execFileSync(path.join(build, 'tools', 'zelforge_make_sample'), [path.join(work, 'sample')]);
  server = await startServer({'/': work});
  makePackage('lossless', []);
  makePackage('reencode', ['--reencode']);
  japaneseSample();
  makePackage('japanese', [], 'japanese-sample');
  chromium = await launchBrowser();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) await server.close();
  if (work) fs.rmSync(work, {recursive: true, force: true});
});

function pictures(folder) {
  return filesOf(folder).filter((f) => f.name.endsWith('.jpg'));
}

// The package's files as a recipient chooses them, but for those left out
// and those replaced by other bytes.
function packagePaths(label, leaveOut = [], replace = {}) {
  const paths = [];
  for (const name of members) {
    if (leaveOut.includes(name)) continue;
    let file = path.join(packages[label].folder, name);
    if (!fs.existsSync(file)) continue;
    if (replace[name]) {
      file = path.join(work, `replaced-${name}`);
      fs.writeFileSync(file, replace[name]);
    }
    paths.push(file);
  }
  return paths;
}

// The pictures in docs/ (scripts/screenshots.sh copies them there): the
// page as a recipient sees it, ready to apply and done.
async function screenshot(page, wanted, when) {
  const folder = process.env.ZEL_SCREENSHOT_DIR;
  if (!wanted || !folder) return;
  fs.mkdirSync(folder, {recursive: true});
  // The name the picker would show for a folder the recipient chose.
  await page.evaluate(() => {
    document.getElementById('picture-state').textContent = 'ﾌｫﾙﾀﾞ「写真」を選びました。画像はこのﾌｫﾙﾀﾞで更新されます。';
  });
  await page.setViewport({width: 860, height: 980});
  await page.screenshot({path: path.join(folder, `zelfin-web-page-${when}.png`), fullPage: true});
}

// Applies the package to an origin-private folder holding files; resolves
// with the outcome and the folder afterwards.
async function applyToFolder(label, files, options = {}) {
  const page = await openPage(chromium.browser, packages[label].url);
  try {
    await readyPage(page, packagePaths(label, options.leaveOut, options.replace), files);
    await screenshot(page, options.screenshots, 'before');
    await page.click('#apply-button');
    const outcome = await pageResult(page);
    await screenshot(page, options.screenshots, 'after');
    const after = (await readOpfsFolder(page, 'pictures')).map(({name, bytes}) => ({name, bytes}));
    assert.deepEqual(page.errors, []);
    return {...outcome, after};
  } finally {
    await page.close();
  }
}

function assertSameFiles(actual, expected) {
  assert.deepEqual(actual.map((f) => f.name), expected.map((f) => f.name));
  for (let i = 0; i < expected.length; ++i)
    assert.ok(Buffer.compare(actual[i].bytes, expected[i].bytes) === 0, `${expected[i].name} differs`);
}

for (const label of ['lossless', 'reencode', 'japanese']) {
  test(`${label}: the page writes into the folder what the Linux applier writes`, async () => {
    const outcome = await applyToFolder(label, pictures(path.join(work, packages[label].sample)),
                                        {screenshots: label === 'lossless'});
    assert.equal(outcome.caption, '完了', outcome.text);
    assert.match(outcome.text, /^更新しました。/);
    assertSameFiles(outcome.after, filesOf(packages[label].native));
  });
}

test('the page shows the package\'s folder question as its instruction', async () => {
  const page = await openPage(chromium.browser, packages.lossless.url);
  try {
    const instruction = await page.$eval('#instruction', (e) => e.textContent);
    assert.equal(instruction, '写真を更新します <第2版>');
  } finally {
    await page.close();
  }
});

// Opened with a double click the page is a file:// page; served, an
// http:// one. Either way it asks the network for nothing.
for (const opened of ['file', 'http']) {
test(`${opened}://, without a writable folder: file inputs in, one zip download out with the same bytes`, async () => {
  const url = opened === 'file' ? `file://${packages.lossless.folder}/zelfin.html` : packages.lossless.url;
  const page = await chromium.browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url, {waitUntil: 'load'});
  try {
    await setInputFiles(page, '#package-input', packagePaths('lossless'));
    // A browser that offers no folder writing: only the file input road.
    await page.evaluate(() => document.getElementById('picture-input').removeAttribute('webkitdirectory'));
    const sample = path.join(work, 'sample');
    await setInputFiles(page, '#picture-input', pictures(sample).map((f) => path.join(sample, f.name)));
    await page.click('#apply-button');
    const outcome = await pageResult(page);
    assert.equal(outcome.caption, '完了', outcome.text);
    const download = await captureDownload(page, () => page.click('#download-link'));
    const zipPath = path.join(work, 'download.zip');
    fs.writeFileSync(zipPath, download.bytes);
    const unpacked = path.join(work, 'unpacked');
    execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); ' +
                             'assert z.testzip() is None; z.extractall(sys.argv[2])', zipPath, unpacked]);
    // Every file the Linux applier changed or made, and nothing else.
    const original = new Map(pictures(sample).map((f) => [f.name, f.bytes]));
    const changed = filesOf(packages.lossless.native)
      .filter((f) => !original.has(f.name) || Buffer.compare(original.get(f.name), f.bytes) !== 0);
    assertSameFiles(filesOf(unpacked), changed);
    fs.rmSync(unpacked, {recursive: true});
    assert.deepEqual(page.errors, []);
    assert.deepEqual(requests.filter((r) => !r.startsWith('blob:') && !r.startsWith('data:')), [url]);
  } finally {
    await page.close();
  }
});
}

// What a recipient gets wrong, each leaving the folder exactly as it was
// with the applier's own words naming the file.
const failures = [
  {
    name: 'a file of another size',
    files: (old) => old.map((f, i) => (i === 0 ? {name: f.name, bytes: old[1].bytes} : f)),
    text: (old) => ['ﾌｧｲﾙが一致しませんでした', old[0].name],
  },
  {
    name: 'a missing file',
    files: (old) => old.slice(1),
    text: (old) => ['ﾌｧｲﾙがありません', old[0].name],
  },
  {
    name: 'a tampered data file',
    files: (old) => old,
    options: (label) => {
      const data = Buffer.from(fs.readFileSync(path.join(packages[label].folder, 'zelfin.dat')));
      data[data.length >> 1] ^= 0x20;
      return {replace: {'zelfin.dat': data}};
    },
    text: () => ['ﾊﾟｯｹｰｼﾞが壊れています', 'zelfin.dat'],
  },
  {
    name: 'a package member not chosen',
    files: (old) => old,
    options: () => ({leaveOut: ['zelfin.sum']}),
    text: () => ['ﾊﾟｯｹｰｼﾞが壊れています', 'zelfin.sum'],
  },
];

for (const c of failures) {
  test(`${c.name}: nothing changes and the page says so`, async () => {
    const old = pictures(path.join(work, 'sample'));
    const files = c.files(old);
    const outcome = await applyToFolder('lossless', files, c.options ? c.options('lossless') : {});
    assert.equal(outcome.caption, 'ｴﾗｰ', outcome.text);
    for (const part of c.text(old)) assert.ok(outcome.text.includes(part), `"${part}" not in: ${outcome.text}`);
    assertSameFiles(outcome.after, files.slice().sort((a, b) => (a.name < b.name ? -1 : 1)));
  });
}

test('a folder already updated: reported as such, nothing written', async () => {
  const updated = filesOf(packages.lossless.native);
  const outcome = await applyToFolder('lossless', updated);
  assert.equal(outcome.caption, '完了', outcome.text);
  assert.match(outcome.text, /^更新済みです。/);
  assertSameFiles(outcome.after, updated);
});

test('a cancel while the engine works: nothing written, and the page can run again', async () => {
  // Pictures large enough that the run is still going when the first file
  // is reported.
  const fixture = path.join(work, 'large');
  execFileSync(path.join(build, 'bench', 'bench_web_fixture'), [fixture, '4000', '3000', '4', 'default']);
  const originals = filesOf(path.join(fixture, 'default', 'originals'));
  const packageFolder = path.join(fixture, 'default', 'package');
  const page = await openPage(chromium.browser, `${server.origin}/large/default/package/zelfin.html`);
  try {
    await readyPage(page, fs.readdirSync(packageFolder).map((n) => path.join(packageFolder, n)), originals);
    await page.click('#apply-button');
    await page.waitForFunction(() => document.getElementById('progress-text').textContent.startsWith('[1/4]'),
                               {timeout: 120000});
    await page.click('#cancel-button');
    const cancelled = await pageResult(page);
    assert.equal(cancelled.caption, 'ｴﾗｰ');
    assert.equal(cancelled.text, '中止しました。ﾌｧｲﾙは変更していません。');
    assertSameFiles((await readOpfsFolder(page, 'pictures')).map(({name, bytes}) => ({name, bytes})), originals);
    await page.click('#apply-button');
    await page.waitForFunction(() => document.getElementById('result-caption').textContent === '完了',
                               {timeout: 300000});
    const after = await readOpfsFolder(page, 'pictures');
    assert.equal(after.length, originals.length);
    assert.ok(after.some((f, i) => Buffer.compare(f.bytes, originals[i].bytes) !== 0), 'nothing was updated');
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});
