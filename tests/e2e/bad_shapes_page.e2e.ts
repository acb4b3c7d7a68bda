// The built page in Debian's Chromium against the stand-in web API in its "bad shapes" mode
// (tests/webapi/bad_shapes.ts), with stored values of another build beside it: every view and
// dialog opens, none falls to its error boundary, the window never blanks and the sidebar still
// navigates. A chunk that fails to load once shows its notice and loads on "Try again".
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { BAD_SHAPES, useBadShapes, type BadShape } from '../webapi/bad_shapes.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import { partOf, walkOpenings, WALK_TITLE } from './support/lazy_parts.ts';

const fixture = usePageFixture();

const ADMIN = { id: 'user_admin', email: 'admin@tovren.test', displayName: 'Studio Admin', globalRole: 'admin', projectAccess: {}, tovrenBucks: 500 };

// What another build, a hand edit or a half-written record may leave in storage.
const STORED = {
  tovren_launcher_ai_settings: JSON.stringify({ provider: 'mistral', temperature: '0.7', geminiModel: null, enableContextInjection: 'yes' }),
  tovren_launcher_voice_settings: JSON.stringify({ inputMode: 'always', outputVolume: 'loud', vadSensitivity: null, pttKey: 5 }),
  tovren_launcher_chat_chan_1: JSON.stringify([null, { content: 'no id' }, { id: 'kept_1', userName: 7, userRole: null, content: 'kept', createdAt: 1 }]),
  tovren_launcher_tasks_vantrel: JSON.stringify([{ title: 'no id' }, { id: 'local-1', title: null, status: 'someday', priority: 9 }]),
  tovren_launcher_local_follows: JSON.stringify({ vantrel: true }),
};

let session: (PageSession & { failures: string[]; requested: string[] }) | null = null;
afterEach(async () => {
  await session?.close();
  session = null;
  fixture.api.clearScripts();
});

async function openAsAdmin(storage: Record<string, string> = STORED) {
  if (!fixture.api.state.apps.some((app) => app.id === 'vantrel')) fixture.api.state.apps.push(WALK_TITLE);
  const opened = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(ADMIN.email),
    tovren_launcher_user: JSON.stringify(ADMIN),
    ...storage,
  });
  // What the views' boundaries caught: with every record decoded, nothing should reach them.
  const failures: string[] = [];
  opened.page.on('console', (message) => {
    if (message.type() === 'error' && message.text().includes(' could not be shown:')) failures.push(message.text());
  });
  const requested: string[] = [];
  opened.page.on('request', (request) => {
    const part = partOf(request.url());
    if (part) requested.push(part);
  });
  session = { ...opened, failures, requested };
  return session;
}

// The shell is there: the sidebar is drawn and the page's last-resort notice is not.
async function assertShellStands(page: Page, after: string): Promise<void> {
  await page.getByRole('button', { name: /Browse Catalog/ }).waitFor({ timeout: 5000 }).catch(() => {
    throw new Error(`the sidebar is gone after ${after}`);
  });
  assert.equal(await page.getByTestId('page-failure').count(), 0, `the page failed after ${after}`);
}

async function assertSidebarNavigates(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Browse Catalog/ }).click();
  await page.getByTestId('browse-catalog').waitFor({ timeout: 15000 });
  await page.getByRole('button', { name: /Greenlight Arena/ }).click();
  await page.getByTestId('greenlight-arena').waitFor({ timeout: 15000 });
  await page.locator('button[data-app-id="vantrel"]').click();
  await page.getByTestId('title-page').waitFor();
}

// Opens each tab of a dialog in turn.
async function everyTab(page: Page, dialogName: string, what: string): Promise<void> {
  const dialog = page.getByRole('dialog', { name: dialogName, exact: true });
  const tabs = dialog.getByRole('tab');
  await tabs.first().waitFor();
  // By place: a tab's text may carry a count.
  for (let i = 0; i < (await tabs.count()); i++) {
    await tabs.nth(i).click();
    await assertShellStands(page, `${what}: ${await tabs.nth(i).textContent()}`);
  }
}

// The places the walk of the lazy parts does not reach: the tabs of the settings and the
// studio, an open conversation, the hub's tabs.
async function visitTheRest(page: Page, shape: BadShape): Promise<void> {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await everyTab(page, 'Settings', 'the settings');
  await page.getByRole('dialog', { name: 'Settings', exact: true }).getByRole('button', { name: 'Close', exact: true }).first().click();

  await page.getByTitle('Open Admin Studio', { exact: true }).click();
  await everyTab(page, 'Admin Studio Console', 'the studio');
  await page.getByRole('dialog', { name: 'Admin Studio Console' }).getByRole('button', { name: 'Close studio' }).click();

  await page.getByRole('button', { name: /Direct Messages/ }).click();
  await page.getByTestId('direct-messages').waitFor();
  // The spoilt world's one conversation, unless the whole reply was not a list of them.
  const conversation = page.locator('[data-testid="conversation-entry"][data-conversation-id="conv_1"]');
  if (shape !== 'wrong-bodies') {
    await conversation.click();
    await page.getByTestId('composer-count').waitFor();
    await assertShellStands(page, 'an open conversation');
  }

  await page.locator('button[data-app-id="vantrel"]').click();
  await page.getByRole('tab', { name: 'Dev Hub', exact: true }).click();
  await page.getByTestId('developer-hub').waitFor({ timeout: 15000 });
  for (const tab of ['Tasks & Kanban', /Playtester Feedback/]) {
    await page.getByRole('tab', { name: tab }).click();
    await assertShellStands(page, `the hub's ${String(tab)}`);
  }
}

for (const shape of BAD_SHAPES) {
  test(`every view and dialog opens with replies of ${shape}, and the sidebar still navigates`, async () => {
    useBadShapes(fixture.api, shape);
    const { page, errors, failures, requested } = await openAsAdmin();
    await page.getByTestId('title-page').waitFor();
    await walkOpenings(page, () => requested, (ok, message) => assert.ok(ok, message));
    await assertShellStands(page, 'the walk');
    await visitTheRest(page, shape);
    await assertSidebarNavigates(page);
    assert.deepEqual(errors, []);
    assert.deepEqual(failures, []);
  });
}

test('titles of every bad shape still give a library, a title page or its empty state', async () => {
  for (const shape of BAD_SHAPES.filter((entry): entry is Exclude<BadShape, 'wrong-bodies'> => entry !== 'wrong-bodies')) {
    useBadShapes(fixture.api, shape, { titles: 'spoilt' });
    const { page, errors, failures } = await openAsAdmin();
    await page.locator('[data-testid="title-page"], [data-testid="no-game-selected"]').first().waitFor();
    const titles = page.locator('button[data-app-id]');
    for (let i = 0; i < Math.min(await titles.count(), 4); i++) {
      await titles.nth(i).click();
      await assertShellStands(page, `title ${i} with ${shape}`);
    }
    await page.getByRole('button', { name: /Browse Catalog/ }).click();
    await page.getByTestId('browse-catalog').waitFor({ timeout: 15000 });
    assert.deepEqual(errors, [], shape);
    assert.deepEqual(failures, [], shape);
    await session?.close();
    session = null;
    fixture.api.clearScripts();
  }
});

test('an account reply of the wrong shape becomes no account, keeps the stored one signed in, and leaves a usable window', async () => {
  for (const reply of [{ user: null }, { user: { email: 'x' } }, ['x'], 'x']) {
    fixture.api.script('GET', '/api/auth/me', () => ({ body: reply }));
    const { page, errors, failures } = await openAsAdmin({});
    // The check answers nothing readable, which says nothing about the session: the stored
    // account stays, and the notice says what the reply was.
    await page.getByTestId('service-notice').getByText(/^The web (API|service)'s reply (holds no readable account|could not be read)/).waitFor();
    assert.equal(await page.getByTestId('account-name').textContent(), ADMIN.displayName);
    assert.equal(await page.getByRole('dialog', { name: 'Studio Authentication' }).count(), 0);
    await assertShellStands(page, `/auth/me answering ${JSON.stringify(reply)}`);
    assert.deepEqual(errors, []);
    assert.deepEqual(failures, []);
    await session?.close();
    session = null;
    fixture.api.clearScripts();
  }
});

test('a sign-in reply of the wrong shape is a failed sign-in, not an account', async () => {
  const { page } = await openAsAdmin({ tovren_launcher_token: '', tovren_launcher_user: '' });
  const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
  const allX = Object.fromEntries(Object.keys(ADMIN).map((key) => [key, 'x']));
  const replies = [['x'], { token: 'x', user: 'x' }, { token: null, user: null }, { token: 'tok', user: { email: 'no id' } }, { token: 'x', user: allX }];
  for (const [i, reply] of replies.entries()) {
    fixture.api.script('POST', '/api/auth/login', () => ({ body: reply }));
    await dialog.getByLabel('Email Address').fill('admin@tovren.test');
    await dialog.getByLabel('Password', { exact: true }).fill('admin-password');
    await dialog.locator('button[type="submit"]').click();
    await waitUntil('the sign-in request', () => fixture.api.log.filter((entry) => entry.pathname === '/api/auth/login').length > i);
    await dialog.getByRole('alert').getByText(/^The web API's reply holds no readable sign-in/).waitFor();
    assert.equal(await page.getByTestId('account-name').count(), 0, `signed in with ${JSON.stringify(reply)}`);
    // The dialog stays as the player filled it, with no word of an ended session.
    assert.equal(await dialog.getByLabel('Email Address').inputValue(), 'admin@tovren.test');
    assert.equal(await dialog.getByTestId('login-notice').count(), 0);
  }
});

test('a view whose chunk fails to load shows its notice, and loads on "Try again"', async () => {
  const { page, errors } = await openAsAdmin({});
  await page.getByTestId('title-page').waitFor();
  let refused = 0;
  await page.route(/\/assets\/BrowseCatalog-[\w-]+\.js$/, (route) => (refused++ === 0 ? route.abort('connectionreset') : route.continue()));
  await page.getByRole('button', { name: /Browse Catalog/ }).click();
  const notice = page.getByTestId('view-failure');
  await notice.getByText('Browse Catalog could not be shown.').waitFor({ timeout: 15000 });
  // The rest of the page works meanwhile: a dialog opens over the notice and closes again.
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const settings = page.getByRole('dialog', { name: 'Settings', exact: true });
  await settings.getByRole('button', { name: 'Close', exact: true }).first().click();
  await settings.waitFor({ state: 'detached' });
  await notice.getByRole('button', { name: 'Try again' }).click();
  await page.getByTestId('browse-catalog').waitFor({ timeout: 15000 });
  assert.equal(await page.getByTestId('view-failure').count(), 0);
  assert.equal(refused, 2);
  assert.deepEqual(errors, []);
});
