// A studio's long lists in Debian's Chromium against the stand-in web API: a pitch of 10,000
// screenshots on the voting screen and 5,000 playtester reports in the developer hub. Each opens,
// scrolls to its end and answers a click there while only the items near the view are drawn:
// the check is a count of what is drawn, not a time (the times are printed for the record; the
// page benchmark measures them).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { seedFeedback, seedPitch, STUDIO_APP, STUDIO_PITCH, VIEWER } from '../webapi/big_worlds.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';

const fixture = usePageFixture();
// More than a window shows of either list at any size, far fewer than the lists hold.
const DRAWN_AT_MOST = 80;

async function signedIn(): Promise<PageSession> {
  const viewer = fixture.api.state.findUser(VIEWER.id)!;
  return openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: viewer.projectAccess, tovrenBucks: 0 }),
  });
}

// Scrolls the element that scrolls `selector`'s first match (the nearest that may scroll and
// overflows) to its end, along `axis`.
async function scrollToEnd(page: Page, selector: string, axis: 'x' | 'y'): Promise<void> {
  await page.evaluate(
    ([wanted, direction]) => {
      const side = direction === 'x' ? 'overflowX' : 'overflowY';
      let scroller: Element | null = document.querySelector(wanted);
      while (scroller && !(/(auto|scroll)/.test(getComputedStyle(scroller)[side]) && (direction === 'x' ? scroller.scrollWidth > scroller.clientWidth : scroller.scrollHeight > scroller.clientHeight))) scroller = scroller.parentElement;
      if (!scroller) return;
      if (direction === 'x') scroller.scrollLeft = scroller.scrollWidth;
      else scroller.scrollTop = scroller.scrollHeight;
    },
    [selector, axis] as const,
  );
}

test('a pitch of 10,000 screenshots draws the thumbnails in view, scrolls to its last and shows it', async () => {
  const pitch = seedPitch(fixture.api.state, 10_000);
  const pictures = pitch.mediaUrls as string[];
  const session = await signedIn();
  const { page } = session;
  try {
    await page.getByRole('button', { name: /Greenlight Arena/ }).first().click();
    await page.getByRole('button', { name: /Start Voting/ }).click();
    const startedAt = Date.now();
    await page.locator(`[data-testid=arena-voting][data-pitch-id="${STUDIO_PITCH}"]`).waitFor();
    const thumbnails = page.locator('[data-testid=pitch-strip] img');
    await thumbnails.first().waitFor();
    console.log(`10,000 screenshots: voting screen shown ${Date.now() - startedAt} ms after Start Voting`);
    const atFirst = await thumbnails.count();
    assert.ok(atFirst > 3 && atFirst < DRAWN_AT_MOST, `${atFirst} thumbnails drawn`);

    await waitUntil('the last thumbnail drawn', async () => {
      await scrollToEnd(page, '[data-testid=pitch-strip] button', 'x');
      return (await page.getByAltText('Screenshot 10000').count()) === 1;
    });
    const atEnd = await thumbnails.count();
    assert.ok(atEnd < DRAWN_AT_MOST, `${atEnd} thumbnails drawn at the end`);
    assert.equal(await page.getByAltText('Screenshot 100', { exact: true }).count(), 0);
    await page.getByAltText('Screenshot 10000').click();
    await waitUntil('the last picture shown', async () => (await page.getByAltText('Game Prototype Screenshot').getAttribute('src')) === pictures[pictures.length - 1]);

    // Typing on the screen is taken key by key.
    const box = page.getByRole('textbox').first();
    await box.pressSequentially('Lovely skies');
    assert.equal(await box.inputValue(), 'Lovely skies');
    assert.deepEqual(session.errors, []);
  } finally {
    fixture.api.state.pitches = [];
    await session.close();
  }
});

test('5,000 playtester reports draw the rows in view, filter, scroll to the last and show it', async () => {
  const items = seedFeedback(fixture.api.state, 5_000);
  const session = await signedIn();
  const { page } = session;
  try {
    await page.locator(`[data-testid=library] button[data-app-id="${STUDIO_APP}"]`).click();
    await page.getByRole('button', { name: 'Dev Studio' }).click();
    await page.locator('[data-tour-id=dev-subtab-feedback]').click();
    const openedAt = Date.now();
    const list = page.getByTestId('feedback-list');
    await list.getByText('Submissions (5000)').waitFor({ timeout: 30_000 });
    const rows = page.locator('[data-testid=feedback-rows] > li');
    await rows.first().waitFor();
    console.log(`5,000 reports: the list drawn ${Date.now() - openedAt} ms after the tab was chosen`);
    const atFirst = await rows.count();
    assert.ok(atFirst > 3 && atFirst < DRAWN_AT_MOST, `${atFirst} rows drawn`);

    const last = items[items.length - 1];
    const lastRow = list.getByRole('button', { name: new RegExp(String(last.title).replace(/[.*+?^${}()|[\]\\#]/g, '\\$&')) });
    await waitUntil('the last report drawn', async () => {
      await scrollToEnd(page, '[data-testid=feedback-rows]', 'y');
      return (await lastRow.count()) === 1;
    }, 30_000);
    assert.ok((await rows.count()) < DRAWN_AT_MOST, `${await rows.count()} rows drawn at the end`);
    await lastRow.click();
    await page.getByTestId('feedback-detail').getByRole('heading', { name: String(last.title) }).waitFor();

    // A filter keeps the rows it shows to what is in view.
    await list.getByRole('button', { name: 'Archived', exact: true }).click();
    const archived = items.filter((item) => item.status === 'archived');
    await waitUntil('the archived reports', async () => (await rows.first().textContent())?.includes(String(archived[0].title)) ?? false);
    const badges = await rows.evaluateAll((drawn) => drawn.map((row) => row.querySelectorAll('span span')[1]?.textContent));
    assert.ok(badges.length < DRAWN_AT_MOST && badges.every((badge) => badge === 'archived'), `drawn: ${badges.join(', ')}`);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
