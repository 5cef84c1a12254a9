// The candidates' page in one browser engine (browsers.js: chromium,
// firefox or webkit), every engine through the same cases, on the stock page
// stamped with fixture payloads as a release stamps it: as a phone shows it
// (412 x 915, touch where the engine has it) from a web server on this
// machine, hits for the first, the last and an X record, a miss and its
// prompt, empty fields, Enter, the instructions, the boxes' limit and a
// failed lookup that must not spoil the next, Back after a result, an
// 18-character ID at 320 pixels, the page as a local file; the fixture page
// ("缺考" shown as "0", a title and phone number of its own) at a desktop's
// size; the stock page and stamped pages whose payload was damaged, which
// must say so and take no input; and, where the engine can be started so, a
// browser without WebAssembly and one that refuses the memory. Saves the
// states' screenshots as it goes, in SHOTS/ENGINE/.
//   node page-test.js --engine ENGINE --page PAGE.html --roster ROSTER.csv
//       --title TITLE --phone PHONE --fixture-page FIXTURE.html
//       --fixture-roster FIXTURE.csv --fixture-title TITLE --fixture-phone PHONE
//       --stock STOCK.html --shots DIR
//   node page-test.js --quick 1 --engine ENGINE --page PAGE.html --roster ROSTER.csv --title TITLE
// --quick checks one page made elsewhere (the release window's) as a local
// file: the first record found and a miss under the page's title.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { pathToFileURL } = require('url');
const { launch } = require('./browsers.js');
const { damagedPages } = require('./damaged.js');
const { records } = require('./roster.js');

const opts = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
  opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const required = opts.quick ? ['engine', 'page', 'roster', 'title'] :
  ['engine', 'page', 'roster', 'title', 'phone', 'fixture-page', 'fixture-roster', 'fixture-title', 'fixture-phone',
    'stock', 'shots'];
for (const k of required) {
  if (!opts[k]) {
    console.error(`page-test: --${k} is required`);
    process.exit(2);
  }
}
const engine = opts.engine;
const shots = opts.shots ? path.join(opts.shots, engine) : null;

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
  unsupported: '查询未能完成：此浏览器无法运行本查询页面，请换用其他浏览器后重试。',
  damaged: '本程序文件不完整或已损坏，请重新下载。',
  instructions: [
    '软件使用说明：',
    '1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。',
    '2、查询时，必须输入准考证号和身份证号，二者缺一不可。',
    '3、身份证号如有字母，请输入大写字母。',
  ],
};
// Longer than any ID (18) or ticket (11), short enough to be no burden.
const MAX_LENGTH = 32;

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    ++passed;
    console.log(`ok: ${engine}: ${name}`);
  } else {
    ++failed;
    console.log(`FAIL: ${engine}: ${name}${detail === undefined ? '' : ': ' + (typeof detail === 'string' ? detail : JSON.stringify(detail))}`);
  }
}

// The number a tap on the office's phone dials: an extension after a pause.
const tel = (phone) => 'tel:' + phone.replace(/^(0\d{2,3}-\d{7,8})-(\d+)$/, '$1,$2');

const $ = (id) => `document.getElementById(${JSON.stringify(id)})`;
const STATE = `(() => ({
  id: ${$('sq-id')}.value, ticket: ${$('sq-ticket')}.value,
  idReadOnly: ${$('sq-id')}.readOnly,
  name: ${$('sq-name')}.value, score: ${$('sq-score')}.value,
  answersShown: [...document.querySelectorAll('.sq-row')].slice(2).every((e) => !e.hidden),
  answersHidden: [...document.querySelectorAll('.sq-row')].slice(2).every((e) => e.hidden),
  confirmShown: !${$('sq-confirm')}.hidden, againShown: !${$('sq-again')}.hidden,
  confirmEnabled: !${$('sq-confirm')}.disabled,
  busy: !document.querySelector('#sq-confirm .sq-busy').hidden,
  dialog: !${$('sq-dialog')}.hidden, dialogTitle: ${$('sq-dialog-title')}.textContent,
  dialogText: ${$('sq-dialog-text')}.textContent,
  notice: ${$('sq-notice')}.hidden ? '' : ${$('sq-notice')}.textContent,
  helpShown: !${$('sq-help')}.hidden,
  focus: document.activeElement && document.activeElement.id,
}))()`;
const ENTRY = (s) => s.id === '' && s.ticket === '' && s.name === '' && s.score === '' && s.answersHidden &&
  s.confirmShown && !s.againShown && !s.idReadOnly && !s.dialog && !s.busy;

// Counts timer ticks while the busy caption shows: a page whose main thread
// ran the key derivation would count none.
const WATCH_BUSY = `(() => {
  window.sqTest = { ticks: 0, sawBusy: false };
  setInterval(() => {
    if (!document.querySelector('#sq-confirm .sq-busy').hidden) { sqTest.ticks++; sqTest.sawBusy = true; }
  }, 5);
  return true;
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
    await page.screenshot(path.join(shots, shot));
  await page.tap('#sq-again');
  const after = await page.eval(STATE);
  check(`${label}: 继续查询 empties all four boxes and goes back to the entry`, ENTRY(after) && after.focus === 'sq-id', after);
}

// The page's title is the payload's, written by the stamp.
async function expectNotFound(page, label, id, ticket, shot, title = opts.title) {
  const s = await lookup(page, id, ticket);
  check(`${label}: the message box "${T.notFound}" under the title ${JSON.stringify(title)}`,
    s.dialog && s.dialogText === T.notFound && s.dialogTitle === title && !s.answersShown, s);
  check(`${label}: the OK button has the focus`, s.focus === 'sq-dialog-ok', s.focus);
  if (shot)
    await page.screenshot(path.join(shots, shot));
  await page.tap('#sq-dialog-ok');
  const after = await page.eval(STATE);
  check(`${label}: OK closes it and empties both boxes`, !after.dialog && after.id === '' && after.ticket === '' && after.focus === 'sq-id', after);
}

async function checkStructure(page, viewportWidth) {
  const d = await page.eval(`(() => ({
    title: document.title, lang: document.documentElement.lang,
    heading: document.querySelector('h1').textContent,
    labels: [...document.querySelectorAll('.sq-label')].map((l) => l.textContent),
    confirm: document.querySelector('#sq-confirm .sq-idle').textContent,
    confirmName: ${$('sq-confirm')}.getAttribute('aria-label'),
    again: ${$('sq-again')}.textContent, help: ${$('sq-help-button')}.textContent,
    credit: document.querySelector('.sq-credit').textContent, ok: ${$('sq-dialog-ok')}.textContent,
    stars: [...document.querySelectorAll('.sq-star')].map((s) => s.textContent),
    idMode: ${$('sq-id')}.getAttribute('inputmode'), idCaps: ${$('sq-id')}.getAttribute('autocapitalize'),
    idTransform: getComputedStyle(${$('sq-id')}).textTransform,
    ticketMode: ${$('sq-ticket')}.getAttribute('inputmode'),
    maxLength: [${$('sq-id')}.maxLength, ${$('sq-ticket')}.maxLength],
    autocomplete: [${$('sq-id')}.autocomplete, ${$('sq-ticket')}.autocomplete, ${$('sq-form')}.getAttribute('autocomplete')],
    csp: [...document.querySelectorAll('meta[http-equiv]')].map((m) => m.content),
    links: [...document.querySelectorAll('[src],[href],[action],[srcset],[data]')].map((e) =>
      e.getAttribute('src') || e.getAttribute('href') || e.getAttribute('action') || e.getAttribute('srcset') || e.getAttribute('data')),
    targets: [...document.querySelectorAll('button,input')].filter((e) => !e.hidden && e.offsetParent)
      .map((e) => [e.id, Math.round(e.getBoundingClientRect().height)]),
    width: document.documentElement.scrollWidth,
  }))()`);
  check('the title is Form1\'s caption', d.title === T.caption, d.title);
  check('Simplified Chinese', d.lang === 'zh-CN', d.lang);
  check('the heading', d.heading === T.heading, d.heading);
  check('the four captions', JSON.stringify(d.labels) === JSON.stringify(T.labels), d.labels);
  check('the buttons\' captions', d.confirm === T.confirm && d.confirmName === '确定' &&
    d.again === T.again && d.help === T.help && d.ok === T.ok, [d.confirm, d.confirmName, d.again, d.help, d.ok]);
  check('the credit line and the two asterisks', d.credit === T.credit &&
    JSON.stringify(d.stars) === JSON.stringify(['*', '*', '', '']), [d.credit, d.stars]);
  check('the ticket box asks for digits; the ID box for text, capitals first, never upper-cased',
    d.ticketMode === 'numeric' && d.idMode === 'text' && d.idCaps === 'characters' && d.idTransform === 'none',
    [d.ticketMode, d.idMode, d.idCaps, d.idTransform]);
  check(`both number boxes take at most ${MAX_LENGTH} characters`, d.maxLength.every((m) => m === MAX_LENGTH), d.maxLength);
  check('the browser is asked not to remember the numbers', d.autocomplete.every((a) => a === 'off'), d.autocomplete);
  const csp = d.csp.join(' | ');
  check('one Content-Security-Policy, default-src \'none\', no connect-src, no \'unsafe-inline\'',
    d.csp.length === 1 && /^default-src 'none';/.test(csp) && !/connect-src/.test(csp) && !/unsafe-inline/.test(csp) &&
    /script-src 'sha256-[A-Za-z0-9+/=]+' 'wasm-unsafe-eval';/.test(csp) && /worker-src blob:/.test(csp), csp);
  check('no reference to anything outside the page but the office\'s phone',
    d.links.every((l) => l.startsWith('data:') || l === tel(opts.phone)), d.links);
  check('every button and box is at least 44 px tall for a finger', d.targets.every(([, h]) => h >= 44), d.targets);
  check('nothing wider than the screen', d.width <= viewportWidth, [d.width, viewportWidth]);
}

// The instructions end with the payload's phone number, written by the stamp.
async function checkHelp(page, phone, shot) {
  await page.tap('#sq-help-button');
  const h = await page.eval(`(() => ({ shown: !${$('sq-help')}.hidden,
    expanded: ${$('sq-help-button')}.getAttribute('aria-expanded'),
    lines: [...document.querySelectorAll('#sq-help p')].map((p) => p.textContent),
    tel: [...document.querySelectorAll('#sq-help a')].map((a) => [a.getAttribute('href'), a.textContent]) }))()`);
  const expected = [...T.instructions, `在查询过程中，如有疑问请致电${phone}。`];
  check('软件使用说明 shows the instructions', h.shown && h.expanded === 'true', h);
  check('the instructions\' five lines', JSON.stringify(h.lines) === JSON.stringify(expected), h.lines);
  check(`the office's number is a tel: link to ${tel(phone)}`, JSON.stringify(h.tel) === JSON.stringify([[tel(phone), phone]]), h.tel);
  if (shot) {
    await page.eval(`${$('sq-help')}.scrollIntoView({ block: 'end' })`);
    await page.screenshot(path.join(shots, shot));
  }
  await page.eval('window.scrollTo(0, 0)');
  await page.tap('#sq-help-button');
  check('a second tap hides them', await page.eval(`${$('sq-help')}.hidden`));
}

// What the driver sees of the page's requests and messages, where it sees them.
function checkRequests(page, label, url) {
  if (page.requests) {
    const others = page.requests.filter((u) => u !== url && !u.startsWith('blob:') && !u.startsWith('data:'));
    // Firefox tells no request for a file: URL, not even the page's.
    check(`${label}: no request beyond the page itself (and its worker's blob: text)`,
      others.length === 0 && page.requests.filter((u) => u === url).length <= 1, page.requests);
  }
  if (page.problems)
    check(`${label}: no error, no warning, no CSP violation`, page.problems.length === 0, page.problems);
}

// The page, the page at 320 pixels in a frame, a page to leave it for, and
// the damaged pages as /damaged-N.html.
function serve(pageFile, damaged) {
  const log = [];
  const pages = {
    '/score-query.html': () => fs.readFileSync(pageFile),
    '/narrow.html': () => '<!DOCTYPE html><meta charset="utf-8"><link rel="icon" href="data:,"><body style="margin:0">' +
      '<iframe src="/score-query.html" style="border:0;width:320px;height:700px"></iframe>',
    '/elsewhere.html': () => '<!DOCTYPE html><meta charset="utf-8"><link rel="icon" href="data:,"><title>elsewhere</title><p>elsewhere',
  };
  damaged.forEach(({ html }, i) => { pages[`/damaged-${i}.html`] = () => html; });
  const server = http.createServer((req, res) => {
    log.push(`${req.method} ${req.url}`);
    const body = pages[req.url];
    if (!body || req.method !== 'GET') {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(body());
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, log, url: (p) => `http://127.0.0.1:${server.address().port}${p}` })));
}

async function phonePage(browser, url) {
  const page = await browser.newPage();
  const viewport = await page.setViewport({ width: 412, height: 915, scale: 2, mobile: true });
  await page.goto(url);
  return { page, viewport };
}

// The cases on the candidates' page, as a phone opens it from a web server.
async function phoneCases(browser, web, roster) {
  const first = roster[0];
  const last = roster[roster.length - 1];
  const withX = roster.find((r) => r.id.endsWith('X'));
  const url = web.url('/score-query.html');
  const { page, viewport } = await phonePage(browser, url);
  await checkStructure(page, viewport.width);
  await page.waitUntil(`${$('sq-form')}.dataset.engine === 'ready'`);
  const opened = await page.eval(STATE);
  check('the engine is ready, and nothing is said, before anything is typed', ENTRY(opened) && opened.notice === '', opened);
  await page.screenshot(path.join(shots, 'web-entry.png'));

  await page.eval(WATCH_BUSY);
  await expectFound(page, 'first record', first, 'web-result.png');
  const ticks = await page.eval('sqTest');
  check(`"${T.busy}" shows while the worker derives the key, and the page keeps running`, ticks.sawBusy && ticks.ticks > 0, ticks);
  await expectFound(page, 'last record', last);
  await expectFound(page, 'an ID ending in X', withX);
  await expectNotFound(page, 'the same ID with a lower-case x', withX.id.slice(0, -1) + 'x', withX.ticket, 'web-not-found.png');
  await expectNotFound(page, 'both boxes empty', '', '');

  // Enter in the ID box goes on to the ticket box; in the ticket box it confirms.
  await page.type('#sq-id', first.id);
  await page.key('Enter');
  check('Enter in the ID box moves to the ticket box', await page.eval('document.activeElement.id') === 'sq-ticket');
  await page.insertText(first.ticket);
  await page.key('Enter');
  const entered = await settle(page);
  check('Enter in the ticket box looks up', entered.answersShown && entered.name === first.name, entered);
  await page.tap('#sq-again');

  await checkHelp(page, opts.phone, 'web-instructions.png');

  // Typed or pasted past its limit, a box keeps what fits.
  await page.type('#sq-id', '1'.repeat(MAX_LENGTH + 8));
  check(`typed or pasted past the limit, the ID box keeps the first ${MAX_LENGTH} characters`,
    await page.eval(`${$('sq-id')}.value.length`) === MAX_LENGTH);
  await page.eval(`${$('sq-id')}.value = ''`);

  checkRequests(page, 'http', url);

  // Left after a result and come back to by Back: the entry state, whether
  // the browser kept the page or loads it again.
  await expectFound(page, 'before leaving', first);
  await page.type('#sq-id', first.id);
  await page.type('#sq-ticket', first.ticket);
  await page.tap('#sq-confirm');
  await settle(page);
  await page.eval(`(window.sqKept = true)`);
  await page.goto(web.url('/elsewhere.html'));
  await page.back();
  const back = await page.eval(STATE);
  const kept = await page.eval('window.sqKept === true');
  console.log(`${engine}: Back ${kept ? 'restored the page from the back/forward cache' : 'loaded the page again'}`);
  check('after Back: the entry state, every box empty', ENTRY(back) && !back.helpShown, back);
  if (engine !== 'webkit')
    check('after Back: the page came from the back/forward cache, as phones keep it', kept);
  await page.close();
}

// The first lookup after opening the page: a number far longer than any,
// set by a script past the box's limit, fails or misses without spoiling
// the lookup after it.
async function hugeFirstCase(browser, web, r) {
  const { page } = await phonePage(browser, web.url('/score-query.html'));
  await page.eval(`${$('sq-id')}.value = '1'.repeat(3800000)`);
  await page.type('#sq-ticket', r.ticket);
  await page.tap('#sq-confirm');
  const huge = await settle(page);
  check('3.8 million characters in the ID box, first thing: the not-found or the memory message',
    huge.dialog && (huge.dialogText === T.notFound || huge.dialogText === T.outOfMemory), huge);
  await page.tap('#sq-dialog-ok');
  await page.eval(`${$('sq-id')}.value = ${$('sq-ticket')}.value = ''`);
  await expectFound(page, 'the lookup after it', r);
  await page.close();
}

// An 18-character ID ending in X shows whole in its box at 320 pixels.
async function narrowCase(browser, web, withX) {
  const page = await browser.newPage();
  await page.setViewport({ width: 412, height: 915, scale: 2, mobile: true });
  await page.goto(web.url('/narrow.html'));
  const frame = `document.querySelector('iframe').contentDocument`;
  await page.waitUntil(`${frame} && ${frame}.readyState === 'complete' && ${frame}.getElementById('sq-id')`);
  const fit = await page.eval(`(() => {
    const d = ${frame};
    const box = d.getElementById('sq-id');
    box.value = ${JSON.stringify(withX.id)};
    return { scroll: box.scrollWidth, client: box.clientWidth, page: d.documentElement.scrollWidth,
      font: parseFloat(getComputedStyle(box).fontSize) };
  })()`);
  check(`at 320 px the ID ${withX.id} shows whole in its box, in type of 16 px or more`,
    fit.scroll <= fit.client && fit.page <= 320 && fit.font >= 16, fit);
  await page.close();
}

// The page opened as a local file: it runs there too, and fetches nothing.
async function fileCase(browser, r) {
  const url = pathToFileURL(path.resolve(opts.page)).href;
  const { page } = await phonePage(browser, url);
  await expectFound(page, 'as a local file', r);
  checkRequests(page, 'file', url);
  await page.close();
}

// The fixture page: "缺考" as "0"; a desktop's window, mouse and Enter key.
async function desktopCase(browser, fixture) {
  const page = await browser.newPage();
  const viewport = await page.setViewport({ width: 1280, height: 800 });
  const url = pathToFileURL(path.resolve(opts['fixture-page'])).href;
  await page.goto(url);
  page.touch = false;
  await expectFound(page, 'desktop, a record "缺考"', fixture.find((r) => r.score === '缺考'));
  const s = await lookup(page, fixture[0].id, fixture[0].ticket, { enter: true });
  check('desktop: Enter in the ticket box looks up', s.answersShown && s.name === fixture[0].name, s);
  await page.click('#sq-again');
  await expectNotFound(page, 'desktop, the fixture payload\'s own title', fixture[0].id, fixture[1].ticket, null,
    opts['fixture-title']);
  await checkHelp(page, opts['fixture-phone']);
  const layout = await page.eval(`(() => { const r = document.querySelector('.sq-page').getBoundingClientRect();
    return { left: Math.round(r.left), width: Math.round(r.width) }; })()`);
  check('desktop: the form is a centred column', layout.width <= 480 &&
    Math.abs(layout.left * 2 + layout.width - viewport.width) <= 2, layout);
  checkRequests(page, 'desktop', url);
  await page.close();
}

// The stock page, never stamped, and stamped pages whose payload was damaged:
// the message at once, every control disabled, no message box, and nothing
// the page needs blocked by its policy.
async function damagedCases(browser, web, damaged) {
  // One tab for all of them: Firefox under load has once stopped answering
  // in the fifth tab opened and closed in a row.
  let page = null;
  for (let i = 0; i < damaged.length; ++i) {
    const { what } = damaged[i];
    const url = web.url(`/damaged-${i}.html`);
    if (page) {
      if (page.requests)
        page.requests.length = 0; // each page's own
      await page.goto(url);
    } else {
      ({ page } = await phonePage(browser, url));
    }
    await page.waitUntil(`${$('sq-form')}.dataset.engine !== 'starting'`);
    const s = await page.eval(`(() => ({ engine: ${$('sq-form')}.dataset.engine,
      notice: ${$('sq-notice')}.hidden ? '' : ${$('sq-notice')}.textContent,
      disabled: ['sq-id', 'sq-ticket', 'sq-confirm', 'sq-help-button'].map((id) => document.getElementById(id).disabled),
      dialog: !${$('sq-dialog')}.hidden }))()`);
    check(`${what}: "${T.damaged}" at once, and every box and button disabled`,
      s.engine === 'damaged' && s.notice === T.damaged && s.disabled.every((d) => d) && !s.dialog, s);
    if (i === 0)
      await page.screenshot(path.join(shots, 'web-damaged.png'));
    checkRequests(page, what, url);
  }
  await page.close();
}

// A browser without WebAssembly, as in-app browsers run: said at once.
async function noWasmCase() {
  const browser = await launch(engine, { noWasm: true });
  if (!browser)
    return;
  try {
    const { page } = await phonePage(browser, pathToFileURL(path.resolve(opts.page)).href);
    const s = await page.eval(STATE);
    check(`no WebAssembly: "${T.unsupported}" at once, the confirm button disabled`,
      s.notice === T.unsupported && !s.confirmEnabled && !s.dialog && s.id === '', s);
    await page.screenshot(path.join(shots, 'web-unsupported.png'));
  } finally {
    await browser.close();
  }
}

// A browser that lends a page at most 64 MiB of WebAssembly memory: the
// reservation is refused, the page says so at once in the windows' words,
// and again after each confirm, keeping what was typed.
async function memoryCase(fixture, first, pagePages) {
  const limit = 1024;
  const browser = await launch(engine, { wasmMaxPages: limit });
  if (!browser)
    return;
  try {
    check(`the page reserves more than ${limit} pages of 64 KiB (${pagePages})`, pagePages > limit, pagePages);
    const { page } = await phonePage(browser, pathToFileURL(path.resolve(opts.page)).href);
    await page.waitUntil(`${$('sq-form')}.dataset.engine !== 'starting'`);
    const opened = await page.eval(STATE);
    check(`memory refused: "${T.outOfMemory}" at once, before anything is typed`,
      opened.notice === T.outOfMemory && opened.confirmEnabled && !opened.dialog, opened);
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
    check('memory refused: the same browser runs the fixture page, which needs 16 MiB',
      s.answersShown && s.name === fixture[0].name && s.notice === '', s);
  } finally {
    await browser.close();
  }
}

async function quick() {
  const roster = records(opts.roster);
  const browser = await launch(engine);
  console.log(`${engine}: ${browser.version}`);
  try {
    const { page } = await phonePage(browser, pathToFileURL(path.resolve(opts.page)).href);
    await expectFound(page, 'first record', roster[0]);
    await expectNotFound(page, 'ID of one record, ticket of another', roster[0].id, roster[roster.length - 1].ticket);
    await page.close();
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

async function main() {
  if (opts.quick)
    return quick();
  const roster = records(opts.roster);
  const fixture = records(opts['fixture-roster']);
  // The memory the stamp found the phone page's payload to need.
  const pagePages = Number(/id="sq-payload" hidden data-memory-pages="(\d+)"/.exec(fs.readFileSync(opts.page, 'utf8'))[1]);
  const damaged = damagedPages(fs.readFileSync(opts.stock, 'utf8'), fs.readFileSync(opts.page, 'utf8'));
  const web = await serve(opts.page, damaged);
  const started = Date.now();
  try {
    const browser = await launch(engine);
    console.log(`${engine}: ${browser.version}`);
    try {
      await phoneCases(browser, web, roster);
      await hugeFirstCase(browser, web, roster[roster.length - 1]);
      await narrowCase(browser, web, roster.find((r) => r.id.endsWith('X')));
      await fileCase(browser, roster[roster.length - 1]);
      await desktopCase(browser, fixture);
      await damagedCases(browser, web, damaged);
    } finally {
      await browser.close();
    }
    const unknown = web.log.filter((l) => !/^GET \/(score-query|narrow|elsewhere|damaged-\d+)\.html$/.test(l));
    check('the server was asked for the pages the test opened and nothing else', unknown.length === 0, web.log);
    await noWasmCase();
    await memoryCase(fixture, roster[0], pagePages);
  } finally {
    web.server.close();
  }
  console.log(`${engine}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

main().then((code) => { process.exitCode = code; }, (e) => {
  console.error(e);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
