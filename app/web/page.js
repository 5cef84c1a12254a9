// The page's own script: the form's states as the windows have them (entry,
// result, the message box), with the lookup in a Web Worker so that the key
// derivation never freezes the page. The worker is started from the script
// text inlined below the form, so it needs no file and no network. What the
// page needs of the browser is checked as it opens and said at once, and so
// is a page that has lost its payload (the roster, stamped into it below the
// form); the page returns to its entry state whenever it is left, so that
// the next person at a shared computer finds nothing of the last one's.
(function () {
  'use strict';

  var byId = function (id) { return document.getElementById(id); };
  var texts = JSON.parse(byId('sq-texts').textContent);
  var form = byId('sq-form');
  var idBox = byId('sq-id');
  var ticketBox = byId('sq-ticket');
  var nameBox = byId('sq-name');
  var scoreBox = byId('sq-score');
  var confirmButton = byId('sq-confirm');
  var idleCaption = confirmButton.querySelector('.sq-idle');
  var busyCaption = confirmButton.querySelector('.sq-busy');
  var againButton = byId('sq-again');
  // What the result state shows, marked by the page generator from the form.
  var resultControls = document.querySelectorAll('[data-result]');
  var notice = byId('sq-notice');
  var helpButton = byId('sq-help-button');
  var help = byId('sq-help');
  var dialog = byId('sq-dialog');
  var dialogText = byId('sq-dialog-text');
  var dialogOk = byId('sq-dialog-ok');
  var payload = byId('sq-payload');
  var page = document.querySelector('.sq-page');

  // The engine: 'starting' (its memory reserved, then warmed by one key
  // derivation), 'ready', 'memory' (the browser refused the memory),
  // 'unsupported' (the browser cannot run it) or 'damaged' (the payload is
  // missing or not whole: nothing can be looked up); the form's data-engine.
  var worker = null;
  var workerUrl = null;
  var engine = 'starting';
  var waiting = null; // numbers confirmed while the engine was starting
  var busy = false;
  var asked = 0; // lookups sent to the worker
  var awaited = 0; // the one whose answer is shown; 0 none
  var afterDialog = null;

  // Bytes from base64 text; none when the text is not base64, which the
  // engine then finds to be no payload.
  function decodeBase64(element) {
    var text;
    try {
      text = atob(element.textContent);
    } catch (e) {
      text = '';
    }
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The 64 KiB pages of memory the stamp found the payload to need; 0 when
  // the page does not say.
  function memoryPages() {
    var pages = Number(payload.getAttribute('data-memory-pages'));
    return pages >= 1 && pages <= 65536 && Math.floor(pages) === pages ? pages : 0;
  }

  function refreshControls() {
    var unusable = engine === 'unsupported' || engine === 'damaged';
    idBox.disabled = unusable;
    ticketBox.disabled = unusable;
    confirmButton.disabled = unusable || busy;
    helpButton.disabled = engine === 'damaged';
  }

  var notices = { memory: texts.outOfMemory, unsupported: texts.unsupported, damaged: texts.damaged };

  function setEngine(state) {
    engine = state;
    form.setAttribute('data-engine', state);
    if (notices[state]) {
      notice.textContent = notices[state];
      notice.hidden = false;
    } else if (state === 'ready') {
      notice.hidden = true;
    }
    refreshControls();
  }

  function stopEngine() {
    if (worker)
      worker.terminate();
    if (workerUrl)
      URL.revokeObjectURL(workerUrl);
    worker = null;
    workerUrl = null;
  }

  // A fresh worker: it reserves the memory at once, so that a phone that
  // cannot lend it is known before anything is typed.
  function startEngine() {
    stopEngine();
    setEngine('starting');
    if (!memoryPages()) {
      engineStarted('damaged');
      return;
    }
    try {
      var source = new Blob([byId('sq-worker').textContent], { type: 'text/javascript' });
      workerUrl = URL.createObjectURL(source);
      worker = new Worker(workerUrl);
      worker.onmessage = onWorkerMessage;
      worker.onerror = function (event) {
        if (event && event.preventDefault)
          event.preventDefault();
        engineBroke();
      };
      var wasm = decodeBase64(byId('sq-wasm'));
      var bytes = decodeBase64(payload);
      worker.postMessage({ type: 'start', wasm: wasm.buffer, payload: bytes.buffer, pages: memoryPages() },
        [wasm.buffer, bytes.buffer]);
    } catch (e) {
      engineStarted('unsupported');
    }
  }

  function engineStarted(state) {
    if (engine !== 'starting')
      return;
    if (state !== 'ready')
      stopEngine();
    setEngine(state);
    var typed = waiting;
    waiting = null;
    if (!typed)
      return;
    if (state === 'ready')
      ask(typed);
    else if (state === 'damaged')
      setBusy(false); // the notice says it all, and nothing can be done here
    else
      failed(state);
  }

  // The worker died: at its start the browser cannot run it; later, a
  // lookup in flight fails and a fresh worker takes over.
  function engineBroke() {
    if (engine === 'starting') {
      engineStarted('unsupported');
      return;
    }
    var wasBusy = awaited !== 0;
    awaited = 0;
    startEngine();
    if (wasBusy)
      failed('unsupported');
  }

  function onWorkerMessage(event) {
    var m = event.data;
    if (m.type === 'started') {
      engineStarted(m.error || 'ready');
    } else if (m.type === 'answer' && m.seq === awaited) {
      awaited = 0;
      answered(m);
    }
  }

  function ask(typed) {
    awaited = ++asked;
    worker.postMessage({ type: 'lookup', seq: awaited, id: typed.id, ticket: typed.ticket });
  }

  function setBusy(on) {
    busy = on;
    idleCaption.hidden = on;
    busyCaption.hidden = !on;
    idBox.readOnly = on;
    ticketBox.readOnly = on;
    form.setAttribute('aria-busy', on ? 'true' : 'false');
    refreshControls();
  }

  function confirm() {
    if (busy || !againButton.hidden || engine === 'unsupported' || engine === 'damaged')
      return;
    var typed = { id: idBox.value, ticket: ticketBox.value };
    setBusy(true);
    if (engine === 'ready') {
      ask(typed);
      return;
    }
    waiting = typed;
    if (engine === 'memory')
      startEngine(); // the memory may be free by now
  }

  function answered(m) {
    setBusy(false);
    if (m.status === 0) {
      showFound(m.name, m.score);
    } else if (m.status === 1) {
      // As the windows do: the message box, then both boxes emptied.
      showDialog(texts.notFound, function () {
        idBox.value = '';
        ticketBox.value = '';
        idBox.focus();
      });
    } else {
      // The derivation found no memory; a fresh engine for the next try,
      // since this one's memory may stay too cut up for it.
      startEngine();
      failed('memory');
    }
  }

  // Not the candidate's fault: say so and keep what was typed, so that a
  // retry is one tap.
  function failed(state) {
    setBusy(false);
    showDialog(state === 'memory' ? texts.outOfMemory : texts.unsupported, function () {
      if (!confirmButton.disabled)
        confirmButton.focus();
    });
  }

  function showFound(name, score) {
    idBox.readOnly = true;
    ticketBox.readOnly = true;
    nameBox.value = name;
    scoreBox.value = score;
    for (var i = 0; i < resultControls.length; ++i)
      resultControls[i].hidden = false;
    confirmButton.hidden = true;
    againButton.focus();
  }

  // The entry state: all four boxes empty, the result controls hidden.
  function showEntry() {
    idBox.value = '';
    ticketBox.value = '';
    nameBox.value = '';
    scoreBox.value = '';
    for (var i = 0; i < resultControls.length; ++i)
      resultControls[i].hidden = true;
    confirmButton.hidden = false;
    idBox.readOnly = false;
    ticketBox.readOnly = false;
  }

  function again() {
    showEntry();
    idBox.focus();
  }

  // The page as it opens, whatever it showed: left for another page, it may
  // be kept and shown again by Back, on a computer someone else uses next.
  // An answer still on its way is not shown.
  function leave() {
    awaited = 0;
    waiting = null;
    afterDialog = null;
    closeDialog();
    setBusy(false);
    showEntry();
    help.hidden = true;
    helpButton.setAttribute('aria-expanded', 'false');
  }

  function showDialog(text, then) {
    dialogText.textContent = text;
    afterDialog = then;
    page.setAttribute('aria-hidden', 'true');
    page.inert = true;
    dialog.hidden = false;
    dialogOk.focus();
  }

  function closeDialog() {
    if (dialog.hidden)
      return;
    dialog.hidden = true;
    page.removeAttribute('aria-hidden');
    page.inert = false;
    var then = afterDialog;
    afterDialog = null;
    if (then)
      then();
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    confirm();
  });
  idBox.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      ticketBox.focus();
    }
  });
  againButton.addEventListener('click', again);
  helpButton.addEventListener('click', function () {
    help.hidden = !help.hidden;
    helpButton.setAttribute('aria-expanded', help.hidden ? 'false' : 'true');
  });
  dialogOk.addEventListener('click', closeDialog);
  dialog.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' || event.key === 'Enter') {
      event.preventDefault();
      closeDialog();
    } else if (event.key === 'Tab') {
      event.preventDefault(); // the one button keeps the focus
    }
  });
  window.addEventListener('pagehide', leave);
  window.addEventListener('pageshow', function (event) {
    if (event.persisted)
      leave();
  });

  if (typeof Worker === 'function' && typeof WebAssembly === 'object' &&
      typeof WebAssembly.Memory === 'function' && typeof WebAssembly.instantiate === 'function')
    startEngine();
  else
    setEngine('unsupported');
})();
