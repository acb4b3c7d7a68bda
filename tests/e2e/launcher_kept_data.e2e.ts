// What the real launcher keeps survives a kill (SIGKILL: no orderly quit, nothing flushed on the
// way out): a sign-in is kept before the window says signed in, and the copy of a 20,000-title
// catalogue shows the library at the next start while the web API cannot serve it. A keyring
// keeps the token, as on a desktop.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { seedCatalog } from '../webapi/big_worlds.ts';
import { pointPageAt, PLAYER, useLauncherFixture, type LauncherFixture } from './support/launcher_fixture.ts';
import type { RunningLauncher } from './support/launcher.ts';
import { waitUntil } from './support/page_session.ts';
import { signInThroughDialog } from './support/sign_in.ts';

async function killed(launcher: RunningLauncher): Promise<void> {
  process.kill(launcher.pid, 'SIGKILL');
  const exit = await launcher.exited;
  assert.equal(exit.signal, 'SIGKILL');
}

async function restarted(fixture: LauncherFixture): Promise<Page> {
  const { page } = await fixture.startLauncher();
  // The address override lives in local storage, which a kill may have cut off.
  await pointPageAt(page, fixture.api.baseUrl);
  return page;
}

// The whole library's size as the sidebar says it ("All (n)").
async function libraryCount(page: Page): Promise<number> {
  const label = await page.getByRole('button', { name: /^All \(\d+\)$/ }).textContent({ timeout: 30_000 });
  return Number(/\((\d+)\)/.exec(label ?? '')?.[1]);
}

describe('a sign-in killed at once', { timeout: 180_000 }, () => {
  const fixture = useLauncherFixture({ tray: false, notifications: false, keyring: true });

  test('the next start is signed in as the same account', async () => {
    await signInThroughDialog(fixture.launcher.page, PLAYER.email, PLAYER.password, PLAYER.displayName);
    await killed(fixture.launcher);

    const page = await restarted(fixture);
    await page.getByTestId('account-name').getByText(PLAYER.displayName).waitFor({ timeout: 30_000 });
    assert.equal(await page.getByRole('dialog', { name: 'Studio Authentication' }).count(), 0);
  });
});

describe('a 20,000-title catalogue killed after it came', { timeout: 240_000 }, () => {
  const fixture = useLauncherFixture({
    tray: false,
    notifications: false,
    prepare({ api }) {
      seedCatalog(api.state, 20_000);
    },
  });

  test('is the library at the next start while the web API fails', async () => {
    const first = fixture.launcher.page;
    // Pointed at the stand-in after its first load, the page asks it once reloaded.
    await first.reload();
    let titles = 0;
    await waitUntil('the whole catalogue in the library', async () => (titles = await libraryCount(first)) >= 20_000, 60_000);
    // The copy is written once the page is idle; it is kept once the page store holds it all.
    await waitUntil(
      'the copy kept',
      () =>
        first.evaluate(
          (count) =>
            new Promise<boolean>((resolve) => {
              const open = indexedDB.open('tovren_launcher');
              open.onerror = () => resolve(false);
              open.onsuccess = () => {
                const database = open.result;
                const read = database.transaction('entries').objectStore('entries').get('tovren_launcher_local_apps');
                read.onsuccess = () => {
                  database.close();
                  resolve(typeof read.result === 'string' && (JSON.parse(read.result) as unknown[]).length >= count);
                };
                read.onerror = () => resolve(false);
              };
            }),
          titles,
        ),
      60_000,
    );
    await killed(fixture.launcher);

    fixture.api.script('GET', '/api/apps', { status: 503, body: { error: 'down' } }, { times: 1000 });
    const page = await restarted(fixture);
    let shown = 0;
    await waitUntil('the copy in the library', async () => (shown = await libraryCount(page)) === titles, 60_000).catch(() => assert.equal(shown, titles));
  });
});
