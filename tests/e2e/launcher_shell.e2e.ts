// The real launcher under Xvfb with a private session bus: page and bridge, page storage
// across a restart, the single-instance hand-over, notifications and the tray's Quit.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import type { DesktopSession } from './support/desktop_session.ts';
import {
  closeWindow,
  CONTROL,
  invoke,
  KEY,
  pressKey,
  spawnLauncher,
  windowGeometry,
  windowShown,
  PAGE_URL,
  type RunningLauncher,
} from './support/launcher.ts';
import { useLauncherFixture } from './support/launcher_fixture.ts';

type Internals = {
  invoke(name: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (e: { event: string; id: number; payload: unknown }) => void): Promise<number>;
  unlisten(id: number): Promise<void>;
  version(): Promise<string>;
  ready(): Promise<void>;
};
declare global {
  interface Window {
    __TOVREN_INTERNALS__: Internals;
    __heard?: unknown[];
  }
}


// Registers a listener that reports each `event` on the page's console and resolves with its
// id and the first envelope heard. A console message travels as it happens, so it arrives even
// when the launcher ends right after (reading the page afterwards would race with its end).
async function listenOnConsole(page: Page, event: string): Promise<{ id: number; heard: Promise<unknown> }> {
  const prefix = `e2e heard ${event}: `;
  const heard = page
    .waitForEvent('console', { predicate: (message) => message.text().startsWith(prefix), timeout: 15000 })
    .then((message) => JSON.parse(message.text().slice(prefix.length)) as unknown);
  const id = await page.evaluate(
    async ([name, text]) => {
      const id = await window.__TOVREN_INTERNALS__.listen(name, (e) => console.log(text + JSON.stringify(e)));
      await window.__TOVREN_INTERNALS__.ready();
      return id;
    },
    [event, prefix] as const,
  );
  return { id, heard };
}

async function eventually<T>(probe: () => Promise<T>, accept: (value: T) => boolean, timeoutMs = 10000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let value = await probe();
  while (!accept(value) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    value = await probe();
  }
  return value;
}

describe('the launcher window', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ webApi: false });
  // The many tests below read these two by name.
  let session: DesktopSession;
  let launcher: RunningLauncher;
  before(() => ({ session, launcher } = fixture));

  test('shows the embedded page on our own origin with exactly the five bridge operations', async () => {
    const { page } = launcher;
    assert.equal(page.url(), PAGE_URL);
    assert.equal(await page.evaluate(() => location.origin), 'tovren://localhost');
    assert.deepEqual(
      await page.evaluate(() => Object.keys(window.__TOVREN_INTERNALS__).sort()),
      ['invoke', 'listen', 'ready', 'unlisten', 'version'],
    );
    assert.equal(await page.evaluate(() => window.__TOVREN_INTERNALS__.version()), '0.1.38');
  });

  test('a listen settles once the launcher holds it, and rejects a name it refuses', async () => {
    const outcomes = await launcher.page.evaluate(async () => {
      const seen: string[] = [];
      for (const name of ['bad name!', 'package-progress']) {
        try {
          seen.push(`resolved ${typeof (await window.__TOVREN_INTERNALS__.listen(name, () => undefined))}`);
        } catch (error) {
          seen.push(`rejected ${String(error)}`);
        }
      }
      return seen;
    });
    assert.deepEqual(outcomes, ['rejected Invalid event name: bad name!', 'resolved number']);
  });

  test('opens at 1280 x 800, no smaller than 1024 x 680, with its 32 x 32 icon', async () => {
    assert.deepEqual(await windowGeometry(session), {
      width: 1280,
      height: 800,
      minWidth: 1024,
      minHeight: 680,
      icons: ['32 x 32'],
    });
  });

  test('draws emoji from a colour emoji font, not as empty boxes', async () => {
    // Without an emoji font the glyph falls back to a box drawn in the text colour (grey).
    const colourPixels = await launcher.page.evaluate(async () => {
      await document.fonts.ready;
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const context = canvas.getContext('2d')!;
      context.font = '48px sans-serif';
      context.textBaseline = 'top';
      context.fillStyle = '#808080';
      context.fillText('🍎', 4, 4);
      const { data } = context.getImageData(0, 0, 64, 64);
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (data[i + 3] > 0 && Math.max(r, g, b) - Math.min(r, g, b) > 40) coloured++;
      }
      return coloured;
    });
    assert.ok(colourPixels > 500, `${colourPixels} coloured pixels`);
  });

  test('carries commands to the command layer and rejects unknown ones', async () => {
    const settings = await invoke<Record<string, unknown>>(launcher.page, 'get_launcher_settings');
    assert.equal(typeof settings, 'object');
    assert.ok(settings !== null && !Array.isArray(settings));
    const rejection = await launcher.page.evaluate(() =>
      window.__TOVREN_INTERNALS__.invoke('no_such_command', {}).then(
        () => 'resolved',
        (error: unknown) => error,
      ),
    );
    assert.equal(rejection, 'Command no_such_command not found');
    const badArgs = await launcher.page.evaluate(() =>
      window.__TOVREN_INTERNALS__.invoke('get_installed_game', {}).then(
        () => 'resolved',
        (error: unknown) => String(error),
      ),
    );
    assert.match(badArgs, /^invalid args `installDir` for command `get_installed_game`/);
  });

  test('starts the game server on the state the commands write to', async () => {
    await invoke(launcher.page, 'set_local_server_user_profile', {
      userId: 'u-1',
      displayName: 'Player One',
      email: null,
    });
    const reply = await fetch('http://127.0.0.1:27088/api/profile');
    assert.equal(reply.status, 200);
    assert.deepEqual(await reply.json(), { userId: 'u-1', displayName: 'Player One', email: null });
  });

  test('refuses framework operations other than its own', async () => {
    const reply = await launcher.page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const xhr = new XMLHttpRequest();
          xhr.open('POST', 'tovren://localhost/__tovren_ipc__/window_set_size');
          xhr.setRequestHeader('X-Tovren-Page', 'raw-caller');
          xhr.setRequestHeader('X-Tovren-Payload', encodeURIComponent('{"width":10}'));
          xhr.onload = () => resolve(xhr.responseText);
          xhr.onerror = () => resolve('network error');
          xhr.send();
        }),
    );
    assert.deepEqual(JSON.parse(reply), { ok: false, error: 'Framework operation window_set_size not allowed' });
  });

  test('sends a desktop notification whose action brings the hidden window back', async () => {
    const bus = session.bus!;
    await bus.waitFor((line) => 'item' in line);
    const reply = await invoke(launcher.page, 'send_desktop_notification', {
      title: 'Hi & <you>',
      body: '<b>bold</b> & more',
    });
    assert.equal(reply, null);
    const shown = await bus.waitFor((line) => 'notification' in line);
    assert.equal(shown.summary, 'Hi & <you>');
    assert.equal(shown.body, '&lt;b&gt;bold&lt;/b&gt; &amp; more');
    assert.deepEqual(shown.actions, ['default', 'Open Orvel', 'open', 'Open Orvel']);

    assert.deepEqual(await bus.command('activate'), { done: 'activate', ok: true });
    assert.equal(await eventually(() => windowShown(session), (shown) => !shown), false);
    await bus.command(`notification-action ${shown.notification} open`);
    assert.equal(await eventually(() => windowShown(session), (shown) => shown), true);
  });

  test('closing the window hides it to the tray', async () => {
    await closeWindow(session);
    assert.equal(await eventually(() => windowShown(session), (shown) => !shown), false);
    assert.equal(launcher.child.exitCode, null);
    await session.bus!.command('menu-click Open TovrenLauncher');
    assert.equal(await eventually(() => windowShown(session), (shown) => shown), true);
  });

  test('a second start hands over, brings the window forward and exits with 0', async () => {
    const bus = session.bus!;
    await bus.command('activate');
    assert.equal(await eventually(() => windowShown(session), (shown) => !shown), false);
    const second = spawnLauncher(session, ['--some-argument']);
    fixture.adoptLauncher(second);
    const exit = await second.exited;
    assert.deepEqual([exit.code, exit.signal], [0, null], second.stderr());
    assert.equal(await eventually(() => windowShown(session), (shown) => shown), true);
  });

  test('a second start with --wait-pid of the running one waits, then hands over', async () => {
    const started = performance.now();
    const second = spawnLauncher(session, ['--wait-pid', String(launcher.pid)]);
    fixture.adoptLauncher(second);
    const exit = await second.exited;
    assert.deepEqual([exit.code, exit.signal], [0, null], second.stderr());
    assert.ok(exit.at - started >= 5000, `handed over after ${exit.at - started} ms`);
    assert.equal(launcher.child.exitCode, null);
  });
  test('zoom keys reach the page and leave the view unzoomed', async () => {
    await launcher.page.evaluate(() => {
      window.__heard = [];
      window.addEventListener('keydown', (e) => window.__heard!.push([e.key, e.ctrlKey]));
    });
    for (const key of [KEY.equal, KEY.minus, KEY.zero]) await pressKey(session, key, CONTROL);
    const keys = await eventually(
      () => launcher.page.evaluate(() => window.__heard!.slice()),
      (v) => v.length >= 3,
    );
    assert.deepEqual(keys, [
      ['=', true],
      ['-', true],
      ['0', true],
    ]);
    assert.equal(await launcher.page.evaluate(() => window.devicePixelRatio), 1);
  });

  test('a page address that names no file shows the page, not an engine error page', async () => {
    const { page } = launcher;
    const mistyped = 'tovren://localhost/library/no-such-view';
    await page.evaluate((url) => {
      location.href = url;
    }, mistyped);
    await page.waitForURL(mistyped);
    await page.waitForFunction(() => (document.getElementById('root')?.childElementCount ?? 0) > 0);
    assert.equal(await page.evaluate(() => typeof window.__TOVREN_INTERNALS__), 'object');
    await page.evaluate((url) => {
      location.href = url;
    }, PAGE_URL);
    await page.waitForURL(PAGE_URL);
    await page.waitForFunction(() => (document.getElementById('root')?.childElementCount ?? 0) > 0);
  });

  test('answers an unknown path with a failed request and keeps the main frame home (last: a refused navigation may swap the page target)', async () => {
    const missing = await launcher.page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const xhr = new XMLHttpRequest();
          xhr.open('GET', 'tovren://localhost/no/such/file.js');
          xhr.onload = () => resolve('loaded ' + xhr.status);
          xhr.onerror = () => resolve('failed');
          xhr.send();
        }),
    );
    assert.equal(missing, 'failed');

    // A local file the engine itself refuses, and says so on the console.
    const refusedFile = launcher.page.waitForEvent('console', (message) => message.text().includes('file:///etc/hostname'));
    await launcher.page.evaluate(() => {
      location.href = 'file:///etc/hostname';
    });
    assert.match((await refusedFile).text(), /^Not allowed to load local resource: file:\/\/\/etc\/hostname$/);
    assert.equal(await launcher.page.evaluate(() => location.href), PAGE_URL);

    // Another host of our own scheme goes to the launcher's navigation policy, which refuses it:
    // the navigation starts and stops without leaving the page.
    const cdp = await launcher.page.context().newCDPSession(launcher.page);
    const navigation: string[] = [];
    const stopped = new Promise<void>((resolve) => {
      cdp.on('Page.frameRequestedNavigation', (event) => navigation.push(event.url));
      cdp.on('Page.frameStoppedLoading', () => {
        if (navigation.length > 0) resolve();
      });
    });
    await cdp.send('Page.enable');
    await launcher.page.evaluate(() => {
      location.href = 'tovren://elsewhere/index.html';
    });
    await stopped;
    assert.deepEqual(navigation, ['tovren://elsewhere/index.html']);
    assert.equal(await launcher.page.evaluate(() => location.href), PAGE_URL);
  });
});

describe('page storage', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, webApi: false, launcher: false });

  test('local storage written just before a quit is there after a restart', async () => {
    const first = await fixture.startLauncher();
    const value = `kept-${Date.now()}`;
    await first.page.evaluate((v) => localStorage.setItem('tovren_launcher_e2e', v), value);
    const exit = await first.stop();
    assert.deepEqual([exit.code, exit.signal], [0, null], first.stderr());

    const second = await fixture.startLauncher();
    try {
      assert.equal(await second.page.evaluate(() => localStorage.getItem('tovren_launcher_e2e')), value);
    } finally {
      await second.stop();
    }
  });

  test('the web engine keeps its own files in the launcher\'s data folder and nowhere else', async () => {
    const launcher = await fixture.startLauncher();
    await launcher.page.evaluate(() => localStorage.setItem('tovren_launcher_e2e_files', '1'));
    const exit = await launcher.stop();
    assert.deepEqual([exit.code, exit.signal], [0, null], launcher.stderr());
    const dataHome = fixture.session.env.XDG_DATA_HOME!;
    assert.deepEqual(await readdir(dataHome), ['TovrenGames']);
    assert.deepEqual(await readdir(join(dataHome, 'TovrenGames')), ['webview']);
    assert.ok((await readdir(join(dataHome, 'TovrenGames', 'webview'))).includes('Local Storage'));
  });
});

describe('tray quit', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ webApi: false, launcher: false });

  test('Quit tells the page and exits with 0 about 600 ms later', async () => {
    const launcher = await fixture.startLauncher();
    const bus = fixture.session.bus!;
    await bus.waitFor((line) => 'item' in line);
    assert.deepEqual(await bus.command('menu-labels'), { labels: ['Open TovrenLauncher', 'Quit'] });
    const tray = await bus.command('tray-info');
    assert.equal(tray.tooltip, 'Tovren Games Launcher');
    assert.ok((tray.icons as string[]).length > 0, 'the tray icon has an image');
    // The page's own shell listens too, so the envelope names this registration's id.
    const listener = await listenOnConsole(launcher.page, 'app-close-requested');

    const clicked = performance.now();
    assert.deepEqual(await bus.command('menu-click Quit'), { done: 'menu-click', ok: true });
    assert.deepEqual(await listener.heard, { event: 'app-close-requested', id: listener.id, payload: null });

    const exit = await launcher.exited;
    assert.deepEqual([exit.code, exit.signal], [0, null], launcher.stderr());
    // How soon after the 600 ms it ends depends on the machine's load: only the wait is checked.
    const delay = exit.at - clicked;
    assert.ok(delay >= 550, `exited ${delay} ms after Quit`);
  });
});

describe('without a tray host', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, webApi: false, launcher: false });

  test('closing the window runs the Quit flow instead of hiding it', async () => {
    const launcher = await fixture.startLauncher();
    const listener = await listenOnConsole(launcher.page, 'app-close-requested');
    const closed = performance.now();
    await closeWindow(fixture.session);
    assert.deepEqual(await listener.heard, { event: 'app-close-requested', id: listener.id, payload: null });
    const exit = await launcher.exited;
    assert.deepEqual([exit.code, exit.signal], [0, null], launcher.stderr());
    assert.ok(exit.at - closed >= 550, `exited ${exit.at - closed} ms after the close`);
  });
});

describe('media permissions', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, webApi: false, launcher: false });

  test('our page gets the microphone and nothing else', async () => {
    // A fake device, but no fake permission prompt: the launcher itself must answer.
    const launcher = await fixture.startLauncher({
      env: { QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream' },
    });
    try {
      const outcomes = await launcher.page.evaluate(async () => {
        const results: string[] = [];
        for (const constraints of [{ audio: true }, { video: true }]) {
          try {
            const stream = await navigator.mediaDevices.getUserMedia(constraints);
            results.push('granted ' + stream.getTracks().map((t) => t.kind).join());
            stream.getTracks().forEach((t) => t.stop());
          } catch (error) {
            results.push('refused ' + (error as Error).name);
          }
        }
        return results;
      });
      assert.deepEqual(outcomes, ['granted audio', 'refused NotAllowedError']);
    } finally {
      await launcher.stop();
    }
  });
});

describe('links to other sites', { timeout: 120000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, webApi: false, launcher: false });
  let folder: string;
  before(async () => {
    // The system browser, as Qt finds it: a script that notes each address it is given.
    folder = await mkdtemp(join(fixture.session.root, 'bin-'));
    await writeFile(join(folder, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${folder}/opened'\n`, { mode: 0o755 });
  });

  test('open in the system browser while the window stays on our page', async () => {
    const launcher = await fixture.startLauncher({ env: { PATH: `${folder}:${fixture.session.env.PATH}` } });
    try {
      await launcher.page.evaluate(() => {
        const link = document.createElement('a');
        link.href = 'https://example.com/new-window';
        link.target = '_blank';
        document.body.appendChild(link);
        link.click();
        window.open('http://example.com/opened');
      });
      await launcher.page.evaluate(() => {
        location.href = 'https://example.com/same-window';
      });
      const opened = await eventually(
        () => readFile(join(folder, 'opened'), 'utf8').catch(() => ''),
        (text) => text.split('\n').filter(Boolean).length >= 3,
      );
      assert.deepEqual(opened.split('\n').filter(Boolean).sort(), [
        'http://example.com/opened',
        'https://example.com/new-window',
        'https://example.com/same-window',
      ]);
      const page = launcher.browser
        .contexts()
        .flatMap((c) => c.pages())
        .find((p) => p.url() === PAGE_URL);
      assert.ok(page, 'the window still shows our page');
    } finally {
      await launcher.stop();
    }
  });
});
