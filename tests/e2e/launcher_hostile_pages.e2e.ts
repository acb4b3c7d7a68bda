// Pages that are not the launcher's own, against the real launcher: another local site in the
// player's browser reaching for the game server with an image, and script sending the
// launcher's own window to about:blank, which the navigation policy never hears of.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from './support/browser.ts';
import { invoke, PAGE_URL, type RunningLauncher } from './support/launcher.ts';
import { useLauncherFixture } from './support/launcher_fixture.ts';
import { serveFolder, type StaticServer } from './support/static_server.ts';

const PENDING_JOIN = 'http://127.0.0.1:27088/api/pending-join';

async function launcherPageAtHome(launcher: RunningLauncher, timeoutMs = 15000): Promise<Page | undefined> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    for (const page of launcher.browser.contexts().flatMap((context) => context.pages())) {
      try {
        if (page.url() === PAGE_URL && (await page.evaluate(() => typeof window.__TOVREN_INTERNALS__ === 'object'))) return page;
      } catch {
        // a page that is going away
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return undefined;
}

describe('pages that are not the launcher\'s own', { timeout: 120000 }, () => {
  let site: StaticServer;
  let browser: Browser;

  const fixture = useLauncherFixture({ webApi: false });

  before(async () => {
    const folder = await mkdtemp(join(tmpdir(), 'tovren-hostile-'));
    fixture.cleanUp('removing the site folder', () => rm(folder, { recursive: true, force: true }));
    await writeFile(join(folder, 'index.html'), `<!doctype html><title>a local site</title><img id="probe" src="${PENDING_JOIN}">`);
    site = await serveFolder(folder);
    fixture.cleanUp('closing the site', () => site.close());
    browser = await launchChromium();
    fixture.cleanUp('closing Chromium', () => browser.close());
  });

  test('a page on another local origin loading the pending join as an image leaves it for the game', async () => {
    await invoke(fixture.launcher.page, 'set_pending_join_session', { sessionId: 'e2e-img-1', appId: 'vantrel' });

    const page = await browser.newPage();
    // The browser sends the request (same-site, no Origin) and then keeps the JSON answer from
    // the page whatever it was (ORB): the request fails that way only once an answer came.
    const failed = page
      .waitForEvent('requestfailed', { predicate: (request) => request.url() === PENDING_JOIN })
      .then((request) => request.failure()?.errorText);
    await page.goto(`${site.url}/index.html`);
    assert.equal(await failed, 'net::ERR_BLOCKED_BY_ORB');
    await page.close();

    // A game asks without fetch metadata and still finds its join.
    const reply = await fetch(PENDING_JOIN);
    assert.deepEqual(await reply.json(), { appId: 'vantrel', sessionId: 'e2e-img-1' });
    assert.equal(await (await fetch(PENDING_JOIN)).text(), 'null');
  });

  test('script that sends the window to about:blank gets the launcher page back', async () => {
    await fixture.launcher.page.evaluate(() => {
      location.href = 'about:blank';
    });
    const home = await launcherPageAtHome(fixture.launcher);
    assert.ok(home, 'the launcher page came back');
    await home.waitForFunction(() => (document.getElementById('root')?.childElementCount ?? 0) > 0);
    assert.equal(await invoke(home, 'get_installed_game', { installDir: '' }), null, 'and its bridge answers');
  });
});
