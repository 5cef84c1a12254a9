// Runs a page's worker under node, in a context that looks to it like a
// browser's worker: the worker text, the engine's WebAssembly, the payload
// and the memory it needs taken out of the page as the page's own script
// takes them, so that the tests and the benchmark talk to exactly the code
// and the bytes the page starts.
'use strict';

const fs = require('fs');
const vm = require('vm');

// A worker from its source text: post(message) delivers like postMessage,
// next() resolves with the worker's next reply, memories() gives the
// WebAssembly memories it made, for tests that look into them.
function startWorker(source) {
  const replies = [];
  const waiters = [];
  const made = [];
  const RealMemory = WebAssembly.Memory;
  const scope = {
    console,
    WebAssembly: Object.assign(Object.create(WebAssembly), {
      Memory: function Memory(descriptor) {
        const memory = new RealMemory(descriptor);
        made.push(memory);
        return memory;
      },
    }),
    crypto: globalThis.crypto, // libsodium's randombytes looks for it
    importScripts() {},
    location: { href: 'blob:null/worker' },
    postMessage(message) {
      const copy = structuredClone(message);
      if (waiters.length)
        waiters.shift()(copy);
      else
        replies.push(copy);
    },
  };
  scope.self = scope;
  vm.createContext(scope);
  vm.runInContext(source, scope, { filename: 'sq-worker' });
  return {
    post(message) {
      scope.onmessage({ data: structuredClone(message) });
    },
    next() {
      if (replies.length)
        return Promise.resolve(replies.shift());
      return new Promise((resolve) => waiters.push(resolve));
    },
    memories() {
      return made.slice();
    },
  };
}

// What the page's script hands its worker, out of the page's text: the
// worker's script, the engine's WebAssembly and the payload decoded with
// atob, the page count beside the payload (0 when the page does not say).
function pageParts(html) {
  const element = (id) => new RegExp(`<(script|div)[^>]* id="${id}"([^>]*)>([\\s\\S]*?)</\\1>`).exec(html);
  const bytes = (text) => {
    let binary = '';
    try {
      binary = atob(text);
    } catch (e) { /* no payload, as the page reads it */ }
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  };
  const worker = element('sq-worker');
  const wasm = element('sq-wasm');
  const payload = element('sq-payload');
  if (!worker || !wasm || !payload)
    throw new Error('not the score-query page');
  const pages = /data-memory-pages="(\d+)"/.exec(payload[2]);
  return { worker: worker[3], wasm: bytes(wasm[3]), payload: bytes(payload[3]), pages: pages ? Number(pages[1]) : 0 };
}

// The page's worker, sent 'start' as the page sends it; resolves with the
// worker and its answer to 'start' ({type: 'started', error}).
async function openPage(html) {
  const parts = pageParts(html);
  const worker = startWorker(parts.worker);
  worker.post({ type: 'start', wasm: parts.wasm.buffer, payload: parts.payload.buffer, pages: parts.pages });
  return { worker, started: await worker.next(), pages: parts.pages };
}

// The worker of the page in FILE, once it has started without an error.
async function startPage(file) {
  const { worker, started } = await openPage(fs.readFileSync(file, 'utf8'));
  if (started.type !== 'started' || started.error)
    throw new Error(`the engine of ${file} did not start: ${JSON.stringify(started)}`);
  return worker;
}

module.exports = { startWorker, pageParts, openPage, startPage };
