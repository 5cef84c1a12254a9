// Headless Chromium driven over the DevTools protocol on a pipe
// (--remote-debugging-pipe: messages on fds 3 and 4, each ended by a NUL),
// so neither a port nor a WebSocket client is needed: plain node.
'use strict';

const { spawn, execFileSync } = require('child_process');
const { PageBase, KEYS, track, stopChild, within, freshFolder, removeFolder } = require('./browsers.js');

function findChromium() {
  if (process.env.CHROMIUM)
    return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' }).trim();
    } catch (e) {
      // not on PATH; try the next name
    }
  }
  throw new Error('no chromium on PATH (install the packages of tools/deps/packages.sh web)');
}

class Session {
  constructor(browser, id) {
    this.browser = browser;
    this.id = id;
  }
  send(method, params) {
    return this.browser.send(method, params, this.id);
  }
}

class Browser {
  // options as browsers.js's launch() takes them.
  static async launch(options = {}) {
    const userDataDir = freshFolder('sq-chromium-');
    const jsFlags = [];
    if (options.noWasm)
      jsFlags.push('--jitless'); // as in-app browsers run: no WebAssembly
    if (options.wasmMaxPages)
      jsFlags.push(`--wasm-max-mem-pages=${options.wasmMaxPages}`);
    const extraArgs = jsFlags.length ? [`--js-flags=${jsFlags.join(' ')}`] : [];
    const args = [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${userDataDir}`,
      // Nothing of Chromium's own goes out either, so the network log is the page's.
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps',
      '--disable-gpu', '--hide-scrollbars', '--mute-audio', '--disable-dev-shm-usage',
      ...extraArgs, 'about:blank',
    ];
    // Chromium will not start as root with its sandbox; candidates are not root.
    if (process.getuid && process.getuid() === 0)
      args.unshift('--no-sandbox');
    const child = track(spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] }));
    const browser = new Browser(child, userDataDir);
    const { product } = await browser.send('Browser.getVersion');
    browser.version = product;
    return browser;
  }

  constructor(child, userDataDir) {
    this.child = child;
    this.userDataDir = userDataDir;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buffered = '';
    child.stdio[4].setEncoding('utf8');
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => { this.stderr = (this.stderr + chunk).slice(-4000); });
    child.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.pending.values())
        reject(new Error('chromium exited\n' + this.stderr));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting)
        return;
      if (message.error)
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else
        waiting.resolve(message.result);
      return;
    }
    for (const l of this.listeners.slice())
      l(message.method, message.params || {}, message.sessionId);
  }

  send(method, params = {}, sessionId) {
    if (this.exited)
      return Promise.reject(new Error('chromium has exited\n' + this.stderr));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    return within(new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    }), 60000, method);
  }

  // listener(method, params, sessionId) for every event; returns a remover.
  on(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  waitFor(method, sessionId, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { off(); reject(new Error(`no ${method} within ${timeoutMs} ms`)); }, timeoutMs);
      const off = this.on((m, params, s) => {
        if (m === method && (!sessionId || s === sessionId)) {
          clearTimeout(timer);
          off();
          resolve(params);
        }
      });
    });
  }

  // A new tab, attached; the page's workers are attached to as they start.
  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, new Session(this, sessionId), targetId);
    await page.init();
    return page;
  }

  async close() {
    if (!this.exited) {
      const exited = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => stopChild(this.child), 5000);
      await exited;
      clearTimeout(timer);
    }
    removeFolder(this.userDataDir);
  }
}

// CDP's names and codes for the W3C keys the cases press.
const CDP_KEYS = {
  [KEYS.Enter]: { key: 'Enter', code: 13, text: '\r' },
  [KEYS.Tab]: { key: 'Tab', code: 9, text: '' },
  [KEYS.Escape]: { key: 'Escape', code: 27, text: '' },
};

class Page extends PageBase {
  constructor(browser, session, targetId) {
    super('chromium');
    this.browser = browser;
    this.session = session;
    this.targetId = targetId;
    this.requests = []; // every URL the page or its workers asked for
    this.problems = []; // console errors, exceptions, CSP violations
    this.workers = [];
  }

  async init() {
    const b = this.browser;
    const ours = new Set([this.session.id]);
    b.on((method, params, sessionId) => {
      if (method === 'Target.attachedToTarget' && ours.has(sessionId)) {
        const s = new Session(b, params.sessionId);
        ours.add(params.sessionId);
        this.workers.push({ session: s, info: params.targetInfo });
        s.send('Network.enable').catch(() => {});
        s.send('Runtime.enable').catch(() => {});
        s.send('Log.enable').catch(() => {});
        s.send('Runtime.runIfWaitingForDebugger').catch(() => {});
      }
      if (!ours.has(sessionId))
        return;
      if (method === 'Network.requestWillBeSent')
        this.requests.push(params.request.url);
      else if (method === 'Runtime.exceptionThrown')
        this.problems.push('exception: ' + JSON.stringify(params.exceptionDetails.exception?.description || params.exceptionDetails.text));
      else if (method === 'Runtime.consoleAPICalled' && (params.type === 'error' || params.type === 'warning'))
        this.problems.push(`console.${params.type}: ` + params.args.map((a) => a.value ?? a.description).join(' '));
      else if (method === 'Log.entryAdded' && (params.entry.level === 'error' || params.entry.level === 'warning'))
        this.problems.push(`log ${params.entry.level}: ${params.entry.text} ${params.entry.url || ''}`);
    });
    const s = this.session;
    await s.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    await Promise.all(['Page.enable', 'Runtime.enable', 'Network.enable', 'Log.enable'].map((m) => s.send(m)));
  }

  // A viewport of width x height CSS pixels at the device scale; mobile:
  // a phone's (touch, the page's viewport meta honoured).
  async setViewport({ width, height, scale = 1, mobile = false }) {
    await this.session.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: scale, mobile });
    await this.session.send('Emulation.setTouchEmulationEnabled', { enabled: mobile, maxTouchPoints: mobile ? 5 : 1 });
    this.touch = mobile;
    return { width, height };
  }

  async goto(url) {
    const loaded = this.browser.waitFor('Page.loadEventFired', this.session.id);
    const r = await this.session.send('Page.navigate', { url });
    if (r.errorText)
      throw new Error(`navigating to ${url}: ${r.errorText}`);
    await loaded;
  }

  async evaluate(expression) {
    const r = await this.session.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails)
      throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  async pointer(kind, x, y) {
    if (kind === 'touch') {
      await this.session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await this.session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      return;
    }
    const send = (type) => this.session.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    await this.session.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await send('mousePressed');
    await send('mouseReleased');
  }

  async keys(list) {
    for (const k of list) {
      const named = CDP_KEYS[k];
      if (!named) {
        await this.session.send('Input.insertText', { text: k });
        continue;
      }
      const base = { key: named.key, code: named.key, windowsVirtualKeyCode: named.code, nativeVirtualKeyCode: named.code };
      await this.session.send('Input.dispatchKeyEvent', { type: named.text ? 'keyDown' : 'rawKeyDown', ...base, text: named.text });
      await this.session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
    }
  }

  // As an input method commits it: one edit, however long.
  async insertText(text) {
    await this.session.send('Input.insertText', { text });
  }

  async screenshotPng() {
    const { data } = await this.session.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

module.exports = { Browser, findChromium };
