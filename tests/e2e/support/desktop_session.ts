// A private desktop for browser tests of the real launcher: an Xvfb display, a D-Bus session
// bus of our own (no service activation), temporary XDG folders and, when asked, the fake
// tray host and notification server of fake_desktop_bus_qt.cpp. Nothing of the machine's own
// session is used, so tests also run where there is no display, no bus and no home (CI).
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, mkdir, rm, chmod, readFile } from 'node:fs/promises';
import { connect } from 'node:net';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const SOURCE_DIR = process.env.TOVREN_SOURCE_DIR ?? join(import.meta.dirname, '../../..');
export const BUILD_DIR = process.env.TOVREN_BUILD_DIR ?? join(SOURCE_DIR, 'build');

export interface FakeDesktopBus {
  /** Sends one command and resolves with its answer line. */
  command(line: string): Promise<Record<string, unknown>>;
  /** Resolves with the first line seen (now or later) that `match` accepts. */
  waitFor(match: (line: Record<string, unknown>) => boolean, timeoutMs?: number): Promise<Record<string, unknown>>;
  lines: Record<string, unknown>[];
}

export interface DesktopSession {
  /** The environment a launcher of this session runs with. */
  env: NodeJS.ProcessEnv;
  root: string;
  bus?: FakeDesktopBus;
  close(): Promise<void>;
}

export interface SessionOptions {
  /** Start the fake tray host (StatusNotifierWatcher). Default true. */
  tray?: boolean;
  /** Start the fake notification server. Default true. */
  notifications?: boolean;
}

function firstLine(child: ChildProcess, stream: NodeJS.ReadableStream, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: stream });
    lines.once('line', (line) => resolve(line.trim()));
    ended(child, what).catch(reject);
  });
}

// Rejects once the child has ended or could not start at all.
function ended(child: ChildProcess, what: string): Promise<never> {
  return new Promise((_, reject) => {
    child.once('error', (error) => reject(new Error(`${what} could not start: ${error.message}`)));
    child.once('exit', (code, signal) => reject(new Error(`${what} ended with ${code ?? signal} before it was ready`)));
  });
}

function stop(child: ChildProcess | undefined): Promise<void> {
  // No pid: it never started, and no exit will come.
  if (!child || child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 3000).unref();
  });
}

// Runs in separate network namespaces share /tmp/.X11-unix but not the abstract sockets, so
// Xvfb's own search for a free display (-displayfd) can pick one that another run holds and
// remove that run's socket file when it gives up. With a display named on the command line it
// takes the lock file first and leaves the sockets alone when the number is taken; a taken
// number is retried with another.
async function startXvfb(): Promise<{ xvfb: ChildProcess; display: string }> {
  for (let attempt = 0; attempt < 20; attempt++) {
    const number = 100 + Math.floor(Math.random() * 30000);
    const xvfb = spawn('Xvfb', [`:${number}`, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const ended = new Promise<false>((resolve) => {
      xvfb.once('exit', () => resolve(false));
      xvfb.once('error', () => resolve(false));
    });
    const ready = (async () => {
      for (let i = 0; i < 200 && xvfb.exitCode === null; i++) {
        // The lock file names the server that holds the number: ours, not another run's.
        const owner = await readFile(`/tmp/.X${number}-lock`, 'utf8').catch(() => '');
        if (Number.parseInt(owner.trim(), 10) === xvfb.pid && (await canConnect(`/tmp/.X11-unix/X${number}`))) return true;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return false;
    })();
    if (await Promise.race([ready, ended])) return { xvfb, display: `:${number}` };
    await stop(xvfb);
  }
  throw new Error('Xvfb could not start on a free display');
}

function canConnect(path: string): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(path);
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

/** Starts the session; when a part of it fails to start, what had started is stopped again. */
export async function startDesktopSession(options: SessionOptions = {}): Promise<DesktopSession> {
  const root = await mkdtemp(join(tmpdir(), 'tovren-e2e-'));
  const children: ChildProcess[] = [];
  const close = async () => {
    for (const child of children.splice(0).reverse()) await stop(child);
    await rm(root, { recursive: true, force: true });
  };
  try {
    return { ...(await startParts(root, children, options)), close };
  } catch (error) {
    await close().catch(() => undefined);
    throw error;
  }
}

async function startParts(root: string, children: ChildProcess[], options: SessionOptions): Promise<Omit<DesktopSession, 'close'>> {
  const dirs = {
    HOME: join(root, 'home'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true });
  await chmod(dirs.XDG_RUNTIME_DIR, 0o700);

  const { xvfb, display } = await startXvfb();
  children.push(xvfb);

  const dbus = spawn(
    'dbus-daemon',
    ['--config-file', join(SOURCE_DIR, 'tests/e2e/support/session-bus.conf'), '--nofork', '--print-address=1'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  children.push(dbus);
  const busAddress = await firstLine(dbus, dbus.stdout!, 'dbus-daemon');

  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    ...dirs,
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    QT_QUICK_BACKEND: 'software',
    NO_AT_BRIDGE: '1',
    QT_LOGGING_RULES: 'qt.webenginecontext.debug=false',
    QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream --use-fake-ui-for-media-stream',
  };

  let bus: FakeDesktopBus | undefined;
  const tray = options.tray ?? true;
  const notifications = options.notifications ?? true;
  if (tray || notifications) {
    const args = [...(tray ? [] : ['--no-tray']), ...(notifications ? [] : ['--no-notifications'])];
    const fake = spawn(join(BUILD_DIR, 'tests/fake-desktop-bus'), args, { env, stdio: ['pipe', 'pipe', 'inherit'] });
    children.push(fake);
    const lines: Record<string, unknown>[] = [];
    const waiters: { match: (l: Record<string, unknown>) => boolean; resolve: (l: Record<string, unknown>) => void }[] =
      [];
    createInterface({ input: fake.stdout! }).on('line', (text) => {
      const line = JSON.parse(text) as Record<string, unknown>;
      lines.push(line);
      for (const waiter of waiters.splice(0)) {
        if (waiter.match(line)) waiter.resolve(line);
        else waiters.push(waiter);
      }
    });
    const waitFor: FakeDesktopBus['waitFor'] = (match, timeoutMs = 15000) =>
      new Promise((resolve, reject) => {
        const seen = lines.find(match);
        if (seen) return resolve(seen);
        const timer = setTimeout(() => reject(new Error('the fake desktop bus did not report what was awaited')), timeoutMs);
        waiters.push({
          match,
          resolve: (line) => {
            clearTimeout(timer);
            resolve(line);
          },
        });
      });
    await Promise.race([waitFor((line) => line.ready === true), ended(fake, 'the fake desktop bus')]);
    bus = {
      lines,
      waitFor,
      command(line) {
        const from = lines.length;
        fake.stdin!.write(line + '\n');
        return waitFor(
          (l) => lines.indexOf(l) >= from && ('done' in l || 'error' in l || 'labels' in l || 'tooltip' in l),
        );
      },
    };
  }

  return { env, root, bus };
}
