// Puts the page together: the template with its style, the engine's
// loader (the WebAssembly bytes inside it), the worker's and the page's
// scripts inline, and an empty seal block that finishing fills.
//   node assemble_page.mjs PAGE_DIR ENGINE_JS OUTPUT_HTML
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';

const [pageDir, engineJs, output] = process.argv.slice(2);
const read = (name) => readFileSync(join(pageDir, name), 'utf8');

// Inline script text must not end its element early or open a comment
// state: refuse to build rather than write a page that breaks.
function inlineSafe(label, text) {
  for (const bad of ['</script', '<!--', '<script']) {
    if (text.toLowerCase().includes(bad)) throw new Error(`${label} contains "${bad}": cannot be inlined`);
  }
  return text;
}

// The block the applier programs carry, empty: its 16 magic bytes, then
// zeros (kSealBlockSize 1024). As hex, which finishing finds and replaces.
const magic = Buffer.from([0x7f, ...Buffer.from('ZELFIN-SEAL'), 0x01, 0x02, 0x03]);
const block = Buffer.alloc(1024);
magic.copy(block);

const parts = {
  '/*@style@*/': read('page.css'),
  '/*@engine@*/': inlineSafe('engine', readFileSync(engineJs, 'utf8')),
  '/*@worker@*/': inlineSafe('worker', read('engine_worker.js')),
  '/*@scripts@*/': inlineSafe('scripts', ['zip_store.js', 'folder_commit.js', 'page.js'].map(read).join('\n')),
  '@seal@': block.toString('hex'),
};
let page = read('zelfin.html');
for (const [marker, text] of Object.entries(parts)) {
  const at = page.indexOf(marker);
  if (at < 0 || page.indexOf(marker, at + 1) >= 0) throw new Error(`template needs ${marker} exactly once`);
  page = page.slice(0, at) + text + page.slice(at + marker.length);
}
mkdirSync(dirname(output), { recursive: true });
writeFileSync(output, page);
