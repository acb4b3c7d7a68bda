// The parts of the page that load on first use, in the real window: they come out of the
// executable through the tovren scheme, the first screen asks only for the sign-in dialog, and
// with the web API gone (the test's network holds nothing else) every place still opens its part.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pointPageAt, useLauncherFixture } from './support/launcher_fixture.ts';
import { partOf, walkOpenings, WALK_TITLE } from './support/lazy_parts.ts';

describe('parts loaded on first use in the real window', { timeout: 240000 }, () => {
  const requested: { part: string; url: string }[] = [];

  // Nothing points the page at the stand-in before the test: its first screen is looked at as
  // it loads on its own.
  const fixture = useLauncherFixture({
    tray: true,
    notifications: true,
    prepare: ({ api }) => void api.state.apps.push(WALK_TITLE),
    pointAtWebApi: false,
  });

  before(() => {
    fixture.launcher.page.on('request', (request) => {
      const part = partOf(request.url());
      if (part) requested.push({ part, url: request.url() });
    });
  });

  test('signed out, the first screen has asked for the sign-in dialog only', async () => {
    const { api, launcher: { page } } = fixture;
    // The dialog's chunk may have arrived before the test could listen.
    const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
    await dialog.waitFor();
    assert.deepEqual(
      requested.map((r) => r.part).filter((part) => part !== 'LoginModal'),
      [],
    );
    await pointPageAt(page, api.baseUrl);
    await dialog.getByLabel('Email Address').fill('admin@tovren.test');
    await dialog.getByLabel('Password', { exact: true }).fill('admin-password');
    await dialog.locator('button[type=submit]').click();
    await page.getByTestId('account-name').getByText('Studio Admin').waitFor();
    await page.locator('button[data-app-id="vantrel"]').waitFor();
    // An administrator is a click away from the developer hub, which loads while idle.
    assert.deepEqual(
      requested.map((r) => r.part).filter((part) => part !== 'LoginModal' && part !== 'DeveloperHub'),
      [],
    );
  });

  test('with the web API gone, every place opens its part out of the executable', async () => {
    const { api, launcher } = fixture;
    await api.stop();
    // The sign-in dialog was on the first screen, loaded before the test could listen.
    await walkOpenings(launcher.page, () => ['LoginModal', ...requested.map((r) => r.part)], (ok, message) => assert.ok(ok, message));
    for (const { part, url } of requested) assert.match(url, /^tovren:\/\/localhost\/assets\//, part);
  });
});
