// Pages that have lost their payload or part of it, made from a stamped page
// and the stock page: in each, the page must say that the program file is
// incomplete or damaged, and take no input. The payload stands in the page
// as base64, the text of <div id="sq-payload" hidden>.
'use strict';

const PAYLOAD = /(<div id="sq-payload"[^>]*>)([^<]*)(<\/div>)/;

function payloadOf(html) {
  const m = PAYLOAD.exec(html);
  if (!m)
    throw new Error('no payload element in the page');
  return Buffer.from(m[2], 'base64');
}

function withPayloadText(html, text) {
  return html.replace(PAYLOAD, (all, open, old, close) => open + text + close);
}

// [{what, html}]: the stock page as built, and the stamped page with its
// payload cut short, with a byte of its tables changed after stamping (the
// digest no longer matches), with a format version this program does not
// know, and with text that is no base64 at all.
function damagedPages(stockHtml, stampedHtml) {
  const payload = payloadOf(stampedHtml);
  const changed = Buffer.from(payload);
  changed[changed.length >> 1] ^= 0x01;
  // The format version: a 32-bit little-endian number after the 8-byte magic
  // (README, "Sealed format").
  const newer = Buffer.from(payload);
  newer.writeUInt32LE(newer.readUInt32LE(8) + 1, 8);
  return [
    { what: 'the stock page, never stamped', html: stockHtml },
    { what: 'the payload cut short', html: withPayloadText(stampedHtml, payload.subarray(0, payload.length >> 1).toString('base64')) },
    { what: 'a byte of the tables changed after stamping', html: withPayloadText(stampedHtml, changed.toString('base64')) },
    { what: 'an unknown format version', html: withPayloadText(stampedHtml, newer.toString('base64')) },
    { what: 'the payload text no longer base64', html: withPayloadText(stampedHtml, '*' + payload.toString('base64')) },
  ];
}

module.exports = { damagedPages, payloadOf };
