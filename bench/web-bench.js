// The web page against the native program, in one run: one lookup of the
// roster's last record (the scan walks every record before it) from the
// confirm tap to the shown result in headless Chromium, against the same
// lookup by the native core (lookup-native); and the page's size. Goals:
// at most twice the native time, at most 600 KiB. Prints, asserts nothing.
//   node bench/web-bench.js PAGE.html LINUX_BUILD_DIR
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { Browser } = require('../tests/web/cdp.js');
const { records } = require('../tests/web/roster.js');
const { startEngine } = require('../app/web/worker-in-node.js');

const [pageFile, buildDir] = process.argv.slice(2);
if (!buildDir) {
  console.error('usage: web-bench.js PAGE.html LINUX_BUILD_DIR');
  process.exit(2);
}
const RUNS = 7;

function cached(name) {
  const m = new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm').exec(fs.readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8'));
  return m && m[1];
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function pageLookups(last) {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.emulatePhone(1);
    await page.goto(pathToFileURL(path.resolve(pageFile)).href);
    // From the submit event to the moment the result state is shown.
    await page.eval(`(() => {
      window.sqBench = [];
      let start = 0;
      document.getElementById('sq-form').addEventListener('submit', () => { start = performance.now(); }, true);
      new MutationObserver(() => {
        if (!document.getElementById('sq-again').hidden && start) { sqBench.push(performance.now() - start); start = 0; }
      }).observe(document.getElementById('sq-again'), { attributes: true });
    })()`);
    const times = [];
    for (let i = 0; i <= RUNS; ++i) {
      await page.type('#sq-id', last.id);
      await page.type('#sq-ticket', last.ticket);
      await page.tap('#sq-confirm');
      await page.waitUntil(`sqBench.length === ${i + 1}`);
      const name = await page.eval(`document.getElementById('sq-name').value`);
      if (name !== last.name)
        throw new Error(`the page answered ${name}, not ${last.name}`);
      await page.tap('#sq-again');
    }
    const all = await page.eval('sqBench');
    return all.slice(1); // the first compiles the engine's hot code
  } finally {
    await browser.close();
  }
}

// The same lookup by the page's engine under node, without a browser: what
// WebAssembly costs, apart from what the browser adds.
async function engineLookups(last) {
  const web = path.dirname(pageFile);
  const pages = JSON.parse(/<script type="application\/json" id="sq-texts">(.*?)<\/script>/
    .exec(fs.readFileSync(pageFile, 'utf8'))[1]).memoryPages;
  const worker = await startEngine(path.join(web, 'bin', 'sq_engine.js'), path.join(__dirname, '..', 'app', 'web', 'worker.js'),
    path.join(web, 'bin', 'sq_engine.wasm'), pages);
  const times = [];
  for (let i = 0; i <= RUNS; ++i) {
    const start = performance.now();
    worker.post({ type: 'lookup', id: last.id, ticket: last.ticket });
    const a = await worker.next();
    times.push(performance.now() - start);
    if (a.name !== last.name)
      throw new Error(`the engine answered ${a.name}, not ${last.name}`);
  }
  return times.slice(1);
}

async function main() {
  const roster = records(cached('SCORE_QUERY_ROSTER'));
  const last = roster[roster.length - 1];
  const native = execFileSync(path.join(buildDir, 'bin', 'lookup-native'), ['time', last.id, last.ticket, String(RUNS)],
    { encoding: 'utf8' });
  const nativeMs = Number(/median_ms=([0-9.]+)/.exec(native)[1]);
  const engineMs = median(await engineLookups(last));
  const pageMs = await pageLookups(last);
  const webMs = median(pageMs);

  const html = fs.readFileSync(pageFile, 'utf8');
  const size = Buffer.byteLength(html);
  const part = (id) => {
    const m = new RegExp(`<script type="text/plain" id="${id}">([\\s\\S]*?)</script>`).exec(html);
    return m ? Buffer.byteLength(m[1]) : 0;
  };
  const wasm = part('sq-wasm');
  const worker = part('sq-worker');
  const kib = (n) => (n / 1024).toFixed(1);

  console.log(`roster: ${roster.length} records, strength ${cached('SCORE_QUERY_KDF_OPSLIMIT')} x ${cached('SCORE_QUERY_KDF_MEMLIMIT_MIB')} MiB; lookup of the last record, median of ${RUNS}`);
  console.log(`  native core (lookup-native):               ${nativeMs.toFixed(1)} ms`);
  console.log(`  the page's engine under node, no browser:  ${engineMs.toFixed(1)} ms (${(engineMs / nativeMs).toFixed(2)}x native)`);
  console.log(`  page, tap to result (headless Chromium):   ${webMs.toFixed(1)} ms (runs: ${pageMs.map((t) => t.toFixed(0)).join(' ')})`);
  console.log(`  page / native: ${(webMs / nativeMs).toFixed(2)}x (goal: at most 2x)`);
  console.log(`page size: ${size} bytes, ${kib(size)} KiB (goal: at most 600 KiB, ${(size / (600 * 1024)).toFixed(2)} of it)`);
  console.log(`  engine and tables (WebAssembly in base64): ${kib(wasm)} KiB; engine and worker script: ${kib(worker)} KiB; markup, style, page script: ${kib(size - wasm - worker)} KiB`);
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
