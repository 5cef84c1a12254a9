// The page's worker, after the engine's own script (createEngine) in the same
// text. Messages from the page:
//   {type: 'start', wasm, payload, pages}
//                                 reserve the memory (the page count the
//                                 stamp wrote beside the payload), start the
//                                 engine on the payload, warm it with one
//                                 lookup; answers {type: 'started'}, or with
//                                 error 'memory' (the reservation refused),
//                                 'unsupported' (no WebAssembly here, or it
//                                 would not run) or 'damaged' (the payload is
//                                 missing or not whole)
//   {type: 'lookup', seq, id, ticket}
//                                 answers {type: 'answer', seq, status, name,
//                                 score}, status 0 found, 1 not found, 2 no
//                                 memory for the key derivation
(function () {
  'use strict';

  var engine = null;
  var memory = null;

  function reply(message) {
    self.postMessage(message);
  }

  function start(wasm, payload, pages) {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.Memory !== 'function') {
      reply({ type: 'started', error: 'unsupported' });
      return;
    }
    try {
      memory = new WebAssembly.Memory({ initial: pages, maximum: pages });
    } catch (e) {
      // The descriptor is valid: only the allocation can have failed.
      reply({ type: 'started', error: 'memory' });
      return;
    }
    var quiet = function () {};
    createEngine({ wasmBinary: new Uint8Array(wasm), wasmMemory: memory, print: quiet, printErr: quiet })
      .then(function (instance) {
        // The payload's bytes go into the engine's own memory, where its
        // tables are read in place.
        var bytes = new Uint8Array(payload);
        var room = instance._sq_payload_room(bytes.length);
        if (!room) {
          reply({ type: 'started', error: 'memory' });
          return;
        }
        new Uint8Array(memory.buffer, room, bytes.length).set(bytes);
        var started = instance._sq_start();
        if (started === 2) {
          reply({ type: 'started', error: 'damaged' });
          return;
        }
        if (started !== 1)
          throw new Error('libsodium cannot run here');
        engine = instance;
        // The first key derivation touches the memory and makes the browser
        // compile the hot code: done now, the candidate's first costs what
        // the later ones do, and a derivation that cannot run is known now.
        var warm = lookup('', '');
        reply(warm.status === 2 ? { type: 'started', error: 'memory' } : { type: 'started' });
      })
      .catch(function () {
        reply({ type: 'started', error: 'unsupported' });
      });
  }

  function readUnits(pointer, units) {
    var view = new Uint16Array(memory.buffer, pointer, units);
    var text = '';
    // In slices: one call per code unit would be slow, one for all may
    // exceed the argument limit.
    for (var i = 0; i < units; i += 4096)
      text += String.fromCharCode.apply(null, view.subarray(i, Math.min(units, i + 4096)));
    return text;
  }

  // {status, name, score} for the two typed numbers.
  function lookup(id, ticket) {
    var pointer = engine._sq_typed(id.length, ticket.length);
    if (!pointer)
      return { status: 2, name: '', score: '' };
    // Code units as typed, ID-card number first; the engine wipes them
    // after the key derivation.
    var units = new Uint16Array(memory.buffer, pointer, id.length + ticket.length);
    for (var i = 0; i < id.length; ++i)
      units[i] = id.charCodeAt(i);
    for (var j = 0; j < ticket.length; ++j)
      units[id.length + j] = ticket.charCodeAt(j);
    var status = engine._sq_lookup();
    var name = '';
    var score = '';
    if (status === 0) {
      name = readUnits(engine._sq_answer(0), engine._sq_answer_units(0));
      score = readUnits(engine._sq_answer(1), engine._sq_answer_units(1));
    }
    engine._sq_forget();
    return { status: status, name: name, score: score };
  }

  self.onmessage = function (event) {
    var m = event.data;
    if (m.type === 'start')
      start(m.wasm, m.payload, m.pages);
    else if (m.type === 'lookup')
      reply(Object.assign({ type: 'answer', seq: m.seq }, lookup(m.id, m.ticket)));
  };
})();
