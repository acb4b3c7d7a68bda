// Both guided tours in Debian's Chromium against the stand-in web API, walked step by step
// through the real views: each step moves the page to its screen and spotlights its element, or
// its fallback where the element is not drawn for this account or title.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';

const DEVELOPER = { id: 'user_dev', email: 'dev@tovren.test', displayName: 'Dana Dev', globalRole: 'user', projectAccess: { tourwick: 'developer' }, tovrenBucks: 40 };
const PLAYER = { id: 'user_player', email: 'player@tovren.test', displayName: 'Pat Player', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };

// Seen only by the developer (it is not public), first in the catalogue, with a packaged build
// and a development side, so that every step finds its own element.
const TOURWICK = {
  id: 'tourwick',
  name: 'Tourwick',
  tagline: 'A title to walk the tours through.',
  description: '',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'private',
  userAccessLevel: 'developer',
  tags: ['Co-op'],
  packagedConfig: {
    enabled: true,
    executableRelativePath: 'Tourwick.x86_64',
    channels: { main: { version: '0.3.0', buildNumber: 3, downloadUrl: 'https://downloads.tovren.invalid/tourwick.zip', sizeBytes: 1024, updatedAt: '2026-11-02T10:00:00Z' } },
  },
  developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.3', sourceControl: 'kvsc', projectRelativePath: 'tourwick/project.godot' },
};

const fixture = usePageFixture();
let seeded = false;
function seed(): void {
  if (seeded) return;
  seeded = true;
  fixture.api.state.addUser({ ...DEVELOPER, password: 'dev-password' });
  fixture.api.state.apps.unshift(TOURWICK);
}

// The persona kept for the account (each keeps its own).
const storedPersona = (page: Page, user: { id: string }) => page.evaluate((key) => localStorage.getItem(key), `tovren_launcher_persona_mode@${user.id}`);

async function openAs(user: typeof DEVELOPER | typeof PLAYER): Promise<PageSession> {
  seed();
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify(user),
  });
  await session.page.getByTestId('account-name').waitFor();
  await session.page.getByTestId('title-page').waitFor();
  return session;
}

const anchor = (id: string) => `[data-tour-id="${id}"]`;

// The spotlight sits 6 px outside the element's box once the page has moved and any smooth
// scroll and the spotlight's own transition have ended.
async function spotlightRestsOn(page: Page, id: string): Promise<boolean> {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const spot = document.querySelector('[data-testid="tour-spotlight"]');
    if (!element || !spot) return false;
    const box = element.getBoundingClientRect();
    const drawn = spot.getBoundingClientRect();
    const want = {
      top: Math.max(4, box.top - 6),
      left: Math.max(4, box.left - 6),
      width: Math.min(innerWidth - 8, box.width + 12),
      height: Math.min(innerHeight - 8, box.height + 12),
    };
    return (['top', 'left', 'width', 'height'] as const).every((key) => Math.abs(drawn[key] - want[key]) < 1.5);
  }, anchor(id));
}

interface Expected {
  id: string;
  // The element the step should spotlight, or null when neither its target nor its fallback is drawn.
  spotlight: string | null;
  // An element that is absent here, so the fallback had to serve.
  missingTarget?: string;
  screen: (page: Page) => Promise<boolean>;
}

const visible = (page: Page, selector: string) => page.locator(selector).first().isVisible();
const onTitleTab = (page: Page, appId: string, tab: string) => async () =>
  (await page.getByTestId('title-page').getAttribute('data-app-id').catch(() => null)) === appId &&
  (await page.locator('[role=tab][aria-selected=true]').first().textContent().catch(() => '')) === tab;
const onHubTab = (page: Page, appId: string, hubTab: string) => async () =>
  (await page.getByTestId('title-page').getAttribute('data-app-id').catch(() => null)) === appId &&
  (await page.getByTestId('developer-hub').getAttribute('data-hub-tab').catch(() => null)) === hubTab;

async function walk(session: PageSession, track: 'Playtester' | 'Developer', steps: Expected[], advance: 'buttons' | 'keys'): Promise<void> {
  const { page } = session;
  await page.getByTitle('Interactive Feature Tutorials (Playtester & Developer Tours)').click();
  await page.getByRole('button', { name: `Start ${track} Tour` }).click();
  const card = page.getByTestId('tour-card');
  for (const [index, step] of steps.entries()) {
    if (index > 0) {
      if (advance === 'keys') await page.keyboard.press('ArrowRight');
      else await card.getByRole('button', { name: 'Next', exact: true }).click();
    }
    await waitUntil(`${step.id} on its card`, async () => (await card.getAttribute('data-step-id')) === step.id);
    await waitUntil(`${step.id} on its screen`, () => step.screen(page));
    if (step.spotlight) {
      await waitUntil(`${step.id} spotlights ${step.spotlight}`, () => spotlightRestsOn(page, step.spotlight!));
    } else {
      // The last measurement runs 450 ms after the step change; the blocking layer stays.
      await waitUntil(`${step.id} centres its card`, async () => (await page.getByTestId('tour-overlay').getAttribute('data-spotlight')) === 'off' && (await visible(page, '[data-testid="tour-blocker"]')));
    }
    if (step.missingTarget) assert.equal(await page.locator(anchor(step.missingTarget)).count(), 0, `${step.id}: ${step.missingTarget} is not drawn`);
    assert.match((await card.getByTestId('tour-badge').textContent()) ?? '', new RegExp(`Step ${index + 1} of 7`));
  }
}

test('a developer walks the playtester tour with Next and every step spotlights its own element', async () => {
  const session = await openAs(DEVELOPER);
  const { page } = session;
  const browse = async () => visible(page, '[data-testid="browse-catalog"]');
  await walk(
    session,
    'Playtester',
    [
      { id: 'pt-1-next-fest', spotlight: 'browse-next-fest-controls', screen: browse },
      { id: 'pt-2-ai-scout', spotlight: 'browse-ai-discovery', screen: browse },
      { id: 'pt-3-greenlight', spotlight: 'sidebar-greenlight', screen: async () => visible(page, '[data-testid="greenlight-arena"]') },
      { id: 'pt-4-packaged-hub', spotlight: 'packaged-status-card', screen: onTitleTab(page, 'tourwick', 'Overview & Playtest') },
      { id: 'pt-5-beacons', spotlight: 'packaged-beacon-bar', screen: onTitleTab(page, 'tourwick', 'Overview & Playtest') },
      { id: 'pt-6-f8-feedback', spotlight: 'hero-feedback-btn', screen: onTitleTab(page, 'tourwick', 'Overview & Playtest') },
      { id: 'pt-7-community-ai', spotlight: 'sidebar-utility-strip', screen: onTitleTab(page, 'tourwick', 'Community Chat') },
    ],
    'buttons',
  );
  assert.equal(await storedPersona(page, DEVELOPER), 'player');

  // "Done" ends the tour; opening it again starts at the chooser.
  await page.getByTestId('tour-card').getByRole('button', { name: 'Done' }).click();
  await page.getByTestId('tour-overlay').waitFor({ state: 'detached' });
  await page.getByTitle('Interactive Feature Tutorials (Playtester & Developer Tours)').click();
  await page.getByRole('dialog', { name: 'Interactive Orvel Walkthroughs' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Maybe Later' }).count(), 0, 'a developer gets no "+ Add" tip');
  await page.keyboard.press('Escape');
  await page.getByTestId('tour-chooser').waitFor({ state: 'detached' });
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a developer walks the developer tour with the arrow keys through the hub sub-tabs', async () => {
  const session = await openAs(DEVELOPER);
  const { page } = session;
  await walk(
    session,
    'Developer',
    [
      { id: 'dev-1-persona-mode', spotlight: 'sidebar-persona-switcher', screen: onHubTab(page, 'tourwick', 'engine') },
      { id: 'dev-2-sync-launch', spotlight: 'dev-sync-launch-bar', screen: onHubTab(page, 'tourwick', 'engine') },
      { id: 'dev-3-ai-sdk', spotlight: 'dev-copy-ai-sdk', screen: onHubTab(page, 'tourwick', 'engine') },
      { id: 'dev-4-source-control', spotlight: 'dev-source-control-panel', screen: onHubTab(page, 'tourwick', 'engine') },
      { id: 'dev-5-feedback-triage', spotlight: 'dev-subtab-feedback', screen: onHubTab(page, 'tourwick', 'feedback') },
      { id: 'dev-6-kanban-tasks', spotlight: 'dev-subtab-tasks', screen: onHubTab(page, 'tourwick', 'tasks') },
      { id: 'dev-7-title-studio', spotlight: 'sidebar-studio-btn', screen: onHubTab(page, 'tourwick', 'engine') },
    ],
    'keys',
  );
  assert.equal(await storedPersona(page, DEVELOPER), 'developer');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.getByTestId('tour-card').getAttribute('data-step-id'), 'dev-7-title-studio', 'ArrowRight on the last step stays');
  await page.getByTestId('tour-card').getByRole('button', { name: 'Try Playtester Tour' }).click();
  await waitUntil('the playtester tour from its start', async () => (await page.getByTestId('tour-card').getAttribute('data-step-id')) === 'pt-1-next-fest');
  await waitUntil('the catalogue', () => visible(page, '[data-testid="browse-catalog"]'));
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a player without developer privilege gets the fallbacks: header, launch bar, primary action, or a centred card', async () => {
  const session = await openAs(PLAYER);
  const { page } = session;
  await page.getByTitle('Interactive Feature Tutorials (Playtester & Developer Tours)').click();
  await page.getByRole('button', { name: 'Maybe Later' }).waitFor();
  await page.keyboard.press('Escape');
  await page.getByTestId('tour-chooser').waitFor({ state: 'detached' });

  // Only the stand-in's packaged-only title without a build is listed for this account.
  await walk(
    session,
    'Developer',
    [
      { id: 'dev-1-persona-mode', spotlight: 'sidebar-brand-header', missingTarget: 'sidebar-persona-switcher', screen: onHubTab(page, 'standin-quest', 'engine') },
      { id: 'dev-2-sync-launch', spotlight: 'dev-sync-launch-bar', screen: onHubTab(page, 'standin-quest', 'engine') },
      { id: 'dev-3-ai-sdk', spotlight: 'dev-copy-ai-sdk', screen: onHubTab(page, 'standin-quest', 'engine') },
      { id: 'dev-4-source-control', spotlight: 'dev-sync-launch-bar', missingTarget: 'dev-source-control-panel', screen: onHubTab(page, 'standin-quest', 'engine') },
    ],
    'buttons',
  );
  assert.equal(await storedPersona(page, PLAYER), 'developer', 'the step sets the persona whatever the privilege');
  assert.equal(await page.getByText('Developer Mode Not Configured').count(), 1);

  await page.getByTestId('tour-card').getByRole('button', { name: 'Playtester Tour' }).click();
  const card = page.getByTestId('tour-card');
  await waitUntil('the playtester tour', async () => (await card.getAttribute('data-step-id')) === 'pt-1-next-fest');
  const expected: Expected[] = [
    { id: 'pt-4-packaged-hub', spotlight: 'hero-primary-action', missingTarget: 'packaged-status-card', screen: onTitleTab(page, 'standin-quest', 'Overview & Playtest') },
    { id: 'pt-5-beacons', spotlight: null, missingTarget: 'packaged-beacon-bar', screen: onTitleTab(page, 'standin-quest', 'Overview & Playtest') },
  ];
  for (const step of expected) {
    const dot = Number(step.id.split('-')[1]);
    await card.getByRole('button', { name: new RegExp(`^Jump to Step ${dot}:`) }).click();
    await waitUntil(`${step.id} on its card`, async () => (await card.getAttribute('data-step-id')) === step.id);
    await waitUntil(`${step.id} on its screen`, () => step.screen(page));
    if (step.spotlight) await waitUntil(`${step.id} spotlights ${step.spotlight}`, () => spotlightRestsOn(page, step.spotlight!));
    else await waitUntil(`${step.id} centres its card`, async () => (await page.getByTestId('tour-overlay').getAttribute('data-spotlight')) === 'off' && (await visible(page, '[data-testid="tour-blocker"]')));
    assert.equal(await page.locator(anchor(step.missingTarget!)).count(), 0);
  }
  assert.equal(await storedPersona(page, PLAYER), 'player');
  assert.deepEqual(session.errors, []);
  await session.close();
});
