// The WebAssembly engine of a stamped page, through the page's own worker
// code and on the payload the page carries (under node), against the native
// core on the same payload (lookup-native): every record of a fixture roster
// and a set of misses must get the same answer, code unit for code unit.
// After each lookup no copy of the typed numbers may be left anywhere in the
// engine's memory. The stock page, and the stamped page with its payload
// damaged in each way a download or an edit can damage it, must not start.
//   node cross-check.js PAGE.html STOCK.html LOOKUP_NATIVE ROSTER.csv
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const { openPage, startPage } = require('../../app/web/worker-in-node.js');
const { damagedPages } = require('./damaged.js');
const { records } = require('./roster.js');

const [pageFile, stockFile, native, csv] = process.argv.slice(2);
if (!csv) {
  console.error('usage: cross-check.js PAGE.html STOCK.html LOOKUP_NATIVE ROSTER.csv');
  process.exit(2);
}


function hex(text) {
  if (!text)
    return '-';
  let out = '';
  for (let i = 0; i < text.length; ++i)
    out += text.charCodeAt(i).toString(16).padStart(4, '0');
  return out;
}

function utf16le(text) {
  const b = Buffer.alloc(2 * text.length);
  for (let i = 0; i < text.length; ++i)
    b.writeUInt16LE(text.charCodeAt(i), 2 * i);
  return b;
}

// Every record, and the misses that a fault in handing the typed code units
// to the engine would turn into hits or errors: the order and the split of
// the two numbers, nothing trimmed, normalised or re-encoded, empty texts.
// What the lookup itself makes of other misses is the core's lookup test's.
function queries(rs) {
  const q = [];
  for (const r of rs)
    q.push([r.id, r.ticket, 'record']);
  const first = rs[0];
  q.push([first.ticket, first.id, 'swapped pair']);
  q.push([first.id + first.ticket, '', 'both numbers in the ID box']);
  q.push([first.id + ' ', first.ticket, 'trailing space']);
  q.push([first.id.replace(/[0-9]/g, (d) => String.fromCharCode(0xff10 + Number(d))), first.ticket, 'full-width digits']);
  q.push(['\ud800' + first.id, first.ticket, 'lone surrogate']);
  q.push(['𠀀' + first.id, first.ticket, 'a character outside the BMP']);
  q.push(['', '', 'both empty']);
  q.push([first.id, '', 'ticket empty']);
  return q;
}

async function main() {
  const rs = records(csv);
  const qs = queries(rs);
  const nativeOut = execFileSync(native, ['answers', pageFile], {
    input: qs.map(([id, ticket]) => `${hex(id)} ${hex(ticket)}\n`).join(''),
    encoding: 'utf8',
  }).trim().split('\n');

  const worker = await startPage(pageFile);
  const [memory] = worker.memories();
  let passed = 0;
  let failed = 0;
  for (let i = 0; i < qs.length; ++i) {
    const [id, ticket, what] = qs[i];
    worker.post({ type: 'lookup', id, ticket });
    const a = await worker.next();
    const web = `${a.status} ${hex(a.name)} ${hex(a.score)}`;
    const label = `${what} (${JSON.stringify(id)}, ${JSON.stringify(ticket)})`;
    const heap = Buffer.from(memory.buffer);
    const left = [id, ticket].filter((t) => t.length >= 8 && heap.indexOf(utf16le(t)) >= 0);
    if (left.length) {
      ++failed;
      console.log(`FAIL: ${label}: still in the engine's memory after the lookup: ${JSON.stringify(left)}`);
    } else {
      ++passed;
    }
    if (web === nativeOut[i]) {
      ++passed;
      console.log(`ok: ${label}: ${a.status === 0 ? `${a.name} ${a.score}` : ['found', 'not found', 'failed'][a.status]}`);
    } else {
      ++failed;
      console.log(`FAIL: ${label}: web ${web} (${a.name} ${a.score}), native ${nativeOut[i]}`);
    }
  }
  // The records themselves, not only agreement: a hit shows the roster's
  // name and score ("缺考" as "0"); the first of a duplicated pair wins.
  const seen = new Set();
  for (let i = 0; i < rs.length; ++i) {
    const r = rs[i];
    const key = r.id + '|' + r.ticket;
    const expected = seen.has(key) ? null : `0 ${hex(r.name)} ${hex(r.score === '缺考' ? '0' : r.score)}`;
    seen.add(key);
    if (expected === null)
      continue;
    if (nativeOut[i] === expected) {
      ++passed;
    } else {
      ++failed;
      console.log(`FAIL: record ${i + 1} (${r.name}): expected ${expected}, got ${nativeOut[i]}`);
    }
  }
  // A page that has lost its payload, or part of it: the engine says so and
  // takes no lookup.
  for (const { what, html } of damagedPages(fs.readFileSync(stockFile, 'utf8'), fs.readFileSync(pageFile, 'utf8'))) {
    const { started } = await openPage(html);
    if (started.type === 'started' && started.error === 'damaged') {
      ++passed;
      console.log(`ok: ${what}: the engine finds the payload damaged`);
    } else {
      ++failed;
      console.log(`FAIL: ${what}: the engine answered ${JSON.stringify(started)}`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

main().then((code) => { process.exitCode = code; }, (e) => { console.error(e); process.exitCode = 1; });
