// The page's workers in the real window: Qt WebEngine 6.4's scheme handler sends no headers, so
// they are started from blobs of their scripts and run under the page's content-security policy,
// with their own network closed: fetching the stand-in web API (another origin, which the page
// itself may reach), importing from plain http and evaluating a string all fail inside them.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { assertWorkerShutIn, nextWorker } from './support/worker_policy.ts';

describe('the page\'s workers in the real window', { timeout: 120_000 }, () => {
  const fixture = useLauncherFixture({ signIn: PLAYER });

  test('the list worker cannot fetch another origin, import from plain http or evaluate a string', async () => {
    const { api, launcher: { page } } = fixture;
    const started = nextWorker(page);
    await page.locator('button[data-app-id="standin-quest"]').click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await assertWorkerShutIn(await started, 'tovren://localhost', api.origin);
    assert.equal(api.log.filter((entry) => entry.pathname === '/worker-was-here').length, 0);
  });
});
