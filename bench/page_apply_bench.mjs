// The web applier's page against the Linux applier, same packages, same
// pictures, measured in the same run: for each route (re-encoding, the
// library's lossless patch, splices) the page's time from the click on
// 更新する to its result (reading the pictures from the folder, the engine
// in its worker, writing back into the folder) and the applier's whole
// command from start to exit; medians over the rounds, per file, and their
// ratio. Also the page's size.
//
//   node bench/page_apply_bench.mjs [rounds] [files] [busy]
//
// Needs a build with the page (scripts/build-web.sh), build/bench/
// bench_web_fixture, and tests/web's npm packages (scripts/web-test-deps.sh).
// "busy" keeps the second core busy with a spinning child meanwhile.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {startServer, launchBrowser, openPage, readyPage, pageResult} from '../tests/web/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.ZEL_BUILD_DIR || path.join(root, 'build');
const rounds = Number(process.argv[2] || 5);
const files = Number(process.argv[3] || 4);
const busy = process.argv[4] === 'busy';
const [width, height] = [4000, 3000];

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

function freshTargets(folder) {
  const target = path.join(folder, 'target');
  fs.rmSync(target, {recursive: true, force: true});
  fs.cpSync(path.join(folder, 'originals'), target, {recursive: true});
  return target;
}

async function pageRun(browser, origin, route, folder) {
  const page = await openPage(browser, `${origin}/${route}/package/zelfin.html`);
  try {
    const packageFolder = path.join(folder, 'package');
    const originals = path.join(folder, 'originals');
    await readyPage(page, fs.readdirSync(packageFolder).map((n) => path.join(packageFolder, n)),
                    fs.readdirSync(originals).map((name) => ({name, bytes: fs.readFileSync(path.join(originals, name))})));
    const start = performance.now();
    await page.click('#apply-button');
    const outcome = await pageResult(page, {timeoutMs: 600000});
    const seconds = (performance.now() - start) / 1000;
    if (outcome.caption !== '完了') throw new Error(`${route}: the page said ${outcome.caption}: ${outcome.text}`);
    const t = await page.evaluate(() => ZelfinPage.lastTimings);
    return {seconds, open: t.opened - t.start, read: t.read - t.opened, engine: t.applied - t.read,
            write: t.written - t.applied};
  } finally {
    await page.close();
  }
}

function nativeRun(folder) {
  const target = freshTargets(folder);
  const start = performance.now();
  const run = spawnSync(path.join(folder, 'package', 'patch'), ['--folder', target], {stdio: 'pipe'});
  const seconds = (performance.now() - start) / 1000;
  if (run.status !== 0) throw new Error(`the applier failed: ${run.stderr}`);
  return seconds;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelfin-page-bench-'));
let spinner = null;
let server = null;
let chromium = null;
try {
  execFileSync(path.join(build, 'bench', 'bench_web_fixture'), [work, String(width), String(height), String(files)],
               {stdio: 'inherit'});
  const pageBytes = fs.statSync(path.join(build, 'dist', 'zelfin.html')).size;
  console.log(`page: zelfin.html ${pageBytes} bytes (${(pageBytes / 1048576).toFixed(2)} MiB); ` +
              `${files} files of ${width} x ${height}, ${rounds} rounds, cores ${os.cpus().length}` +
              (busy ? ', second core kept busy' : ''));
  if (busy) spinner = spawn(process.execPath, ['-e', 'for (;;) {}'], {stdio: 'ignore'});
  server = await startServer({'/': work});
  chromium = await launchBrowser();
  for (const route of ['default', 'lossless', 'spliced']) {
    const folder = path.join(work, route);
    const pageTimes = [];
    const nativeTimes = [];
    const phases = [];
    // Interleaved: the machine's drift touches both alike.
    for (let r = 0; r < rounds; ++r) {
      nativeTimes.push(nativeRun(folder));
      const run = await pageRun(chromium.browser, server.origin, route, folder);
      pageTimes.push(run.seconds);
      phases.push(run);
    }
    const phase = (key) => (median(phases.map((p) => p[key])) / files).toFixed(1);
    const page = median(pageTimes) / files;
    const native = median(nativeTimes) / files;
    console.log(`${route.padEnd(8)} page ${(page * 1e3).toFixed(1).padStart(7)} ms/file  ` +
                `applier ${(native * 1e3).toFixed(1).padStart(7)} ms/file  ratio ${(page / native).toFixed(2)}  ` +
                `(best ${(Math.min(...pageTimes) / files * 1e3).toFixed(1)} / ` +
                `${(Math.min(...nativeTimes) / files * 1e3).toFixed(1)} ms)\n` +
                `         page per file: package opened ${phase('open')}, pictures read ${phase('read')}, ` +
                `engine ${phase('engine')}, written back ${phase('write')} ms`);
  }
} finally {
  if (spinner) spinner.kill();
  if (chromium) await chromium.close();
  if (server) await server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
