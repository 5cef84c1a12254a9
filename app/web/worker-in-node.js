// Runs the page's worker text (the engine's script, then worker.js) under
// node, in a context that looks to it like a browser's worker, so that the
// build and the tests talk to exactly the code the page starts.
//   node worker-in-node.js digest ENGINE.js WORKER.js ENGINE.wasm PAGES
// prints the digest of the sealed tables compiled into the engine.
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

// The worker as the page starts it, once it has answered 'start'.
async function startEngine(engineJs, workerJs, wasmFile, pages) {
  const source = fs.readFileSync(engineJs, 'utf8') + '\n' + fs.readFileSync(workerJs, 'utf8');
  const worker = startWorker(source);
  const wasm = fs.readFileSync(wasmFile);
  worker.post({ type: 'start', wasm: wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.length), pages });
  const started = await worker.next();
  if (started.type !== 'started' || started.error)
    throw new Error('the engine did not start: ' + JSON.stringify(started));
  return worker;
}

async function main(argv) {
  if (argv.length === 6 && argv[1] === 'digest') {
    const worker = await startEngine(argv[2], argv[3], argv[4], Number(argv[5]));
    worker.post({ type: 'digest' });
    const reply = await worker.next();
    process.stdout.write(reply.hex + '\n');
    return 0;
  }
  process.stderr.write('usage: worker-in-node.js digest ENGINE.js WORKER.js ENGINE.wasm PAGES\n');
  return 2;
}

module.exports = { startWorker, startEngine };

if (require.main === module) {
  main(process.argv.slice(1)).then(
    (code) => { process.exitCode = code; },
    (error) => { process.stderr.write(String(error && error.stack || error) + '\n'); process.exitCode = 1; });
}
