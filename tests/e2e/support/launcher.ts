// Starts the real launcher in a private desktop session and drives its window over the
// DevTools protocol: `TOVREN_DEVTOOLS_PORT` opens the endpoint on loopback, the CDP proxy
// fills in what Qt WebEngine lacks, and Playwright connects to the page.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { promisify } from 'node:util';
import { createServer, type AddressInfo } from 'node:net';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { startCdpProxy, type CdpProxy } from './cdp_proxy.ts';
import { BUILD_DIR, type DesktopSession } from './desktop_session.ts';
import { requestWindowClose, sendKey, windowIds } from './x11.ts';

export const LAUNCHER_PATH = join(BUILD_DIR, 'tovren-launcher');
export const PAGE_URL = 'tovren://localhost/index.html';

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
  /** performance.now() when the process ended. */
  at: number;
}

export interface RunningLauncher {
  child: ChildProcess;
  pid: number;
  browser: Browser;
  page: Page;
  exited: Promise<Exit>;
  stderr(): string;
  /** SIGTERM (an orderly quit) and the exit that follows. */
  stop(): Promise<Exit>;
}

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

/** Starts a launcher process without waiting for its window (a second start, say). `wrapper`,
 * when given, is a command that ends by exec'ing the launcher path and arguments appended to
 * it, so that the process is still the launcher's (a private mount namespace, say). */
export function spawnLauncher(session: DesktopSession, args: string[] = [], env: NodeJS.ProcessEnv = {}, wrapper: string[] = []) {
  const [program, ...rest] = [...wrapper, LAUNCHER_PATH, ...args];
  const child = spawn(program, rest, { env: { ...session.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise<Exit>((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal, at: performance.now() })),
  );
  return { child, exited, stderr: () => stderr };
}

async function waitForEndpoint(port: number, exited: Promise<unknown>, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  let ended = false;
  void exited.then(() => (ended = true));
  while (Date.now() < deadline && !ended) {
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/json/list`);
      const targets = (await reply.json()) as { url: string; type: string }[];
      if (targets.some((t) => t.type === 'page' && t.url === PAGE_URL)) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(ended ? 'the launcher ended before its page loaded' : 'the launcher page did not load in time');
}

// The page may still swap its target while the first load settles; Playwright then reports it
// closed during the attach, so a few attempts are made.
async function connect(proxy: CdpProxy): Promise<{ browser: Browser; page: Page }> {
  let lastError: unknown;
  for (let attempt = 0; attempt < 10; attempt++) {
    try {
      const browser = await chromium.connectOverCDP(proxy.url);
      const page = browser
        .contexts()
        .flatMap((c) => c.pages())
        .find((p) => p.url() === PAGE_URL);
      if (!page) throw new Error('no page of the launcher over CDP');
      await page.waitForFunction(() => document.readyState === 'complete');
      return { browser, page };
    } catch (error) {
      lastError = error;
      await new Promise((resolve) => setTimeout(resolve, 100 * (attempt + 1)));
    }
  }
  throw lastError;
}

/** Connects to the page of a launcher started with TOVREN_DEVTOOLS_PORT=`port`, however it was
 * started; the connection closes when `exited` settles. */
export async function connectToLauncher(port: number, exited: Promise<unknown>, timeoutMs = 30000): Promise<{ browser: Browser; page: Page }> {
  await waitForEndpoint(port, exited, timeoutMs);
  const proxy = await startCdpProxy(port);
  try {
    const connection = await connect(proxy);
    void exited.then(() => proxy.close());
    return connection;
  } catch (error) {
    await proxy.close();
    throw error;
  }
}

export interface LaunchOptions {
  args?: string[];
  env?: NodeJS.ProcessEnv;
  timeoutMs?: number;
  wrapper?: string[];
}

/** Starts the launcher and connects to its page. */
export async function startLauncher(session: DesktopSession, options: LaunchOptions = {}): Promise<RunningLauncher> {
  const port = await freePort();
  const run = spawnLauncher(session, options.args, { ...options.env, TOVREN_DEVTOOLS_PORT: String(port) }, options.wrapper);
  try {
    const { browser, page } = await connectToLauncher(port, run.exited, options.timeoutMs ?? 30000);
    return {
      ...run,
      pid: run.child.pid!,
      browser,
      page,
      async stop() {
        run.child.kill('SIGTERM');
        return run.exited;
      },
    };
  } catch (error) {
    run.child.kill('SIGKILL');
    await run.exited;
    throw new Error(`${(error as Error).message}\n${run.stderr()}`);
  }
}

/** Calls a page command through the bridge the way the page does. */
export function invoke<T = unknown>(page: Page, name: string, args: unknown = {}): Promise<T> {
  return page.evaluate(
    ([n, a]) => (window as unknown as { __TOVREN_INTERNALS__: { invoke(n: string, a: unknown): Promise<T> } })
      .__TOVREN_INTERNALS__.invoke(n as string, a),
    [name, args] as const,
  );
}

export const WINDOW_TITLE = 'Tovren Games Launcher & Developer Hub';

/** Whether the launcher's window is mapped on the session's display (Qt WebEngine 6.4 does
 * not tell the page when its window is hidden). */
export async function windowShown(session: DesktopSession): Promise<boolean> {
  const env = { ...process.env, DISPLAY: session.env.DISPLAY };
  for (const id of await windowIds(session.env.DISPLAY!, WINDOW_TITLE)) {
    const { stdout } = await promisify(execFile)('xwininfo', ['-id', String(id)], { env });
    if (/Map State: IsViewable/.test(stdout)) return true;
  }
  return false;
}

/** Clicks the window's close button, as far as the launcher can tell. */
export async function closeWindow(session: DesktopSession): Promise<void> {
  const ids = await windowIds(session.env.DISPLAY!, WINDOW_TITLE);
  if (ids.length === 0) throw new Error('no launcher window on the display');
  for (const id of ids) await requestWindowClose(session.env.DISPLAY!, id);
}

// Keycodes of Xvfb's default keymap and the X modifier mask of Control.
export const KEY = { equal: 21, minus: 20, zero: 19 } as const;
export const CONTROL = 4;

/** Types one key into the window, with the X modifier `state` held. */
export async function pressKey(session: DesktopSession, keycode: number, state = 0): Promise<void> {
  for (const id of await windowIds(session.env.DISPLAY!, WINDOW_TITLE)) await sendKey(session.env.DISPLAY!, id, keycode, state);
}

export interface WindowGeometry {
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  icons: string[];
}

/** The launcher window's size, minimum size and icon sizes as the X server holds them. */
export async function windowGeometry(session: DesktopSession): Promise<WindowGeometry> {
  const env = { ...process.env, DISPLAY: session.env.DISPLAY };
  const [id] = await windowIds(session.env.DISPLAY!, WINDOW_TITLE);
  if (id === undefined) throw new Error('no launcher window on the display');
  const run = promisify(execFile);
  const { stdout: info } = await run('xwininfo', ['-id', String(id)], { env });
  const { stdout: props } = await run('xprop', ['-id', String(id), 'WM_NORMAL_HINTS', '_NET_WM_ICON'], { env });
  const number = (re: RegExp, text: string) => Number(re.exec(text)?.[1] ?? NaN);
  const minimum = /program specified minimum size: (\d+) by (\d+)/.exec(props);
  return {
    width: number(/Width: (\d+)/, info),
    height: number(/Height: (\d+)/, info),
    minWidth: Number(minimum?.[1] ?? NaN),
    minHeight: Number(minimum?.[2] ?? NaN),
    icons: [...props.matchAll(/Icon \((\d+ x \d+)\)/g)].map((m) => m[1]),
  };
}
