// Asks an X window to close the way a window manager's close button does: a WM_DELETE_WINDOW
// client message, sent over the X protocol itself (the test display runs no window manager).
import { connect, type Socket } from 'node:net';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

function pad4(n: number): number {
  return (4 - (n % 4)) % 4;
}

class X11Client {
  private buffer = Buffer.alloc(0);
  private waiting: { size: number; resolve: (b: Buffer) => void }[] = [];

  constructor(private socket: Socket) {
    socket.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.drain();
    });
  }

  private drain(): void {
    while (this.waiting.length > 0 && this.buffer.length >= this.waiting[0].size) {
      const { size, resolve } = this.waiting.shift()!;
      resolve(this.buffer.subarray(0, size));
      this.buffer = this.buffer.subarray(size);
    }
  }

  read(size: number): Promise<Buffer> {
    return new Promise((resolve) => {
      this.waiting.push({ size, resolve });
      this.drain();
    });
  }

  write(data: Buffer): void {
    this.socket.write(data);
  }

  async setup(): Promise<void> {
    const request = Buffer.alloc(12);
    request.write('l', 0);
    request.writeUInt16LE(11, 2);
    this.write(request);
    const head = await this.read(8);
    if (head[0] !== 1) throw new Error('the X server refused the connection');
    await this.read(head.readUInt16LE(6) * 4);
  }

  async internAtom(name: string): Promise<number> {
    const request = Buffer.alloc(8 + name.length + pad4(name.length));
    request[0] = 16;
    request.writeUInt16LE(request.length / 4, 2);
    request.writeUInt16LE(name.length, 4);
    request.write(name, 8, 'latin1');
    this.write(request);
    const reply = await this.read(32);
    return reply.readUInt32LE(8);
  }
}

/** Sends a key press and release with modifiers to the window (keycodes of Xvfb's keymap). */
export async function sendKey(display: string, window: number, keycode: number, state: number): Promise<void> {
  const number = /^:(\d+)/.exec(display)?.[1];
  if (number === undefined) throw new Error(`not a local display: ${display}`);
  const socket = connect(`/tmp/.X11-unix/X${number}`);
  await new Promise<void>((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  try {
    const x = new X11Client(socket);
    await x.setup();
    // Without a window manager nobody gives the window the keyboard focus: take it.
    const focus = Buffer.alloc(12);
    focus[0] = 42; // SetInputFocus
    focus[1] = 1; // revert to PointerRoot
    focus.writeUInt16LE(3, 2);
    focus.writeUInt32LE(window, 4);
    x.write(focus);
    await x.internAtom('WM_PROTOCOLS');
    await new Promise((resolve) => setTimeout(resolve, 100));
    for (const type of [2, 3]) {
      const request = Buffer.alloc(44);
      request[0] = 25; // SendEvent
      request[1] = 1; // propagate
      request.writeUInt16LE(11, 2);
      request.writeUInt32LE(window, 4);
      request.writeUInt32LE(type === 2 ? 1 : 2, 8); // KeyPressMask / KeyReleaseMask
      request[12] = type; // KeyPress / KeyRelease
      request[13] = keycode;
      request.writeUInt32LE(0, 16); // time
      request.writeUInt32LE(0, 20); // root
      request.writeUInt32LE(window, 24); // event window
      request.writeUInt32LE(0, 28); // child
      request.writeUInt16LE(state, 40);
      request[42] = 1; // same screen
      x.write(request);
    }
    await x.internAtom('WM_PROTOCOLS');
  } finally {
    socket.destroy();
  }
}

export async function windowIds(display: string, title: string): Promise<number[]> {
  const { stdout } = await promisify(execFile)('xwininfo', ['-root', '-tree'], {
    env: { ...process.env, DISPLAY: display },
  });
  return stdout
    .split('\n')
    .filter((line) => line.includes(`"${title}"`))
    .map((line) => Number.parseInt(line.trim().split(' ')[0], 16));
}

export async function requestWindowClose(display: string, window: number): Promise<void> {
  const number = /^:(\d+)/.exec(display)?.[1];
  if (number === undefined) throw new Error(`not a local display: ${display}`);
  const socket = connect(`/tmp/.X11-unix/X${number}`);
  await new Promise<void>((resolve, reject) => socket.once('connect', resolve).once('error', reject));
  try {
    const x = new X11Client(socket);
    await x.setup();
    const protocols = await x.internAtom('WM_PROTOCOLS');
    const deleteWindow = await x.internAtom('WM_DELETE_WINDOW');
    const request = Buffer.alloc(44);
    request[0] = 25; // SendEvent
    request.writeUInt16LE(11, 2);
    request.writeUInt32LE(window, 4);
    request.writeUInt32LE(0, 8); // no event mask: to the window's owner
    request[12] = 33; // ClientMessage
    request[13] = 32; // format
    request.writeUInt32LE(window, 16);
    request.writeUInt32LE(protocols, 20);
    request.writeUInt32LE(deleteWindow, 24);
    x.write(request);
    // A round trip makes sure the event left before the connection closes.
    await x.internAtom('WM_PROTOCOLS');
  } finally {
    socket.destroy();
  }
}
