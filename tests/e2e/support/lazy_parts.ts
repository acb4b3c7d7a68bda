// Every place of the shell that opens a view or dialog loaded on first use, in an order one
// page can walk through: signed in as the stand-in web API's administrator, with WALK_TITLE in
// the library. The page and the real-launcher
// tests both walk it.
import type { Locator, Page } from 'playwright-core';
import { vantrelTitle } from './vantrel_title.ts';

// The title the walk uses: a packaged build, so that its page shows the screenshots.
export const WALK_TITLE = vantrelTitle({
  userAccessLevel: 'admin',
  packagedConfig: {
    enabled: true,
    executableRelativePath: 'Vantrel/Vantrel',
    channels: { playtest: { version: '0.0.62', buildNumber: 62, downloadUrl: 'https://downloads.tovren.invalid/v.zip', sizeBytes: 1, releaseNotes: '', updatedAt: '2026-09-17T23:46:33Z' } },
  },
});

export interface Opening {
  // The chunk's name as the build writes it: assets/<part>-<hash>.js.
  part: string;
  from: string;
  open(page: Page): Promise<void>;
  shown(page: Page): Locator;
  close?(page: Page): Promise<void>;
}

const dialog = (name: string) => (page: Page) => page.getByRole('dialog', { name, exact: true });
const click = (locate: (page: Page) => Locator) => async (page: Page) => locate(page).click();
const closeButton = (name: string) => async (page: Page) => dialog(name)(page).getByRole('button', { name: 'Close', exact: true }).first().click();
const accountMenu = (item: string) => async (page: Page) => {
  await page.getByRole('button', { name: 'Account options' }).click();
  await page.getByRole('menuitem', { name: item }).click();
};
const titleTab = (name: string) => click((page) => page.getByRole('tab', { name, exact: true }));

export const OPENINGS: Opening[] = [
  { part: 'BrowseCatalog', from: 'the sidebar', open: click((p) => p.getByRole('button', { name: /Browse Catalog/ })), shown: (p) => p.getByTestId('browse-catalog') },
  { part: 'GreenlightArena', from: 'the sidebar', open: click((p) => p.getByRole('button', { name: /Greenlight Arena/ })), shown: (p) => p.getByTestId('greenlight-arena') },
  { part: 'DirectMessages', from: 'the sidebar', open: click((p) => p.getByRole('button', { name: /Direct Messages/ })), shown: (p) => p.getByTestId('direct-messages') },
  {
    part: 'CommunityChat',
    from: 'the title tabs',
    open: async (page) => {
      await page.locator('button[data-app-id="vantrel"]').click();
      await titleTab('Community Chat')(page);
    },
    shown: (p) => p.getByTestId('community-chat'),
  },
  {
    part: 'ScreenshotViewer',
    from: 'the screenshot carousel',
    open: async (page) => {
      await titleTab('Overview & Playtest')(page);
      await page.getByRole('button', { name: /Vantrel screenshot 1/ }).click();
    },
    shown: dialog('Screenshot viewer'),
    close: async (page) => page.keyboard.press('Escape'),
  },
  {
    part: 'FeedbackModal',
    from: "the title's banner",
    open: click((p) => p.getByTitle('Submit feedback or bug reports for this game', { exact: true })),
    shown: dialog('Send Private Suggestion / Feedback'),
    close: closeButton('Send Private Suggestion / Feedback'),
  },
  {
    part: 'FeedbackModal',
    from: 'the sidebar',
    open: click((p) => p.getByTitle('Submit suggestions or bug feedback directly to developers', { exact: true })),
    shown: dialog('Send Private Suggestion / Feedback'),
    close: closeButton('Send Private Suggestion / Feedback'),
  },
  { part: 'SettingsModal', from: 'the sidebar', open: click((p) => p.getByRole('button', { name: 'Settings', exact: true })), shown: dialog('Settings'), close: closeButton('Settings') },
  { part: 'ProfileModal', from: 'the sidebar', open: click((p) => p.getByTitle('View & Edit Profile / Avatar', { exact: true })), shown: dialog('Profile'), close: click((p) => p.getByTitle('Close Profile', { exact: true })) },
  { part: 'ProfileModal', from: 'the account menu', open: accountMenu('My Profile & Avatar'), shown: dialog('Profile'), close: click((p) => p.getByTitle('Close Profile', { exact: true })) },
  { part: 'ChangePasswordModal', from: 'the account menu', open: accountMenu('Change Password'), shown: dialog('Change Password'), close: closeButton('Change Password') },
  { part: 'LoginModal', from: 'the account menu', open: accountMenu('Switch Account / Sign In'), shown: dialog('Studio Authentication'), close: closeButton('Studio Authentication') },
  { part: 'AdminStudio', from: 'the sidebar', open: click((p) => p.getByTitle('Open Admin Studio', { exact: true })), shown: dialog('Studio'), close: click((p) => dialog('Studio')(p).getByRole('button', { name: 'Close' })) },
  {
    part: 'AdminStudio',
    from: "the library's add button",
    open: click((p) => p.getByTitle('Add a new game or open Admin Studio', { exact: true })),
    shown: dialog('Studio'),
    close: click((p) => dialog('Studio')(p).getByRole('button', { name: 'Close' })),
  },
  { part: 'AdminStudio', from: 'the account menu', open: accountMenu('Admin Studio Console'), shown: dialog('Studio'), close: click((p) => dialog('Studio')(p).getByRole('button', { name: 'Close' })) },
  {
    part: 'TourOverlay',
    from: 'the sidebar',
    open: click((p) => p.getByTitle('Interactive Feature Tutorials (Playtester & Developer Tours)', { exact: true })),
    shown: dialog('Guided tour'),
    close: click((p) => dialog('Guided tour')(p).getByRole('button', { name: 'Maybe Later' })),
  },
  {
    part: 'AssistantPanel',
    from: 'the sidebar',
    open: click((p) => p.getByTitle('Open Orvel Copilot AI Assistant', { exact: true })),
    shown: (p) => p.getByTestId('assistant-panel'),
    close: click((p) => p.getByTitle('Open Orvel Copilot AI Assistant', { exact: true })),
  },
  { part: 'DeveloperHub', from: 'the persona switch', open: click((p) => p.getByRole('button', { name: 'Dev Studio' })), shown: (p) => p.getByTestId('developer-hub') },
  {
    part: 'DeveloperHub',
    from: 'the title tabs',
    open: async (page) => {
      await titleTab('Store & Playtest')(page);
      await page.getByTestId('developer-hub').waitFor({ state: 'detached' });
      await titleTab('Dev Hub')(page);
    },
    shown: (p) => p.getByTestId('developer-hub'),
  },
];

export const PART_NAMES = [...new Set(OPENINGS.map((opening) => opening.part))];

// The part a chunk address belongs to, or null: ".../assets/DeveloperHub-AbC123.js".
export function partOf(url: string): string | null {
  const name = /\/assets\/([A-Za-z]+)-[\w-]+\.js$/.exec(url)?.[1];
  return name && PART_NAMES.includes(name) ? name : null;
}

// Opens every part from every place in turn; `requested` lists the parts whose chunks the page
// has asked for so far. A part must have been asked for by the time it shows.
export async function walkOpenings(page: Page, requested: () => string[], check: (condition: boolean, message: string) => void): Promise<void> {
  for (const opening of OPENINGS) {
    const what = `${opening.part} from ${opening.from}`;
    await opening.open(page);
    await opening.shown(page).waitFor({ timeout: 15000 }).catch((error: unknown) => {
      throw new Error(`${what} did not show: ${(error as Error).message}`);
    });
    check(requested().includes(opening.part), `${what}: its chunk was loaded`);
    if (opening.close) {
      await opening.close(page);
      await opening.shown(page).waitFor({ state: 'detached' });
    }
  }
}
