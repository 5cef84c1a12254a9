// The web page against the native program, in one run: lookups of the
// roster's last record from the confirm tap to the shown result in each
// engine a phone may use (headless Chromium, headless Firefox, WebKitGTK),
// the first after opening the page apart from the later ones, against the
// same lookup by the native core on the payload the page carries
// (lookup-native); the page's engine under node; and the page's size, the
// stock page's and the payload's. Goals: at most twice the native time, at
// most 600 KiB for the sample's roster. Prints, asserts nothing.
//   node bench/web-bench.js PAGE.html ROSTER.csv LOOKUP_NATIVE [ENGINE...]
// PAGE.html is a stamped page, ROSTER.csv the roster stamped into it.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { ENGINES, launch, sleep } = require('../tests/web/browsers.js');
const { records } = require('../tests/web/roster.js');
const { pageParts, startPage } = require('../app/web/worker-in-node.js');

const [pageFile, rosterCsv, lookupNative, ...chosen] = process.argv.slice(2);
if (!lookupNative) {
  console.error('usage: web-bench.js PAGE.html ROSTER.csv LOOKUP_NATIVE [ENGINE...]');
  process.exit(2);
}
const RUNS = 7; // native and node
const OPENINGS = 5; // fresh page loads per engine
const LATER = 3; // lookups after the first, per opening
// What a candidate takes at least to type both numbers: the first tap comes
// no sooner after the page has loaded.
const TYPING_MS = 1500;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// From the submit event to the moment the result state is shown.
const STOPWATCH = `(() => {
  window.sqBench = [];
  let start = 0;
  document.getElementById('sq-form').addEventListener('submit', () => { start = performance.now(); }, true);
  new MutationObserver(() => {
    if (!document.getElementById('sq-again').hidden && start) { sqBench.push(performance.now() - start); start = 0; }
  }).observe(document.getElementById('sq-again'), { attributes: true });
  return true;
})()`;

async function pageLookups(engine, url, last) {
  const browser = await launch(engine);
  const first = [];
  const later = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 915, scale: 1, mobile: true });
    for (let opening = 0; opening < OPENINGS; ++opening) {
      await page.goto('about:blank');
      await page.goto(url); // a fresh document each time
      await page.eval(STOPWATCH);
      await sleep(TYPING_MS);
      for (let i = 0; i <= LATER; ++i) {
        await page.type('#sq-id', last.id);
        await page.type('#sq-ticket', last.ticket);
        await page.tap('#sq-confirm');
        await page.waitUntil(`sqBench.length === ${i + 1}`);
        const name = await page.eval(`document.getElementById('sq-name').value`);
        if (name !== last.name)
          throw new Error(`${engine}: the page answered ${name}, not ${last.name}`);
        await page.tap('#sq-again');
      }
      const times = await page.eval('sqBench');
      first.push(times[0]);
      later.push(...times.slice(1));
    }
    return { version: browser.version, first, later };
  } finally {
    await browser.close();
  }
}

// The same lookup by the page's engine under node, without a browser: what
// WebAssembly costs, apart from what the browser adds.
async function engineLookups(last) {
  const worker = await startPage(pageFile);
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

function nativeMs(last) {
  const out = execFileSync(lookupNative, ['time', pageFile, last.id, last.ticket, String(RUNS)],
    { encoding: 'utf8' });
  return Number(/median_ms=([0-9.]+)/.exec(out)[1]);
}

async function main() {
  const engines = chosen.length ? chosen : ENGINES;
  const roster = records(rosterCsv);
  const last = roster[roster.length - 1];
  const url = pathToFileURL(path.resolve(pageFile)).href;
  const ratio = (ms, native) => `${(ms / native).toFixed(2)}x`;
  const html = fs.readFileSync(pageFile, 'utf8');
  const parts = pageParts(html);

  console.log(`roster: ${roster.length} records, the page reserves ${parts.pages / 16} MiB for its engine; lookup of the last record`);
  const engineMs = median(await engineLookups(last));
  console.log(`  the page's engine under node, no browser: ${engineMs.toFixed(1)} ms (median of ${RUNS}; ${ratio(engineMs, nativeMs(last))} native)`);
  console.log(`  page, tap to result, ${OPENINGS} openings of the page, ${TYPING_MS} ms after each load, then ${LATER} more lookups:`);
  for (const engine of engines) {
    // The native lookup beside each engine's, so that both meet the same load.
    const before = nativeMs(last);
    const r = await pageLookups(engine, url, last);
    const native = (before + nativeMs(last)) / 2;
    const first = median(r.first);
    const later = median(r.later);
    console.log(`  ${engine} (${r.version}): first ${first.toFixed(1)} ms (${ratio(first, native)}), later ${later.toFixed(1)} ms (${ratio(later, native)}) against ${native.toFixed(1)} ms native (goal: at most 2x)`);
    console.log(`    first: ${r.first.map((t) => t.toFixed(0)).join(' ')}; later: ${r.later.map((t) => t.toFixed(0)).join(' ')}`);
  }

  const size = Buffer.byteLength(html);
  const part = (id) => {
    const m = new RegExp(`<(script|div)[^>]* id="${id}"[^>]*>([\\s\\S]*?)</\\1>`).exec(html);
    return m ? Buffer.byteLength(m[2]) : 0;
  };
  const wasm = part('sq-wasm');
  const worker = part('sq-worker');
  const payload = part('sq-payload');
  const kib = (n) => (n / 1024).toFixed(1);
  console.log(`page size: ${size} bytes, ${kib(size)} KiB (goal: at most 600 KiB, ${(size / (600 * 1024)).toFixed(2)} of it)`);
  console.log(`  payload (${parts.payload.length} bytes, in base64): ${kib(payload)} KiB; engine (WebAssembly in base64): ${kib(wasm)} KiB; ` +
    `engine and worker script: ${kib(worker)} KiB; markup, style, page script: ${kib(size - payload - wasm - worker)} KiB`);
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
