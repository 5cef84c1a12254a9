// The three engines a phone may run the page in, behind one page interface,
// so that the tests and the benchmark say each case once:
//   chromium  headless Chromium over the DevTools protocol on a pipe (cdp.js)
//   firefox   headless Firefox ESR over its WebDriver BiDi (bidi.js)
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver, W3C WebDriver
//             over HTTP, on a private Xvfb (webdriver.js)
// Each driver supplies a few primitives (evaluate, pointer, keys, viewport,
// navigate, screenshot); PageBase builds the rest on them. Every browser
// gets a fresh profile and loopback only, and close() ends every process
// the driver started (also when the test process is stopped).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const ENGINES = ['chromium', 'firefox', 'webkit'];

// Processes to end, and profiles to remove, if node exits before their
// owner closes them.
const running = new Set();
const folders = new Set();
function track(child) {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}
// A fresh folder for one browser's profile; removeFolder() when done.
function freshFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  folders.add(dir);
  return dir;
}
function removeFolder(dir) {
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
  folders.delete(dir);
}
process.once('exit', () => {
  for (const child of running)
    try { child.kill('SIGKILL'); } catch (e) { /* gone already */ }
  for (const dir of folders)
    try { fs.rmSync(dir, { recursive: true, force: true }); } catch (e) { /* best effort */ }
});
for (const signal of ['SIGINT', 'SIGTERM'])
  process.once(signal, () => process.exit(128 + (signal === 'SIGINT' ? 2 : 15)));

// Ends CHILD and waits for it: TERM, then KILL after graceMs.
async function stopChild(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null)
    return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const kill = (signal) => {
    try { child.kill(signal); } catch (e) { /* gone already */ }
  };
  kill('SIGTERM');
  const timer = setTimeout(() => kill('SIGKILL'), graceMs);
  await exited;
  clearTimeout(timer);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves with the value, or rejects after timeoutMs saying what timed out.
function within(promise, timeoutMs, what) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((resolve, reject) => { timer = setTimeout(() => reject(new Error(`${what}: no answer within ${timeoutMs} ms`)), timeoutMs); }),
  ]);
}

// The keys the cases press, as W3C WebDriver names them.
const KEYS = { Enter: '\uE007', Tab: '\uE004', Escape: '\uE00C' };

class PageBase {
  constructor(engine) {
    this.engine = engine;
    // What this driver can see besides the page's own state: every URL the
    // page or its workers asked for, and errors, warnings, CSP violations.
    // null where the protocol does not tell.
    this.requests = null;
    this.problems = null;
  }

  // The value of a JavaScript expression in the page (a promise is
  // awaited), passed through JSON.
  async eval(expression) {
    const text = await this.evaluate(`(async () => { const v = await (${expression});
      return v === undefined ? 'undefined' : JSON.stringify(v); })()`);
    return text === 'undefined' ? undefined : JSON.parse(text);
  }

  async waitUntil(expression, timeoutMs = 20000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.eval(expression);
      if (v)
        return v;
      if (Date.now() > until)
        throw new Error(`${this.engine}: still false after ${timeoutMs} ms: ${expression}`);
      await sleep(20);
    }
  }

  // The middle of the element in viewport pixels, scrolled into view.
  async centre(selector) {
    const box = await this.eval(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
      if (!e) return null; e.scrollIntoView({ block: 'nearest' }); const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height }; })()`);
    if (!box || !box.w || !box.h)
      throw new Error(`${this.engine}: nothing to touch at ${selector}`);
    return box;
  }

  // A tap as a finger gives it, where the engine has touch; a click elsewhere.
  async tap(selector) {
    const { x, y } = await this.centre(selector);
    await this.pointer(this.touch ? 'touch' : 'mouse', x, y);
  }

  async click(selector) {
    const { x, y } = await this.centre(selector);
    await this.pointer('mouse', x, y);
  }

  // One key pressed and released in the focused element: Enter, Tab, Escape.
  async key(name) {
    if (!KEYS[name])
      throw new Error(`no key ${name}`);
    await this.keys([KEYS[name]]);
  }

  // Types into the element as a keyboard would, after a tap on it.
  async type(selector, text) {
    await this.tap(selector);
    if (text)
      await this.insertText(text);
  }

  // Typed key by key; a driver with a faster way to enter text overrides it.
  async insertText(text) {
    await this.keys([...text]);
  }

  async screenshot(file) {
    const png = await this.screenshotPng();
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, png);
  }

  // Back in the tab's history, to a page that has loaded again or come out
  // of the back/forward cache.
  async back(timeoutMs = 20000) {
    await this.evaluate(`(() => { window.sqLeaving = true; setTimeout(() => history.back(), 0); return 'ok'; })()`);
    const until = Date.now() + timeoutMs;
    for (;;) {
      // Asked while the documents change, an evaluation may fail: ask again.
      const arrived = await this.eval(`!window.sqLeaving && document.readyState === 'complete'`).catch(() => false);
      if (arrived)
        return;
      if (Date.now() > until)
        throw new Error(`${this.engine}: not back within ${timeoutMs} ms`);
      await sleep(20);
    }
  }
}

// launch(engine, options): the browser, with newPage() and close().
//   options.noWasm        WebAssembly switched off, as in-app browsers have it
//   options.wasmMaxPages  the most 64 KiB pages of WebAssembly memory it lends
// Resolves to null when this engine cannot be started that way.
async function launch(engine, options = {}) {
  switch (engine) {
  case 'chromium':
    return require('./cdp.js').Browser.launch(options);
  case 'firefox':
    return require('./bidi.js').Browser.launch(options);
  case 'webkit':
    return require('./webdriver.js').Browser.launch(options);
  default:
    throw new Error(`no engine ${engine}: expected one of ${ENGINES.join(', ')}`);
  }
}

module.exports = { ENGINES, launch, PageBase, KEYS, track, freshFolder, removeFolder, stopChild, sleep, within };
