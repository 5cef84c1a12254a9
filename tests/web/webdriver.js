// WebKit as iPhones run it, here WebKitGTK's MiniBrowser in automation mode
// driven by WebKitWebDriver over W3C WebDriver HTTP on a loopback port. It
// needs an X display, so each browser gets its own Xvfb (-displayfd picks a
// free one); WebDriver tells no requests or console messages.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { PageBase, track, stopChild, sleep, within, freshFolder, removeFolder } = require('./browsers.js');

function onPath(name) {
  try {
    return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name], { encoding: 'utf8' }).trim();
  } catch (e) {
    return null;
  }
}

function findDriver() {
  const found = process.env.WEBKIT_WEBDRIVER || onPath('WebKitWebDriver');
  if (!found)
    throw new Error('no WebKitWebDriver on PATH (install the packages of tools/deps/packages.sh web)');
  return found;
}

// MiniBrowser comes with Debian's WebKitGTK library, outside PATH.
function findMiniBrowser() {
  if (process.env.MINIBROWSER)
    return process.env.MINIBROWSER;
  for (const lib of ['/usr/lib', '/usr/libexec']) {
    let dirs = [];
    try {
      dirs = fs.readdirSync(lib);
    } catch (e) {
      continue;
    }
    for (const d of [lib, ...dirs.map((x) => path.join(lib, x))]) {
      for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
        const candidate = path.join(d, api, 'MiniBrowser');
        if (fs.existsSync(candidate))
          return candidate;
      }
    }
  }
  throw new Error('no MiniBrowser of WebKitGTK found (install the packages of tools/deps/packages.sh web)');
}

// A private X server; resolves with it and its display name.
async function startXvfb() {
  const xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] }));
  let said = '';
  const display = await within(new Promise((resolve, reject) => {
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n'))
        resolve(':' + said.trim());
    });
    xvfb.once('exit', () => reject(new Error('Xvfb exited before it gave its display')));
  }), 15000, 'Xvfb starting').catch(async (e) => { await stopChild(xvfb); throw e; });
  return { xvfb, display };
}

// The processes under PID (MiniBrowser and its web and network processes
// under the driver), from /proc.
function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      // pid (comm) state ppid ...: comm may hold spaces and parentheses.
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid))
        children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (e) {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (p) => {
    for (const c of children.get(p) || []) {
      found.push(c);
      walk(c);
    }
  };
  walk(pid);
  return found;
}

const alive = (pid) => fs.existsSync(`/proc/${pid}`);

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// One WebDriver command: resolves with its value, rejects with its error
// or after a minute without an answer. SQ_WEBDRIVER_TRACE=1 prints each
// command as it goes.
function command(port, method, route, body) {
  return within(send(port, method, route, body), 60000, `${method} ${route}`);
}

function send(port, method, route, body) {
  const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
  if (process.env.SQ_WEBDRIVER_TRACE)
    process.stderr.write(`webdriver: ${method} ${route} ${data ? data.toString('utf8').slice(0, 200) : ''}\n`);
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1', port, method, path: route,
      headers: data ? { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': data.length } : {},
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        let parsed;
        try {
          parsed = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch (e) {
          reject(new Error(`${method} ${route}: HTTP ${res.statusCode}, not JSON`));
          return;
        }
        const v = parsed.value;
        if (res.statusCode !== 200 || (v && v.error))
          reject(new Error(`${method} ${route}: ${v && v.error}: ${v && v.message}`));
        else
          resolve(v);
      });
    });
    req.on('error', reject);
    if (data)
      req.write(data);
    req.end();
  });
}

class Browser {
  // options as browsers.js's launch() takes them. MiniBrowser has no switch
  // for WebAssembly or its memory, so neither can be had here.
  static async launch(options = {}) {
    if (options.noWasm || options.wasmMaxPages)
      return null;
    const home = freshFolder('sq-webkit-');
    let xvfb = null;
    let driver = null;
    try {
      const x = await startXvfb();
      xvfb = x.xvfb;
      const port = await freePort();
      // Its caches and settings in the fresh folder, nothing of the user's.
      const env = {
        ...process.env, DISPLAY: x.display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1', HOME: home,
        XDG_CONFIG_HOME: path.join(home, 'config'), XDG_CACHE_HOME: path.join(home, 'cache'),
        XDG_DATA_HOME: path.join(home, 'data'), XDG_RUNTIME_DIR: home,
        LIBGL_ALWAYS_SOFTWARE: '1',
      };
      delete env.WAYLAND_DISPLAY;
      driver = track(spawn(findDriver(), [`--port=${port}`, '--host=local'], { stdio: ['ignore', 'ignore', 'pipe'], env }));
      let stderr = '';
      driver.stderr.setEncoding('utf8');
      driver.stderr.on('data', (c) => { stderr = (stderr + c).slice(-4000); });
      const until = Date.now() + 15000;
      for (;;) {
        const ready = await command(port, 'GET', '/status').then((v) => v && v.ready, () => false);
        if (ready)
          break;
        if (driver.exitCode !== null || Date.now() > until)
          throw new Error('WebKitWebDriver did not start\n' + stderr);
        await sleep(50);
      }
      const session = await command(port, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] } } },
      });
      const browser = new Browser({ xvfb, driver, home, port, id: session.sessionId });
      browser.version = `WebKitGTK ${session.capabilities.browserVersion}`;
      return browser;
    } catch (e) {
      await stopChild(driver);
      await stopChild(xvfb);
      removeFolder(home);
      throw e;
    }
  }

  constructor({ xvfb, driver, home, port, id }) {
    Object.assign(this, { xvfb, driver, home, port, id });
    this.open = null; // the page in use: WebDriver talks to one window at a time
  }

  send(method, route, body) {
    return command(this.port, method, `/session/${this.id}${route}`, body);
  }

  // Every page in the session's one window, one after the other: a tab
  // opened beside it would get no input until brought to the front.
  async newPage() {
    if (this.open)
      throw new Error('webkit: one page at a time');
    const handle = await this.send('GET', '/window');
    this.open = new Page(this, handle);
    return this.open;
  }

  // Ends the session, the browser's processes, the driver and the X server,
  // then removes the folder they wrote in once none of them can write more.
  async close() {
    const browserProcesses = descendants(this.driver.pid);
    await within(command(this.port, 'DELETE', `/session/${this.id}`), 10000, 'ending the WebDriver session').catch(() => {});
    const until = Date.now() + 5000;
    while (browserProcesses.some(alive) && Date.now() < until)
      await sleep(50);
    for (const pid of browserProcesses.filter(alive))
      try { process.kill(pid, 'SIGKILL'); } catch (e) { /* gone already */ }
    await stopChild(this.driver);
    await stopChild(this.xvfb);
    removeFolder(this.home);
  }
}

class Page extends PageBase {
  constructor(browser, handle) {
    super('webkit');
    this.browser = browser;
    this.handle = handle;
    this.touch = false; // WebKitGTK's WebDriver has no touch pointer
  }

  // The window sized so that its viewport is width x height; WebDriver sets
  // only the outer size, MiniBrowser's toolbar keeps the window at least
  // 447 pixels wide, and its scale stays 1. Resolves with the viewport had.
  async setViewport({ width, height }) {
    let w = width;
    let h = height;
    let inner = null;
    for (let attempt = 0; attempt < 3; ++attempt) {
      await this.browser.send('POST', '/window/rect', { width: w, height: h });
      inner = await this.eval('[innerWidth, innerHeight]');
      if (inner[0] === width && inner[1] === height)
        break;
      w += width - inner[0];
      h += height - inner[1];
    }
    return { width: inner[0], height: inner[1] };
  }

  async goto(url) {
    await this.browser.send('POST', '/url', { url });
  }

  async evaluate(expression) {
    return this.browser.send('POST', '/execute/sync', { script: `return ${expression};`, args: [] });
  }

  async actions(sequence) {
    await this.browser.send('POST', '/actions', { actions: [sequence] });
    await this.browser.send('DELETE', '/actions');
  }

  async pointer(kind, x, y) {
    await this.actions({
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    });
  }

  async keys(list) {
    await this.actions({ type: 'key', id: 'keyboard', actions: list.flatMap((k) => [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }]) });
  }

  async screenshotPng() {
    return Buffer.from(await this.browser.send('GET', '/screenshot'), 'base64');
  }

  async close() {
    await this.goto('about:blank');
    this.browser.open = null;
  }
}

module.exports = { Browser, findMiniBrowser };
