// Shared helpers of the browser tests: a static server on the loopback address (the
// origin-private file system needs a page served over http from there; file:// refuses it), the
// system's Chromium headless driven by puppeteer-core, and ways to move files between Node and
// the page: into and out of an origin-private folder, through a download, and into a file input.
//
// Written for Node 18 (what Debian 12 ships): no API newer than it. puppeteer-core 26 declares
// Node 22.12 or newer, yet every test here passed under Debian 12's Node 18.20.4 and under Node 20
// (npm ci only warns about the declared engine).

import {Buffer} from 'node:buffer';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));

// The repository's folders the tests serve.
export const repoRoot = path.resolve(here, '..', '..');
export const pageScriptsDir = path.join(repoRoot, 'zelfin', 'web', 'page');
export const supportDir = path.join(here, 'support');

// Debian's browser; never one a driver downloads (it cannot here).
export const chromiumPath = process.env.ZEL_CHROMIUM || '/usr/bin/chromium';

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.png': 'image/png',
  '.zip': 'application/zip',
};

export function mimeType(name) {
  return mimeTypes[path.extname(name).toLowerCase()] || 'application/octet-stream';
}

// Serves `mounts` on http://127.0.0.1 at a free port: each key is a URL path; a value that is a
// string is a folder served below that path (the key ends in "/"), an object {body, type} is
// the answer to exactly that path. Resolves with {origin, port, close()}; close() ends open
// connections too, so it does not wait for the browser's keep-alive ones.
export async function startServer(mounts) {
  const folders = Object.entries(mounts)
    .filter(([, value]) => typeof value === 'string')
    .sort((a, b) => b[0].length - a[0].length);
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const answer = (status, body, type) => {
      response.writeHead(status, {'Content-Type': type, 'Cache-Control': 'no-store'});
      response.end(body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return answer(405, 'GET only\n', 'text/plain');
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      return answer(400, 'bad path\n', 'text/plain');
    }
    const fixed = mounts[urlPath];
    if (fixed && typeof fixed === 'object') return answer(200, fixed.body, fixed.type || mimeType(urlPath));
    for (const [prefix, folder] of folders) {
      if (!urlPath.startsWith(prefix)) continue;
      const file = path.resolve(folder, '.' + path.posix.normalize('/' + urlPath.slice(prefix.length)));
      if (file !== folder && !file.startsWith(folder + path.sep)) return answer(403, 'outside\n', 'text/plain');
      fs.readFile(file, (error, data) => {
        if (error) return answer(404, 'not found\n', 'text/plain');
        answer(200, request.method === 'HEAD' ? undefined : data, mimeType(file));
      });
      return;
    }
    answer(404, 'not found\n', 'text/plain');
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const port = server.address().port;
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    close: () => new Promise((resolve) => {
      server.close(() => resolve());
      for (const socket of sockets) socket.destroy();
    }),
  };
}

// A page that loads `scripts` (URL paths) in order, as the real page inlines them.
export function scriptPage(scripts, body = '') {
  const tags = scripts.map((src) => `<script src="${src}"></script>`).join('\n');
  return {body: `<!doctype html>\n<html lang="ja"><meta charset="utf-8"><title>test</title>\n${tags}\n<body>${body}</body></html>\n`,
          type: 'text/html; charset=utf-8'};
}

// Launches the system's Chromium headless with a fresh profile. Resolves with {browser, close()};
// close() ends the browser and removes the profile.
export async function launchBrowser() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelfin-web-profile-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath,
      // headless: false stops puppeteer adding its own headless flag; the one below is the mode
      // checked on this platform.
      headless: false,
      args: ['--headless=new', '--no-sandbox', '--no-first-run', '--no-default-browser-check'],
      userDataDir,
      pipe: true,
    });
  } catch (error) {
    fs.rmSync(userDataDir, {recursive: true, force: true});
    throw new Error(`could not start ${chromiumPath} headless: ${error.message}`);
  }
  return {
    browser,
    close: async () => {
      try {
        await browser.close();
      } finally {
        fs.rmSync(userDataDir, {recursive: true, force: true});
      }
    },
  };
}

const pageHelpers = fs.readFileSync(path.join(supportDir, 'page_helpers.js'), 'utf8');

// A new tab with window.ZelfinTest (support/page_helpers.js) defined before any script of the
// page, open at `url`. Errors thrown in the page are kept in page.errors for the test to check.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(pageHelpers);
  await page.goto(url, {waitUntil: 'load'});
  return page;
}

// Serves `mounts` (as startServer), starts the browser and opens `pagePath` of the server in a
// new tab (as openPage). Resolves with {server, browser, page, close()}; close() ends the browser,
// then the server.
export async function openSession(mounts, pagePath) {
  const server = await startServer(mounts);
  let chrome = null;
  try {
    chrome = await launchBrowser();
    const page = await openPage(chrome.browser, server.origin + pagePath);
    return {
      server,
      browser: chrome.browser,
      page,
      close: async () => {
        try {
          await chrome.close();
        } finally {
          await server.close();
        }
      },
    };
  } catch (error) {
    if (chrome) await chrome.close();
    await server.close();
    throw error;
  }
}

function toNodeBytes(value) {
  if (typeof value === 'string') return Buffer.from(value, 'utf8');
  return Buffer.from(value.buffer, value.byteOffset, value.byteLength);
}

// Makes the origin-private folder at `folder` ("/"-separated, '' for the root) hold exactly
// `files`: [{name, bytes}] with bytes a Buffer, Uint8Array or string (as UTF-8).
export async function fillOpfsFolder(page, folder, files) {
  const list = files.map((file) => ({name: file.name, base64: toNodeBytes(file.bytes).toString('base64')}));
  await page.evaluate(async (folderPath, entries) => {
    const dir = await window.ZelfinTest.opfsFolder(folderPath, true);
    const names = [];
    for await (const name of dir.keys()) names.push(name);
    for (const name of names) await dir.removeEntry(name, {recursive: true});
    for (const entry of entries) await window.ZelfinTest.writeFile(dir, entry.name, window.ZelfinTest.fromBase64(entry.base64));
  }, folder, list);
}

// Every entry below the origin-private folder at `folder`, sorted by name: [{name, kind, bytes}]
// with "/"-separated names relative to it; bytes (a Buffer) only for files.
export async function readOpfsFolder(page, folder) {
  const entries = await page.evaluate(async (folderPath) => {
    const dir = await window.ZelfinTest.opfsFolder(folderPath, false);
    return window.ZelfinTest.listTree(dir, '', []);
  }, folder);
  return entries.map((entry) => entry.kind === 'file'
    ? {name: entry.name, kind: 'file', bytes: Buffer.from(entry.base64, 'base64')}
    : {name: entry.name, kind: 'directory'});
}

// Runs `action` (which starts a download in `page`, e.g. by a click) and resolves with
// {name, bytes} of the downloaded file once the browser reports it complete. Downloads go to a
// temporary folder, removed afterwards.
export async function captureDownload(page, action, {timeoutMs = 30000} = {}) {
  const downloadPath = fs.mkdtempSync(path.join(os.tmpdir(), 'zelfin-web-download-'));
  const session = await page.browser().target().createCDPSession();
  let timer;
  try {
    // allowAndName saves under the download's guid: no clash with an earlier file of the same name.
    await session.send('Browser.setDownloadBehavior', {behavior: 'allowAndName', downloadPath, eventsEnabled: true});
    const finished = new Promise((resolve, reject) => {
      let begun = null;
      session.on('Browser.downloadWillBegin', (event) => {
        if (!begun) begun = event;
      });
      session.on('Browser.downloadProgress', (event) => {
        if (!begun || event.guid !== begun.guid) return;
        if (event.state === 'completed') resolve(begun);
        if (event.state === 'canceled') reject(new Error(`the download of ${begun.suggestedFilename} was cancelled`));
      });
      timer = setTimeout(() => reject(new Error(`no download completed within ${timeoutMs} ms`)), timeoutMs);
    });
    await action();
    const begun = await finished;
    return {name: begun.suggestedFilename, bytes: fs.readFileSync(path.join(downloadPath, begun.guid))};
  } finally {
    clearTimeout(timer);
    await session.send('Browser.setDownloadBehavior', {behavior: 'default'}).catch(() => {});
    await session.detach().catch(() => {});
    fs.rmSync(downloadPath, {recursive: true, force: true});
  }
}

// Puts the files at `paths` into the <input type=file> matched by `selector`, as a person
// choosing them would (the page sees a change event).
export async function setInputFiles(page, selector, paths) {
  const input = await page.waitForSelector(selector);
  try {
    await input.uploadFile(...paths);
  } finally {
    await input.dispose();
  }
}

// Gets a web applier page ready to apply: the files at packagePaths chosen
// in its package input, and the origin-private folder "pictures", holding
// exactly `pictures` ([{name, bytes}]), given to it as the pictures' folder.
export async function readyPage(page, packagePaths, pictures) {
  await setInputFiles(page, '#package-input', packagePaths);
  await fillOpfsFolder(page, 'pictures', pictures);
  await page.evaluate(async () => ZelfinPage.usePictureFolder(await ZelfinTest.opfsFolder('pictures', false)));
}

// Waits for a web applier page's result box: {caption, text}.
export async function pageResult(page, {timeoutMs = 120000} = {}) {
  await page.waitForSelector('#result:not([hidden])', {timeout: timeoutMs});
  return page.evaluate(() => ({
    caption: document.getElementById('result-caption').textContent,
    text: document.getElementById('result-text').textContent,
  }));
}
