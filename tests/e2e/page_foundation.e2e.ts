// The built page against the stand-in web API in Debian's Chromium: the catalogue comes from
// the web API named by the local-storage override, signing in keeps the token out of local
// storage (outside the launcher the page holds it in memory), an old plain token is moved out
// of local storage, and an unconfigured page runs offline on the built-in catalogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { pageStoreEntries } from './support/page_store.ts';

const fixture = usePageFixture();

async function openPage(storage: Record<string, string>): Promise<{ page: Page; errors: string[] }> {
  const context = await fixture.browser.newContext();
  await context.addInitScript((entries: Record<string, string>) => {
    // Only on the first load of this context, so the page's own changes survive a reload.
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${fixture.server.url}/index.html`);
  return { page, errors };
}

// What the page keeps: local storage and the page store.
const localStorageEntries = async (page: Page): Promise<Record<string, string>> => ({
  ...(await page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key) ?? ''])))),
  ...(await pageStoreEntries(page)),
});

test('signing in keeps the bearer token out of local storage', async () => {
  const { page, errors } = await openPage({ tovren_launcher_api_url: `  ${fixture.api.baseUrl}  ` });
  await page.getByText('Stand-in Quest').first().waitFor();

  const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
  await dialog.getByLabel('Email Address').fill('player@tovren.test');
  await dialog.getByLabel('Password', { exact: true }).fill('player-password');
  await dialog.locator('button[type=submit]').click();
  await page.getByTestId('account-name').waitFor();
  assert.equal(await page.getByTestId('account-name').textContent(), 'Pat Player');

  const login = fixture.api.log.find((entry) => entry.pathname === '/api/auth/login');
  assert.ok(login, 'the sign-in reached the stand-in');
  assert.equal(login.authorization, null);
  assert.equal(login.origin, fixture.server.url);

  const tokens = [...fixture.api.state.tokens.keys()];
  const stored = await localStorageEntries(page);
  assert.ok(stored.tovren_launcher_user?.includes('Pat Player'), 'the account is stored');
  assert.equal(stored.tovren_launcher_token, undefined);
  for (const token of tokens) {
    for (const [key, value] of Object.entries(stored)) assert.ok(!value.includes(token), `token found under ${key}`);
  }
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('a plain token left by an older launcher is used and removed from local storage', async () => {
  fixture.api.clearLog();
  const token = fixture.api.tokenFor('admin@tovren.test');
  const { page, errors } = await openPage({
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: token,
    tovren_launcher_user: JSON.stringify({ id: 'user_admin', email: 'admin@tovren.test', displayName: 'Old Name' }),
  });
  await page.getByTestId('account-name').getByText('Studio Admin').waitFor();
  const me = fixture.api.log.find((entry) => entry.pathname === '/api/auth/me');
  assert.equal(me?.authorization, `Bearer ${token}`);
  const stored = await localStorageEntries(page);
  assert.equal(stored.tovren_launcher_token, undefined);
  assert.ok(!Object.values(stored).some((value) => value.includes(token)));
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('without a reachable web API the page shows the built-in catalogue and its artwork', async () => {
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  // The built-in address lies under .invalid; make its failure immediate.
  await page.route(/\.invalid\//, (route) => route.abort('internetdisconnected'));
  const requested: string[] = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(`${fixture.server.url}/index.html`);
  await page.locator('button[data-app-id="vantrel"]').waitFor();
  const names = await page.getByTestId('library').locator('button[data-app-id]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-app-id')));
  assert.deepEqual(names, ['ombertide', 'sodrick', 'mirelay', 'peskwin', 'vantrel']);

  // A script text, so that the test runner's transform adds no helpers the page lacks.
  const sizes = await page.evaluate(`Promise.all(['/images/ombertide-banner.jpg', '/images/peskwin-icon.jpg', '/images/vantrel-shot2.jpg'].map(
    (src) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(image.naturalWidth + 'x' + image.naturalHeight);
      image.onerror = () => resolve('missing');
      image.src = src;
    })))`);
  assert.deepEqual(sizes, ['1376x768', '1024x1024', '1376x768']);

  const theme = await page.evaluate(() => ({
    background: getComputedStyle(document.body).backgroundColor,
    overflow: getComputedStyle(document.body).overflow,
    userSelect: getComputedStyle(document.body).userSelect,
  }));
  assert.deepEqual(theme, { background: 'rgb(13, 17, 23)', overflow: 'hidden', userSelect: 'none' });
  // Outside the launcher no framework module is fetched.
  assert.ok(!requested.some((path) => /\/assets\/(core|event|app)-/.test(path)), requested.join(' '));
  await context.close();
});
