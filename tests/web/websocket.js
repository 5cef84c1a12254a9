// The client end of a WebSocket (RFC 6455) over node's http and net, for
// Firefox's WebDriver BiDi on a loopback port: text messages only, masked
// as a client must send them, fragments joined, pings answered. Node 20 has
// no WebSocket client of its own.
'use strict';

const crypto = require('crypto');
const http = require('http');

const OP_CONTINUATION = 0x0;
const OP_TEXT = 0x1;
const OP_BINARY = 0x2;
const OP_CLOSE = 0x8;
const OP_PING = 0x9;
const OP_PONG = 0xa;

class WebSocketClient {
  // Resolves once the server has accepted the upgrade of ws://HOST:PORT/PATH.
  static connect(url) {
    const u = new URL(url);
    const key = crypto.randomBytes(16).toString('base64');
    return new Promise((resolve, reject) => {
      const req = http.request({
        host: u.hostname, port: u.port, path: u.pathname + u.search,
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': key },
      });
      req.on('upgrade', (res, socket, head) => {
        const accept = crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
        if (res.headers['sec-websocket-accept'] !== accept) {
          socket.destroy();
          reject(new Error(`${url}: the server's handshake does not answer ours`));
          return;
        }
        resolve(new WebSocketClient(socket, head));
      });
      req.on('response', (res) => reject(new Error(`${url}: HTTP ${res.statusCode} instead of an upgrade`)));
      req.on('error', reject);
      req.end();
    });
  }

  constructor(socket, head) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.fragments = [];
    this.onmessage = null; // (text) => void
    this.onclose = null; // () => void
    this.closed = false;
    socket.setNoDelay(true);
    socket.on('data', (chunk) => this.receive(chunk));
    socket.on('close', () => this.ended());
    socket.on('error', () => this.ended());
    if (head && head.length)
      this.receive(head);
  }

  send(text) {
    this.frame(OP_TEXT, Buffer.from(text, 'utf8'));
  }

  close() {
    if (this.closed)
      return;
    this.frame(OP_CLOSE, Buffer.from([0x03, 0xe8])); // 1000, normal closure
    this.socket.end();
  }

  frame(opcode, payload) {
    if (this.closed)
      throw new Error('the WebSocket is closed');
    const n = payload.length;
    const lengthBytes = n < 126 ? 0 : n < 65536 ? 2 : 8;
    const header = Buffer.alloc(2 + lengthBytes + 4);
    header[0] = 0x80 | opcode; // one frame: FIN set
    header[1] = 0x80 | (n < 126 ? n : n < 65536 ? 126 : 127);
    if (lengthBytes === 2)
      header.writeUInt16BE(n, 2);
    else if (lengthBytes === 8)
      header.writeBigUInt64BE(BigInt(n), 2);
    const mask = crypto.randomBytes(4);
    mask.copy(header, 2 + lengthBytes);
    const masked = Buffer.alloc(n);
    for (let i = 0; i < n; ++i)
      masked[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, masked]));
  }

  receive(chunk) {
    this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
    for (;;) {
      const b = this.buffer;
      if (b.length < 2)
        return;
      const fin = (b[0] & 0x80) !== 0;
      const opcode = b[0] & 0x0f;
      const masked = (b[1] & 0x80) !== 0;
      let n = b[1] & 0x7f;
      let at = 2;
      if (n === 126) {
        if (b.length < 4)
          return;
        n = b.readUInt16BE(2);
        at = 4;
      } else if (n === 127) {
        if (b.length < 10)
          return;
        n = Number(b.readBigUInt64BE(2));
        at = 10;
      }
      const maskAt = at;
      if (masked)
        at += 4;
      if (b.length < at + n)
        return;
      let payload = b.subarray(at, at + n);
      if (masked) {
        payload = Buffer.from(payload);
        for (let i = 0; i < n; ++i)
          payload[i] ^= b[maskAt + (i & 3)];
      }
      this.buffer = b.subarray(at + n);
      this.handle(fin, opcode, payload);
    }
  }

  handle(fin, opcode, payload) {
    switch (opcode) {
    case OP_TEXT:
    case OP_BINARY:
    case OP_CONTINUATION:
      this.fragments.push(Buffer.from(payload));
      if (fin) {
        const text = Buffer.concat(this.fragments).toString('utf8');
        this.fragments = [];
        if (this.onmessage)
          this.onmessage(text);
      }
      break;
    case OP_PING:
      this.frame(OP_PONG, payload);
      break;
    case OP_CLOSE:
      if (!this.closed)
        this.frame(OP_CLOSE, payload.subarray(0, 2));
      this.socket.end();
      this.ended();
      break;
    default:
      break; // a pong, or nothing we know
    }
  }

  ended() {
    if (this.closed)
      return;
    this.closed = true;
    if (this.onclose)
      this.onclose();
  }
}

module.exports = { WebSocketClient };
