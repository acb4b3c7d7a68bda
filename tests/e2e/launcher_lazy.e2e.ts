// The parts of the page that load on first use, in the real window: they come out of the
// executable through the tovren scheme, the first screen asks only for the sign-in dialog, and
// with the web API gone (the test's network holds nothing else) every place still opens its part.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktopSession, type DesktopSession } from './support/desktop_session.ts';
import { startLauncher, type RunningLauncher } from './support/launcher.ts';
import { partOf, walkOpenings, WALK_TITLE } from './support/lazy_parts.ts';
import { startWebApi, type WebApi } from '../webapi/server.ts';

describe('parts loaded on first use in the real window', { timeout: 240000 }, () => {
  let session: DesktopSession;
  let api: WebApi;
  let launcher: RunningLauncher;
  const requested: { part: string; url: string }[] = [];

  before(async () => {
    session = await startDesktopSession({ tray: true, notifications: true });
    api = await startWebApi();
    api.state.apps.push(WALK_TITLE);
    launcher = await startLauncher(session);
    launcher.page.on('request', (request) => {
      const part = partOf(request.url());
      if (part) requested.push({ part, url: request.url() });
    });
  });
  after(async () => {
    await launcher?.stop();
    await api?.stop();
    await session?.close();
  });

  test('signed out, the first screen has asked for the sign-in dialog only', async () => {
    const { page } = launcher;
    // The dialog's chunk may have arrived before the test could listen.
    const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
    await dialog.waitFor();
    assert.deepEqual(
      requested.map((r) => r.part).filter((part) => part !== 'LoginModal'),
      [],
    );
    await page.evaluate((base) => localStorage.setItem('tovren_launcher_api_url', base), api.baseUrl);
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
    await api.stop();
    // The sign-in dialog was on the first screen, loaded before the test could listen.
    await walkOpenings(launcher.page, () => ['LoginModal', ...requested.map((r) => r.part)], (ok, message) => assert.ok(ok, message));
    for (const { part, url } of requested) assert.match(url, /^tovren:\/\/localhost\/assets\//, part);
  });
});
