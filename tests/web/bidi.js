// Headless Firefox driven over its own WebDriver BiDi (no geckodriver):
// started with --remote-debugging-port=0 in a fresh profile, it says on
// stderr which loopback port it took, and the commands and events go over a
// WebSocket there (websocket.js).
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { PageBase, track, stopChild, within, freshFolder, removeFolder } = require('./browsers.js');
const { WebSocketClient } = require('./websocket.js');

function findFirefox() {
  if (process.env.FIREFOX)
    return process.env.FIREFOX;
  for (const name of ['firefox-esr', 'firefox']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' }).trim();
    } catch (e) {
      // not on PATH; try the next name
    }
  }
  throw new Error('no firefox-esr on PATH (install the packages of tools/deps/packages.sh web)');
}

// Nothing of Firefox's own goes out or pops up: no first-run pages, updates,
// telemetry, safe-browsing lists or captive-portal probes.
const PREFS = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.startup.page': 0,
  'browser.sessionstore.resume_from_crash': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'datareporting.healthreport.uploadEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'app.normandy.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'browser.newtabpage.enabled': false,
};

class Browser {
  // options as browsers.js's launch() takes them; Firefox lends WebAssembly
  // memory up to what the system gives, so wasmMaxPages cannot be had here.
  static async launch(options = {}) {
    if (options.wasmMaxPages)
      return null;
    const profile = freshFolder('sq-firefox-');
    const prefs = { ...PREFS };
    if (options.noWasm)
      prefs['javascript.options.wasm'] = false;
    fs.writeFileSync(path.join(profile, 'user.js'),
      Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
    const child = track(spawn(findFirefox(),
      ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0', 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } }));
    let stderr = '';
    try {
      const url = await within(new Promise((resolve, reject) => {
        child.stderr.setEncoding('utf8');
        child.stderr.on('data', (chunk) => {
          stderr = (stderr + chunk).slice(-8000);
          const m = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(stderr);
          if (m)
            resolve(m[1]);
        });
        child.once('exit', () => reject(new Error('firefox exited\n' + stderr)));
      }), 30000, 'firefox starting');
      const socket = await WebSocketClient.connect(url.replace(/\/$/, '') + '/session');
      const browser = new Browser(child, profile, socket, () => stderr);
      const { capabilities } = await browser.send('session.new', { capabilities: {} });
      browser.version = `${capabilities.browserName} ${capabilities.browserVersion}`;
      await browser.send('session.subscribe', { events: ['log.entryAdded', 'network.beforeRequestSent'] });
      return browser;
    } catch (e) {
      await stopChild(child);
      removeFolder(profile);
      throw e;
    }
  }

  constructor(child, profile, socket, stderr) {
    this.child = child;
    this.profile = profile;
    this.socket = socket;
    this.stderr = stderr;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.onmessage = (text) => this.dispatch(JSON.parse(text));
    socket.onclose = () => {
      for (const { reject } of this.pending.values())
        reject(new Error('firefox closed the connection\n' + this.stderr()));
      this.pending.clear();
    };
  }

  dispatch(message) {
    if (message.id !== undefined && message.id !== null) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting)
        return;
      if (message.type === 'error')
        waiting.reject(new Error(`${waiting.method}: ${message.error}: ${message.message}`));
      else
        waiting.resolve(message.result);
      return;
    }
    if (message.type === 'event')
      for (const l of this.listeners.slice())
        l(message.method, message.params || {});
  }

  send(method, params = {}) {
    if (this.socket.closed)
      return Promise.reject(new Error('firefox has gone\n' + this.stderr()));
    const id = this.nextId++;
    return within(new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    }), 60000, method);
  }

  on(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  async newPage() {
    const { context } = await this.send('browsingContext.create', { type: 'tab' });
    return new Page(this, context);
  }

  async close() {
    if (!this.socket.closed) {
      await within(this.send('browser.close'), 5000, 'browser.close').catch(() => {});
      this.socket.close();
    }
    const exited = this.child.exitCode !== null || this.child.signalCode !== null ? Promise.resolve()
      : new Promise((resolve) => this.child.once('exit', resolve));
    await within(exited, 10000, 'firefox exiting').catch(() => stopChild(this.child));
    removeFolder(this.profile);
  }
}

class Page extends PageBase {
  constructor(browser, context) {
    super('firefox');
    this.browser = browser;
    this.context = context;
    this.requests = [];
    this.problems = [];
    this.touch = false;
    this.off = browser.on((method, params) => {
      if (method === 'network.beforeRequestSent' && params.context === context)
        this.requests.push(params.request.url);
      else if (method === 'log.entryAdded' && params.source && params.source.context === context &&
               (params.level === 'error' || params.level === 'warn'))
        this.problems.push(`${params.type} ${params.level}: ${params.text}`);
    });
  }

  // Firefox has no phone mode: the viewport's size and scale only. Touch
  // actions are given as such all the same.
  async setViewport({ width, height, scale = 1, mobile = false }) {
    await this.browser.send('browsingContext.setViewport',
      { context: this.context, viewport: { width, height }, devicePixelRatio: scale });
    this.touch = mobile;
    return { width, height };
  }

  async goto(url) {
    await this.browser.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  async evaluate(expression) {
    const r = await this.browser.send('script.evaluate',
      { expression, target: { context: this.context }, awaitPromise: true, resultOwnership: 'none' });
    if (r.type === 'exception')
      throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }

  async pointer(kind, x, y) {
    await this.browser.send('input.performActions', {
      context: this.context,
      actions: [{
        type: 'pointer', id: kind, parameters: { pointerType: kind },
        actions: [
          { type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      }],
    });
  }

  async keys(list) {
    await this.browser.send('input.performActions', {
      context: this.context,
      actions: [{ type: 'key', id: 'keyboard', actions: list.flatMap((k) => [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }]) }],
    });
  }

  async screenshotPng() {
    const { data } = await this.browser.send('browsingContext.captureScreenshot', { context: this.context });
    return Buffer.from(data, 'base64');
  }

  async close() {
    this.off();
    await this.browser.send('browsingContext.close', { context: this.context });
  }
}

module.exports = { Browser, findFirefox };
