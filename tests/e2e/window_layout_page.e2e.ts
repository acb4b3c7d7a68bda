// The page at the window's default size (1280×800) and at the smallest the window allows
// (1024×680, src/context/app_context.cpp), over the demo's world with voice joined: in every
// main view nothing scrolls sideways, a text that is cut carries its whole text in its title,
// no primary label is cut while a secondary one keeps its room, and tabs and headings stay on
// one line. Names up to a sensible length (18 characters) show whole. Each view is also saved
// as a screenshot in <build>/e2e-screenshots/window_layout/ to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Locator, Page } from 'playwright-core';
import { launchChromium } from './support/browser.ts';
import { faultList, layoutFaults } from './support/layout_checks.ts';
import { openPage, type PageSession } from './support/page_session.ts';
import { serveFolder, type StaticServer } from './support/static_server.ts';
import { startWebApi, type WebApi } from '../webapi/server.ts';
import { DEMO_ACCOUNTS, seedDemoWorld } from '../webapi/demo_world.ts';
import { publicUser } from '../webapi/state.ts';

const DIST = join(fileURLToPath(new URL('.', import.meta.url)), '../../web/dist');
const SHOTS = join(process.env.TOVREN_BUILD_DIR ?? join(fileURLToPath(new URL('.', import.meta.url)), '../../build'), 'e2e-screenshots', 'window_layout');

const SIZES = [
  { name: 'default', width: 1280, height: 800 },
  { name: 'smallest', width: 1024, height: 680 },
] as const;

// A player whose name is as long as names usually get (18 characters).
const LONG_NAME = 'Alexander Petrovic';

let server: StaticServer;
let api: WebApi;
let browser: Browser;

before(async () => {
  server = await serveFolder(DIST);
  api = await startWebApi({ empty: true });
  await seedDemoWorld(api.state, api, api.baseUrl, { gameZip: Buffer.from('zip'), gameProgram: Buffer.from('game') });
  api.state.addUser({ id: 'demo_long', email: 'long@demo.tovren.test', password: 'long', displayName: LONG_NAME, globalRole: 'playtester', projectAccess: {}, tovrenBucks: 0 });
  api.state.friendships.push({ id: 'friendship_long', requesterId: 'demo_long', addresseeId: 'demo_player', status: 'accepted' });
  for (const id of ['demo_developer', 'demo_admin', 'demo_long']) api.state.presence.set(id, { activity: null, online: true, at: api.state.now() });
  // A poll of the first title, with an option as long as a real one gets.
  api.state.polls.push({
    id: 'poll_layout',
    appId: 'ombertide',
    question: 'Which map should the next playtest weekend open with?',
    description: 'The winning map is played first on Saturday; the others follow in the order of their votes.',
    options: [
      { id: 'opt_1', text: 'Harbour of Lanterns (night, heavy rain, the long bridge open)' },
      { id: 'opt_2', text: 'Ash Quarry' },
    ],
    votes: { opt_1: ['demo_developer'], opt_2: [] },
    allowMultiple: false,
    isClosed: false,
    createdBy: 'demo_developer',
    creatorName: 'Dana Developer',
    createdAt: api.state.now(),
  });
  await mkdir(SHOTS, { recursive: true });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await api?.stop();
  await server?.close();
});

type Who = 'player' | 'developer' | 'admin' | 'long';

async function signedIn(who: Who, size: (typeof SIZES)[number], storage: Record<string, string> = {}): Promise<PageSession> {
  const email = [...DEMO_ACCOUNTS.map((account) => account.email), 'long@demo.tovren.test'].find((address) => address.startsWith(`${who}@`))!;
  const user = api.state.findUser(email)!;
  const session = await openPage(browser, `${server.url}/index.html`, {
    tovren_launcher_api_url: api.baseUrl,
    tovren_launcher_token: api.tokenFor(email),
    tovren_launcher_user: JSON.stringify(publicUser(user)),
    ...storage,
  });
  await session.page.setViewportSize({ width: size.width, height: size.height });
  await session.page.locator('button[data-app-id="demo-game"]').waitFor();
  await joinVoice(session.page);
  return session;
}

// Joins Demo Game's voice room from its community chat, the way a newcomer does; the
// page has no microphone to use, so the room is joined to listen only (the longest texts).
async function joinVoice(page: Page): Promise<void> {
  await page.locator('button[data-app-id="demo-game"]').click();
  await page.getByRole('tab', { name: /Chat$/ }).click();
  await page.getByTestId('voice-channels').getByTestId('voice-channel').first().getByRole('button').click();
  await page.getByTestId('voice-widget').waitFor();
  await page.getByTestId('voice-status').filter({ hasText: 'Connected' }).waitFor();
  await page.getByTestId('voice-participant').first().waitFor();
}

// Saves the view's picture and checks what holds in every view.
async function shot(page: Page, size: (typeof SIZES)[number], view: string): Promise<void> {
  // Pictures and fonts settle first, so that the screenshot shows what the checks measured.
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.screenshot({ path: join(SHOTS, `${size.name}-${view}.png`) });
  const faults = await layoutFaults(page);
  assert.equal(faults.length, 0, `${view} at ${size.width}×${size.height}:\n${faultList(faults)}`);
}

interface Box {
  text: string;
  scrollWidth: number;
  clientWidth: number;
  lines: number;
}

// Each matched element's text, whether its text is cut (wider than its box) and on how many
// lines it is laid out.
async function boxes(locator: Locator): Promise<Box[]> {
  return locator.evaluateAll((elements) =>
    elements.map((element) => {
      // The lines are told apart by the tops of the text's boxes (an icon beside it has its own).
      const tops: number[] = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const rect of range.getClientRects()) {
          if (rect.width > 0 && !tops.some((top) => Math.abs(top - rect.top) < 4)) tops.push(rect.top);
        }
      }
      const box = element as HTMLElement;
      return { text: box.innerText.trim(), scrollWidth: box.scrollWidth, clientWidth: box.clientWidth, lines: tops.length };
    }),
  );
}

async function assertWhole(locator: Locator, what: string, expectedCount?: number): Promise<void> {
  const found = await boxes(locator);
  assert.ok(found.length > 0, `no ${what} to measure`);
  if (expectedCount !== undefined) assert.equal(found.length, expectedCount, `${what}: ${found.map((box) => box.text).join(', ')}`);
  for (const box of found) {
    assert.ok(box.scrollWidth <= box.clientWidth, `${what} "${box.text}" is cut: ${box.scrollWidth} px of text in ${box.clientWidth} px`);
  }
}

async function assertOneLine(locator: Locator, what: string): Promise<void> {
  const found = await boxes(locator);
  assert.ok(found.length > 0, `no ${what} to measure`);
  for (const box of found) assert.equal(box.lines, 1, `${what} "${box.text}" wraps onto ${box.lines} lines`);
}

// The items of a row (tabs) share one line, each on one line, and the row shows them all.
async function assertOneRow(locator: Locator, what: string): Promise<void> {
  const tops = await locator.evaluateAll((elements) => elements.map((element) => Math.round(element.getBoundingClientRect().top)));
  assert.ok(tops.length > 1, `no ${what} to measure`);
  assert.equal(new Set(tops).size, 1, `${what} lie on ${new Set(tops).size} rows`);
  await assertOneLine(locator, what);
  const row = await locator.first().evaluate((element) => ({ scrollWidth: element.parentElement!.scrollWidth, clientWidth: element.parentElement!.clientWidth }));
  assert.ok(row.scrollWidth <= row.clientWidth, `${what} do not all show: ${row.scrollWidth} px of tabs in ${row.clientWidth} px`);
}

for (const size of SIZES) {
  describe(`the page at ${size.width}×${size.height}`, { timeout: 300_000 }, () => {
    test('the player\'s title page, library and account', async () => {
      const session = await signedIn('player', size);
      const { page } = session;
      try {
        await page.locator('button[data-app-id="demo-game"]').click();
        await page.getByTestId('title-header-banner').waitFor();
        await shot(page, size, 'player-title');
        await assertWhole(page.getByTestId('account-name'), 'the account name in the sidebar footer', 1);
        await assertWhole(page.getByTestId('library').locator('button[data-app-id] span.font-semibold'), 'a library title', 6);
        await assertWhole(page.getByTestId('title-header-banner').locator('h1'), 'the title name', 1);
        await assertOneRow(page.getByTestId('title-header-banner').getByRole('tab'), 'the title tabs');

        await page.getByRole('tab', { name: 'Patch Notes' }).click();
        const compact = page.getByTestId('title-header-compact');
        await compact.waitFor();
        await shot(page, size, 'player-patch-notes');
        await assertWhole(compact.locator('h1'), 'the title name in the compact bar', 1);
        await assertOneRow(compact.getByRole('tab'), 'the compact bar\'s tabs');
      } finally {
        await session.close();
      }
    });

    test('the community chat\'s compact bar and member list', async () => {
      const session = await signedIn('player', size);
      const { page } = session;
      try {
        await page.locator('button[data-app-id="ombertide"]').click();
        await page.getByRole('tab', { name: 'Community Chat' }).click();
        await page.getByTestId('community-chat').waitFor();
        // Narrow windows open the chat with the member list folded away.
        const toggle = page.getByTitle('Show Member List');
        if (await toggle.isVisible()) await toggle.click();
        const members = page.getByTestId('member-list');
        await members.getByText(LONG_NAME).waitFor();
        await shot(page, size, 'player-chat');
        await assertWhole(page.getByTestId('title-header-compact').locator('h1'), 'the title name in the compact bar', 1);
        await assertWhole(members.getByTestId('member-row').locator('span.truncate'), 'a member name', api.state.users.length);
        await assertOneLine(members.getByText('Orvel Manager'), 'the administrator\'s badge');
        await assertWhole(members.getByText('Orvel Manager'), 'the administrator\'s badge', 1);
        await assertOneLine(page.getByTestId('sidebar').locator('nav button'), 'a sidebar view button');

        await page.getByRole('button', { name: /Polls & Voting/ }).click();
        await page.getByTestId('polls-view').getByTestId('poll-card').first().waitFor();
        await shot(page, size, 'player-polls');
        // The compact bar's tagline keeps room to be read (about 20 characters).
        const tagline = await boxes(page.getByTestId('title-header-compact').getByTestId('compact-tagline'));
        assert.equal(tagline.length, 1, 'the compact bar shows the tagline');
        assert.ok(tagline[0].clientWidth >= Math.min(tagline[0].scrollWidth, 140), `the tagline "${tagline[0].text}" has ${tagline[0].clientWidth} px`);
      } finally {
        await session.close();
      }
    });

    test('the other views of a player with a long name: direct messages, catalogue and Greenlight', async () => {
      const session = await signedIn('long', size);
      const { page } = session;
      try {
        await assertWhole(page.getByTestId('account-name'), 'a long name in the sidebar footer', 1);
        await page.getByRole('button', { name: /Direct Messages/ }).click();
        await page.getByRole('tab', { name: /^All/ }).click();
        await page.getByText('Pat Player').first().waitFor();
        await shot(page, size, 'player-direct-messages');
        await assertOneRow(page.getByTestId('friends-panel').getByRole('tab'), 'the friends tabs');

        await page.getByRole('button', { name: /Browse Catalog/ }).click();
        await page.getByTestId('catalog-card').first().waitFor();
        await shot(page, size, 'player-catalogue');

        await page.getByRole('button', { name: /Greenlight Arena/ }).click();
        await page.getByRole('button', { name: 'Start Voting' }).click();
        await page.getByTestId('arena-voting').waitFor();
        await shot(page, size, 'player-greenlight');
      } finally {
        await session.close();
      }
    });

    test('the developer\'s hub, compact bar and settings', async () => {
      const session = await signedIn('developer', size, { tovren_launcher_persona_mode: 'developer' });
      const { page } = session;
      try {
        await page.locator('button[data-app-id="vantrel"]').click();
        const compact = page.getByTestId('title-header-compact');
        await compact.waitFor();
        await shot(page, size, 'developer-hub');
        await assertWhole(compact.locator('h1'), 'the title name in the developer\'s compact bar', 1);
        await assertOneRow(compact.getByRole('tab'), 'the developer\'s title tabs');
        await assertWhole(page.getByTestId('account-name'), 'the account name in the sidebar footer', 1);
        await assertWhole(page.getByTestId('brand-subtitle'), 'the sidebar heading\'s subtitle', 1);

        // A Perforce title's hub, with its engine choice and no engine found on this machine.
        await page.locator('button[data-app-id="ombertide"]').click();
        await page.getByText('Target Engine Editor').waitFor();
        await shot(page, size, 'developer-hub-perforce');

        await page.getByRole('button', { name: 'Settings', exact: true }).click();
        const dialog = page.getByRole('dialog', { name: 'Settings' });
        await dialog.waitFor();
        await shot(page, size, 'developer-settings');
        await assertOneRow(dialog.getByRole('tab'), 'the settings tabs');
      } finally {
        await session.close();
      }
    });

    test('a studio opened after the assistant panel lies above it, and the panel names the title shown', async () => {
      const session = await signedIn('developer', size);
      const { page } = session;
      try {
        await page.locator('button[data-app-id="vantrel"]').click();
        await page.getByTitle('Open Orvel Copilot AI Assistant').click();
        const panel = page.getByTestId('assistant-panel');
        await panel.getByTestId('assistant-context-title').filter({ hasText: /^Vantrel/ }).waitFor();
        // Another view of the shell: the panel names what the main area shows, not the title before.
        await page.getByRole('button', { name: /Browse Catalog/ }).click();
        await panel.getByTestId('assistant-context-title').filter({ hasText: 'Catalog / Overview' }).waitFor();
        await page.locator('button[data-app-id="demo-game"]').click();
        const demoName = api.state.apps.find((app) => app.id === 'demo-game')!.name as string;
        await panel.getByTestId('assistant-context-title').filter({ hasText: demoName }).waitFor();

        await page.locator('[data-tour-id="sidebar-studio-btn"]').click();
        const studio = page.getByRole('dialog', { name: /Studio Console/ });
        await studio.locator('#title-banner').waitFor();
        await shot(page, size, 'developer-assistant-and-studio');
        for (const field of ['#title-id', '#title-banner']) {
          const onTop = await studio.locator(field).evaluate((input) => {
            const box = input.getBoundingClientRect();
            const hit = document.elementFromPoint(box.right - 8, box.top + box.height / 2);
            return hit !== null && input.closest('[role="dialog"]')!.contains(hit);
          });
          assert.ok(onTop, `the studio's ${field} lies under another layer`);
        }
      } finally {
        await session.close();
      }
    });

    test('the administrator\'s studio', async () => {
      const session = await signedIn('admin', size);
      const { page } = session;
      try {
        await page.locator('[data-tour-id="sidebar-studio-btn"]').click();
        const studio = page.getByRole('dialog', { name: 'Admin Studio Console' });
        await studio.getByRole('list', { name: 'Titles' }).waitFor();
        await shot(page, size, 'admin-studio');
        await assertOneLine(studio.locator('aside h3'), 'the studio sidebar heading');
        await assertWhole(studio.getByRole('list', { name: 'Titles' }).locator('button span.truncate'), 'a studio title name', 6);
        await assertOneRow(studio.getByRole('tab'), 'the studio tabs');
      } finally {
        await session.close();
      }
    });
  });
}
