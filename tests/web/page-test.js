// The candidates' page in headless Chromium, as a phone shows it (412 x 915,
// touch), opened as a local file and from a web server on this machine:
// hits for the first, the last and an X record, misses, the result and
// not-found states, the instructions, a refused memory reservation, the
// tables the page carries, and that nothing but the page itself is fetched.
// Also a page over the fixture roster ("缺考" shown as "0"), at a desktop's
// size with mouse and keyboard. Saves the states' screenshots as it goes.
//   node page-test.js --page PAGE.html --roster ROSTER.csv
//       --fixture-page FIXTURE.html --fixture-roster FIXTURE.csv
//       --title TITLE --phone PHONE --rosterverify ROSTERVERIFY --shots DIR
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { pathToFileURL } = require('url');
const { Browser } = require('./cdp.js');
const { records } = require('./roster.js');

const opts = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
  opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['page', 'roster', 'fixture-page', 'fixture-roster', 'title', 'phone', 'rosterverify', 'shots']) {
  if (!opts[k]) {
    console.error(`page-test: --${k} is required`);
    process.exit(2);
  }
}

// The designed texts, written out here so that the page is checked against
// the design, not against itself.
const T = {
  caption: '2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件',
  heading: '2024年霁县教育系统部分学校公开招聘教师笔试成绩',
  labels: ['身份证号：', '准考证号：', '姓    名：', '成    绩：'],
  confirm: '确    定',
  busy: '查询中…',
  again: '继续查询',
  help: '软件使用说明',
  ok: '确定',
  credit: '霁县事业单位公开招聘工作领导小组办公室制',
  notFound: '身份证号或准考证号错误，请重新输入！',
  outOfMemory: '查询未能完成：计算机可用内存不足，请关闭其他程序后重试。',
  instructions: [
    '软件使用说明：',
    '1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。',
    '2、查询时，必须输入准考证号和身份证号，二者缺一不可。',
    '3、身份证号如有字母，请输入大写字母。',
  ],
};

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    ++passed;
    console.log(`ok: ${name}`);
  } else {
    ++failed;
    console.log(`FAIL: ${name}${detail === undefined ? '' : ': ' + (typeof detail === 'string' ? detail : JSON.stringify(detail))}`);
  }
}


// The number a tap on the office's phone dials: an extension after a pause.
const tel = (phone) => 'tel:' + phone.replace(/^(0\d{2,3}-\d{7,8})-(\d+)$/, '$1,$2');

const $ = (id) => `document.getElementById(${JSON.stringify(id)})`;
const STATE = `(() => ({
  id: ${$('sq-id')}.value, ticket: ${$('sq-ticket')}.value,
  idReadOnly: ${$('sq-id')}.readOnly,
  name: ${$('sq-name')}.value, score: ${$('sq-score')}.value,
  answersShown: [...document.querySelectorAll('.sq-answer')].every((e) => !e.hidden),
  confirmShown: !${$('sq-confirm')}.hidden, againShown: !${$('sq-again')}.hidden,
  busy: !document.querySelector('#sq-confirm .sq-busy').hidden,
  dialog: !${$('sq-dialog')}.hidden, dialogTitle: ${$('sq-dialog-title')}.textContent,
  dialogText: ${$('sq-dialog-text')}.textContent,
  focus: document.activeElement && document.activeElement.id,
}))()`;

// Counts timer ticks while the busy caption shows: a page whose main thread
// ran the key derivation would count none.
const WATCH_BUSY = `(() => {
  window.sqTest = { ticks: 0, sawBusy: false };
  setInterval(() => {
    if (!document.querySelector('#sq-confirm .sq-busy').hidden) { sqTest.ticks++; sqTest.sawBusy = true; }
  }, 5);
})()`;

async function settle(page) {
  await page.waitUntil(`document.querySelector('#sq-confirm .sq-busy').hidden &&
    (!${$('sq-again')}.hidden || !${$('sq-dialog')}.hidden)`);
  return page.eval(STATE);
}

async function lookup(page, id, ticket, { enter = false } = {}) {
  await page.type('#sq-id', id);
  await page.type('#sq-ticket', ticket);
  if (enter)
    await page.key('Enter');
  else
    await page.tap('#sq-confirm');
  return settle(page);
}

async function expectFound(page, label, r, shot) {
  const s = await lookup(page, r.id, r.ticket);
  const score = r.score === '缺考' ? '0' : r.score;
  check(`${label}: shows ${r.name} ${score}`, s.answersShown && s.name === r.name && s.score === score && !s.dialog, s);
  check(`${label}: the numbers stay, read-only, and 继续查询 replaces 确定`,
    s.id === r.id && s.ticket === r.ticket && s.idReadOnly && s.againShown && !s.confirmShown, s);
  if (shot)
    await page.screenshot(shot);
  await page.tap('#sq-again');
  const after = await page.eval(STATE);
  check(`${label}: 继续查询 empties all four boxes and goes back to the entry`,
    after.id === '' && after.ticket === '' && after.name === '' && after.score === '' &&
    !after.answersShown && after.confirmShown && !after.againShown && !after.idReadOnly && after.focus === 'sq-id', after);
}

async function expectNotFound(page, label, id, ticket, shot) {
  const s = await lookup(page, id, ticket);
  check(`${label}: the message box "${T.notFound}" under the title`,
    s.dialog && s.dialogText === T.notFound && s.dialogTitle === opts.title && !s.answersShown, s);
  check(`${label}: the OK button has the focus`, s.focus === 'sq-dialog-ok', s.focus);
  if (shot)
    await page.screenshot(shot);
  await page.tap('#sq-dialog-ok');
  const after = await page.eval(STATE);
  check(`${label}: OK closes it and empties both boxes`, !after.dialog && after.id === '' && after.ticket === '' && after.focus === 'sq-id', after);
}

async function checkStructure(page, label) {
  const d = await page.eval(`(() => ({
    title: document.title, lang: document.documentElement.lang,
    heading: document.querySelector('h1').textContent,
    labels: [...document.querySelectorAll('.sq-label')].map((l) => l.textContent),
    confirm: document.querySelector('#sq-confirm .sq-idle').textContent,
    confirmName: ${$('sq-confirm')}.getAttribute('aria-label'),
    again: ${$('sq-again')}.textContent, help: ${$('sq-help-button')}.textContent,
    credit: document.querySelector('.sq-credit').textContent, ok: ${$('sq-dialog-ok')}.textContent,
    idMode: ${$('sq-id')}.getAttribute('inputmode'), idCaps: ${$('sq-id')}.getAttribute('autocapitalize'),
    idTransform: getComputedStyle(${$('sq-id')}).textTransform,
    ticketMode: ${$('sq-ticket')}.getAttribute('inputmode'),
    autocomplete: [${$('sq-id')}.autocomplete, ${$('sq-ticket')}.autocomplete, ${$('sq-form')}.getAttribute('autocomplete')],
    csp: [...document.querySelectorAll('meta[http-equiv]')].map((m) => m.content),
    links: [...document.querySelectorAll('[src],[href],[action],[srcset],[data]')].map((e) =>
      e.getAttribute('src') || e.getAttribute('href') || e.getAttribute('action') || e.getAttribute('srcset') || e.getAttribute('data')),
    targets: [...document.querySelectorAll('button,input')].filter((e) => !e.hidden && e.offsetParent)
      .map((e) => [e.id, Math.round(e.getBoundingClientRect().height)]),
    width: document.documentElement.scrollWidth,
  }))()`);
  check(`${label}: the title is Form1's caption`, d.title === T.caption, d.title);
  check(`${label}: Simplified Chinese`, d.lang === 'zh-CN', d.lang);
  check(`${label}: the heading`, d.heading === T.heading, d.heading);
  check(`${label}: the four captions`, JSON.stringify(d.labels) === JSON.stringify(T.labels), d.labels);
  check(`${label}: the buttons' captions`, d.confirm === T.confirm && d.confirmName === '确定' &&
    d.again === T.again && d.help === T.help && d.ok === T.ok, [d.confirm, d.confirmName, d.again, d.help, d.ok]);
  check(`${label}: the credit line`, d.credit === T.credit, d.credit);
  check(`${label}: the ticket box asks for digits; the ID box for text, capitals first, never upper-cased`,
    d.ticketMode === 'numeric' && d.idMode === 'text' && d.idCaps === 'characters' && d.idTransform === 'none',
    [d.ticketMode, d.idMode, d.idCaps, d.idTransform]);
  check(`${label}: the browser is asked not to remember the numbers`, d.autocomplete.every((a) => a === 'off'), d.autocomplete);
  const csp = d.csp.join(' | ');
  check(`${label}: one Content-Security-Policy, default-src 'none', no connect-src, no 'unsafe-inline'`,
    d.csp.length === 1 && /^default-src 'none';/.test(csp) && !/connect-src/.test(csp) && !/unsafe-inline/.test(csp) &&
    /script-src 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval';/.test(csp) && /worker-src blob:/.test(csp), csp);
  check(`${label}: no reference to anything outside the page but the office's phone`,
    d.links.every((l) => l.startsWith('data:') || l === tel(opts.phone)), d.links);
  check(`${label}: every button and box is at least 44 px tall for a finger`, d.targets.every(([, h]) => h >= 44), d.targets);
  check(`${label}: nothing wider than the phone's screen`, d.width <= 412, d.width);
}

async function checkHelp(page, label, shot) {
  await page.tap('#sq-help-button');
  const h = await page.eval(`(() => ({ shown: !${$('sq-help')}.hidden,
    expanded: ${$('sq-help-button')}.getAttribute('aria-expanded'),
    lines: [...document.querySelectorAll('#sq-help p')].map((p) => p.textContent),
    tel: [...document.querySelectorAll('#sq-help a')].map((a) => [a.getAttribute('href'), a.textContent]) }))()`);
  const expected = [...T.instructions, `在查询过程中，如有疑问请致电${opts.phone}。`];
  check(`${label}: 软件使用说明 shows the instructions`, h.shown && h.expanded === 'true', h);
  check(`${label}: the instructions' five lines`, JSON.stringify(h.lines) === JSON.stringify(expected), h.lines);
  check(`${label}: the office's number is a tel: link`, JSON.stringify(h.tel) === JSON.stringify([[tel(opts.phone), opts.phone]]), h.tel);
  if (shot) {
    await page.eval(`${$('sq-help')}.scrollIntoView({ block: 'end' })`);
    await page.screenshot(shot);
    await page.eval('window.scrollTo(0, 0)');
  }
  await page.tap('#sq-help-button');
  check(`${label}: a second tap hides them`, await page.eval(`${$('sq-help')}.hidden`));
}

// The digest of the tables in the page, asked of a worker started from the
// page's own inlined worker text and engine, as the page starts it.
async function tablesDigest(page) {
  return page.eval(`new Promise((resolve, reject) => {
    const w = new Worker(URL.createObjectURL(new Blob([${$('sq-worker')}.textContent], { type: 'text/javascript' })));
    const text = atob(${$('sq-wasm')}.textContent);
    const wasm = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) wasm[i] = text.charCodeAt(i);
    w.onmessage = (e) => {
      if (e.data.type === 'started') { if (e.data.error) reject(new Error(e.data.error)); else w.postMessage({ type: 'digest' }); }
      else if (e.data.type === 'digest') { w.terminate(); resolve(e.data.hex); }
    };
    w.postMessage({ type: 'start', wasm: wasm.buffer, pages: JSON.parse(${$('sq-texts')}.textContent).memoryPages }, [wasm.buffer]);
  })`);
}

function checkRequests(page, label, url) {
  const others = page.requests.filter((u) => u !== url && !u.startsWith('blob:'));
  check(`${label}: no request beyond the page itself (and its worker's blob: text)`,
    others.length === 0 && page.requests.filter((u) => u === url).length === 1, page.requests);
  check(`${label}: no error, no warning, no CSP violation`, page.problems.length === 0, page.problems);
}

function serve(files) {
  const log = [];
  const server = http.createServer((req, res) => {
    log.push(`${req.method} ${req.url}`);
    const file = files[req.url];
    if (!file || req.method !== 'GET') {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, log, port: server.address().port })));
}

async function main() {
  const roster = records(opts.roster);
  const fixture = records(opts['fixture-roster']);
  const first = roster[0];
  const last = roster[roster.length - 1];
  const withX = roster.find((r) => r.id.endsWith('X'));
  const absent = fixture.find((r) => r.score === '缺考');
  const shots = opts.shots;
  const proven = execFileSync(opts.rosterverify, ['--tables-digest'], { encoding: 'utf8' }).trim();
  const pagePages = JSON.parse(/<script type="application\/json" id="sq-texts">(.*?)<\/script>/
    .exec(fs.readFileSync(opts.page, 'utf8'))[1]).memoryPages;

  const web = await serve({ '/score-query.html': opts.page });
  const origins = [
    ['file', pathToFileURL(path.resolve(opts.page)).href],
    ['http', `http://127.0.0.1:${web.port}/score-query.html`],
  ];

  let browser = await Browser.launch();
  try {
    for (const [origin, url] of origins) {
      const page = await browser.newPage();
      await page.setViewport({ width: 412, height: 915, scale: 2, mobile: true });
      await page.goto(url);
      const shot = (name) => (origin === 'file' ? path.join(shots, name) : null);
      await checkStructure(page, origin);
      if (origin === 'file')
        await page.screenshot(path.join(shots, 'web-entry.png'));
      await page.eval(WATCH_BUSY);
      await expectFound(page, `${origin}, first record`, first, shot('web-result.png'));
      const ticks = await page.eval('sqTest');
      check(`${origin}: "${T.busy}" shows while the worker derives the key, and the page keeps running`,
        ticks.sawBusy && ticks.ticks > 0, ticks);
      await expectFound(page, `${origin}, last record`, last);
      await expectFound(page, `${origin}, an ID ending in X`, withX);
      await expectNotFound(page, `${origin}, the same ID with a lower-case x`, withX.id.slice(0, -1) + 'x', withX.ticket,
        shot('web-not-found.png'));
      await expectNotFound(page, `${origin}, the two numbers swapped`, first.ticket, first.id);
      await expectNotFound(page, `${origin}, another record's ticket`, first.id, last.ticket);
      await checkHelp(page, origin, shot('web-instructions.png'));
      const digest = await tablesDigest(page);
      check(`${origin}: the page's tables are the proven ones (${proven.slice(0, 16)}…)`, digest === proven, { digest, proven });
      checkRequests(page, origin, url);
      await page.close();
    }
    check('http: the server was asked for the page and nothing else', JSON.stringify(web.log) ===
      JSON.stringify(['GET /score-query.html']), web.log);

    // The fixture page: "缺考" as "0"; a desktop's window, mouse and Enter key.
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    const fixtureUrl = pathToFileURL(path.resolve(opts['fixture-page'])).href;
    await page.goto(fixtureUrl);
    page.tap = page.click;
    await expectFound(page, 'desktop, a record "缺考"', absent);
    const s = await lookup(page, fixture[0].id, fixture[0].ticket, { enter: true });
    check('desktop: Enter in the ticket box looks up', s.answersShown && s.name === fixture[0].name, s);
    await page.click('#sq-again');
    const layout = await page.eval(`(() => { const r = document.querySelector('.sq-page').getBoundingClientRect();
      return { left: Math.round(r.left), width: Math.round(r.width) }; })()`);
    check('desktop: the form is a centred column', layout.width <= 480 && Math.abs(layout.left * 2 + layout.width - 1280) <= 2, layout);
    checkRequests(page, 'desktop', fixtureUrl);
    await page.close();
  } finally {
    await browser.close();
  }

  // A browser that lends a page at most 64 MiB of WebAssembly memory: the
  // reservation is refused and the page says so in the windows' words.
  const limit = 1024;
  check(`the page reserves more than ${limit} pages of 64 KiB (${pagePages})`, pagePages > limit, pagePages);
  browser = await Browser.launch({ wasmMaxPages: limit });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 915, scale: 2, mobile: true });
    await page.goto(origins[0][1]);
    for (const attempt of ['first', 'second']) {
      const s = await lookup(page, first.id, first.ticket);
      check(`memory refused, ${attempt} try: "${T.outOfMemory}"`,
        s.dialog && s.dialogText === T.outOfMemory && s.dialogTitle === opts.title && !s.answersShown, s);
      if (attempt === 'first')
        await page.screenshot(path.join(shots, 'web-out-of-memory.png'));
      await page.tap('#sq-dialog-ok');
      const after = await page.eval(STATE);
      check(`memory refused, ${attempt} try: what was typed stays for the retry`,
        !after.dialog && after.id === first.id && after.ticket === first.ticket && after.focus === 'sq-confirm', after);
      await page.eval(`${$('sq-id')}.value = ${$('sq-ticket')}.value = ''`);
    }
    // The same browser runs a page that needs less.
    await page.goto(pathToFileURL(path.resolve(opts['fixture-page'])).href);
    const s = await lookup(page, fixture[0].id, fixture[0].ticket);
    check('memory refused: the same browser runs the fixture page, which needs 16 MiB', s.answersShown && s.name === fixture[0].name, s);
  } finally {
    await browser.close();
    web.server.close();
  }

  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

main().then((code) => { process.exitCode = code; }, (e) => {
  console.error(e);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
