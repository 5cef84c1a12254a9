// The page's own script: the form's states as the windows have them (entry,
// result, the message box), with the lookup in a Web Worker so that the key
// derivation never freezes the page. The worker is started from the script
// text inlined below the form, so it needs no file and no network.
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
  var answerRows = document.querySelectorAll('.sq-answer');
  var helpButton = byId('sq-help-button');
  var help = byId('sq-help');
  var dialog = byId('sq-dialog');
  var dialogText = byId('sq-dialog-text');
  var dialogOk = byId('sq-dialog-ok');
  var page = document.querySelector('.sq-page');

  // The engine: 'starting', 'ready', 'memory' (the browser refused the
  // memory of the key derivation) or 'broken' (it cannot run the engine).
  var worker = null;
  var workerUrl = null;
  var engine = 'broken';
  var waiting = null; // numbers typed while the engine was starting
  var busy = false;
  var afterDialog = null;

  function decodeWasm() {
    var text = atob(byId('sq-wasm').textContent);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function stopEngine() {
    if (worker)
      worker.terminate();
    if (workerUrl)
      URL.revokeObjectURL(workerUrl);
    worker = null;
    workerUrl = null;
  }

  // Reserves the memory at once, so that a phone that cannot lend it is
  // known before anything is typed; tried again on the next confirm.
  function startEngine() {
    stopEngine();
    engine = 'starting';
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
      var wasm = decodeWasm();
      worker.postMessage({ type: 'start', wasm: wasm.buffer, pages: texts.memoryPages }, [wasm.buffer]);
    } catch (e) {
      engineStarted('broken');
    }
  }

  function engineStarted(state) {
    if (engine !== 'starting')
      return;
    engine = state;
    if (state !== 'ready')
      stopEngine();
    var typed = waiting;
    waiting = null;
    if (!typed)
      return;
    if (state === 'ready')
      worker.postMessage({ type: 'lookup', id: typed.id, ticket: typed.ticket });
    else
      failed(state);
  }

  function engineBroke() {
    if (engine === 'starting') {
      engineStarted('broken');
      return;
    }
    engine = 'broken';
    stopEngine();
    if (busy)
      failed('broken');
  }

  function onWorkerMessage(event) {
    var m = event.data;
    if (m.type === 'started') {
      engineStarted(m.error || 'ready');
    } else if (m.type === 'answer') {
      answered(m);
    }
  }

  function setBusy(on) {
    busy = on;
    confirmButton.disabled = on;
    idleCaption.hidden = on;
    busyCaption.hidden = !on;
    idBox.readOnly = on;
    ticketBox.readOnly = on;
    form.setAttribute('aria-busy', on ? 'true' : 'false');
  }

  function confirm() {
    if (busy || !againButton.hidden)
      return;
    setBusy(true);
    var typed = { id: idBox.value, ticket: ticketBox.value };
    if (engine === 'ready') {
      worker.postMessage({ type: 'lookup', id: typed.id, ticket: typed.ticket });
      return;
    }
    waiting = typed;
    if (engine !== 'starting')
      startEngine();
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
      failed('memory');
    }
  }

  // Not the candidate's fault: say so and keep what was typed, so that a
  // retry is one tap.
  function failed(state) {
    setBusy(false);
    showDialog(state === 'memory' ? texts.outOfMemory : texts.unsupported, function () {
      confirmButton.focus();
    });
  }

  function showFound(name, score) {
    idBox.readOnly = true;
    ticketBox.readOnly = true;
    nameBox.value = name;
    scoreBox.value = score;
    for (var i = 0; i < answerRows.length; ++i)
      answerRows[i].hidden = false;
    confirmButton.hidden = true;
    againButton.hidden = false;
    againButton.focus();
  }

  function again() {
    idBox.value = '';
    ticketBox.value = '';
    nameBox.value = '';
    scoreBox.value = '';
    for (var i = 0; i < answerRows.length; ++i)
      answerRows[i].hidden = true;
    againButton.hidden = true;
    confirmButton.hidden = false;
    idBox.readOnly = false;
    ticketBox.readOnly = false;
    idBox.focus();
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

  if (typeof Worker === 'function' && typeof WebAssembly === 'object')
    startEngine();
})();
