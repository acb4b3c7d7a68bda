// The window in the tray: the engine freezes the page (its memory purge) and resumes it at once,
// the page goes on running at its own pace, and the window comes back with the same page. The
// page is read without staying attached, since the engine does not freeze a page under DevTools.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { closeWindow, freePort, spawnLauncher, windowShown } from './support/launcher.ts';
import { useLauncherFixture } from './support/launcher_fixture.ts';
import { evaluateDetached } from './support/detached_page.ts';
import { waitUntil } from './support/page_session.ts';

interface Seen {
  lifecycle: string[];
  ticks: number;
  visibility: string;
  sameDocument: boolean;
  samePage: boolean;
}

const SEEN = `({
  lifecycle: window.__lifecycle,
  ticks: window.__ticks,
  visibility: document.visibilityState,
  sameDocument: performance.timeOrigin === window.__origin,
  samePage: window.__titlePage === document.querySelector('[data-testid="title-page"]') && window.__titlePage.isConnected,
})`;

describe('the window in the tray', { timeout: 120000 }, () => {
  let port: number;

  // Started without a DevTools connection, which would keep the engine from freezing the page.
  const fixture = useLauncherFixture({ tray: true, notifications: true, webApi: false, launcher: false });

  before(async () => {
    port = await freePort();
    fixture.adoptLauncher(spawnLauncher(fixture.session, [], { TOVREN_DEVTOOLS_PORT: String(port) }));
    await waitUntil('the launcher page', () => evaluateDetached<boolean>(port, `!!document.querySelector('[data-testid="title-page"]')`).catch(() => false), 30000);
  });

  test('is frozen and resumed when hidden, keeps running, and shows the same page again', async () => {
    const { session } = fixture;
    await evaluateDetached(
      port,
      `(() => {
        window.__lifecycle = [];
        for (const name of ['freeze', 'resume', 'visibilitychange']) document.addEventListener(name, () => window.__lifecycle.push(name));
        window.__ticks = 0;
        setInterval(() => window.__ticks++, 50);
        window.__origin = performance.timeOrigin;
        window.__titlePage = document.querySelector('[data-testid="title-page"]');
      })()`,
    );
    await closeWindow(session);
    await waitUntil('the window hidden', async () => !(await windowShown(session)));
    await waitUntil('the page resumed', async () => (await evaluateDetached<Seen>(port, SEEN)).lifecycle.includes('resume'));

    const resumed = await evaluateDetached<Seen>(port, SEEN);
    assert.deepEqual(resumed.lifecycle, ['visibilitychange', 'freeze', 'resume']);
    assert.equal(resumed.visibility, 'hidden');
    // Its timers keep their pace in the tray: twenty ticks of 50 ms, not one a second.
    await waitUntil('the page ticking in the tray', async () => (await evaluateDetached<Seen>(port, SEEN)).ticks >= resumed.ticks + 20, 5000);

    await session.bus!.command('activate');
    await waitUntil('the window shown', () => windowShown(session));
    await waitUntil('the page visible', async () => (await evaluateDetached<Seen>(port, SEEN)).visibility === 'visible');
    const shown = await evaluateDetached<Seen>(port, SEEN);
    assert.deepEqual(shown.lifecycle, ['visibilitychange', 'freeze', 'resume', 'visibilitychange']);
    assert.equal(shown.sameDocument, true);
    assert.equal(shown.samePage, true);
  });
});
