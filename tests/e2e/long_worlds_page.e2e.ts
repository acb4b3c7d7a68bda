// The longest lists the page is measured with, in Debian's Chromium against the stand-in web API:
// a channel of 50,000 messages opens at its newest message (drawn while the rest of the channel
// is still being read) and scrolls to its very first; a catalogue of 20,000 titles opens in the
// catalogue browser, sorted by name, and scrolls to its last title. Both ends show exact rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { CHAT_APP, seedCatalog, seedChannel, VIEWER } from '../webapi/big_worlds.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil } from './support/page_session.ts';

const fixture = usePageFixture();

async function signedIn(): Promise<{ page: Page; close(): Promise<void> }> {
  const viewer = fixture.api.state.findUser(VIEWER.id)!;
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: {}, tovrenBucks: 0 }),
  });
  return { page: session.page, close: () => session.close() };
}

// Whether the element is inside the viewport of the element that scrolls it.
const inView = (page: Page, selector: string) =>
  page.evaluate((wanted) => {
    const element = document.querySelector(wanted);
    if (!element) return false;
    let scroller = element.parentElement;
    while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
    const a = element.getBoundingClientRect();
    const b = (scroller ?? document.documentElement).getBoundingClientRect();
    return a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  }, selector);

// Scrolls the element that scrolls `selector`'s first match to its top or its end, again and
// again while the list grows under it (rows measured as they are drawn).
async function scrollTo(page: Page, selector: string, end: 'top' | 'bottom'): Promise<void> {
  await page.evaluate(
    ([wanted, where]) => {
      let scroller = document.querySelector(wanted)?.parentElement ?? null;
      while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
      if (scroller) scroller.scrollTop = where === 'top' ? 0 : scroller.scrollHeight;
    },
    [selector, end] as const,
  );
}

test('a channel of 50,000 messages opens at its newest message and scrolls to its first', async () => {
  const messages = seedChannel(fixture.api.state, 50_000);
  const { page, close } = await signedIn();
  try {
    await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    const last = `[data-message-id="${String(messages[messages.length - 1].id)}"]`;
    await waitUntil('the newest message in view', () => inView(page, last), 30_000);
    const drawn = await page.getByTestId('chat-message').count();
    assert.ok(drawn > 0 && drawn < 120, `${drawn} rows drawn`);

    // The first message, once the whole channel is read: the pane is scrolled up until it shows.
    const first = `[data-message-id="${String(messages[0].id)}"]`;
    await waitUntil('the first message in view', async () => {
      await scrollTo(page, '[data-testid=chat-message]', 'top');
      return inView(page, first);
    }, 30_000);
    const ids = await page.getByTestId('chat-message').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-message-id')));
    assert.deepEqual(ids.slice(0, 5), messages.slice(0, 5).map((message) => String(message.id)));
    // Its author's name heads it: nothing is drawn above the first message.
    assert.ok((await page.locator(first).innerText()).includes(String(messages[0].userName)));

    // And back to the newest.
    await waitUntil('the newest message in view again', async () => {
      await scrollTo(page, '[data-testid=chat-message]', 'bottom');
      return inView(page, last);
    }, 30_000);
  } finally {
    await close();
  }
});

test('a catalogue of 20,000 titles opens in the browser and scrolls to its last title by name', async () => {
  const titles = seedCatalog(fixture.api.state, 20_000);
  const { page, close } = await signedIn();
  try {
    await page.locator('[data-testid=library] button[data-app-id^="scale-title-"]').first().waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: /Browse Catalog/ }).click();
    await page.getByTestId('catalog-card').first().waitFor({ timeout: 30_000 });
    await page.locator('[data-testid=browse-catalog] select').selectOption('name');

    // Every title the stand-in serves (its own few and the 20,000), as the page compares names.
    assert.ok(titles.length === 20_000);
    const collator = new Intl.Collator();
    const byName = [...fixture.api.state.apps].sort((a, b) => collator.compare(String(a.name), String(b.name)));
    const firstCard = await page.getByTestId('catalog-card').first();
    await waitUntil('the first title by name first', async () => (await firstCard.getAttribute('data-app-id')) === String(byName[0].id), 30_000);
    const lastCard = `[data-testid=catalog-card][data-app-id="${String(byName[byName.length - 1].id)}"]`;
    await waitUntil('the last title by name in view', async () => {
      await scrollTo(page, '[data-testid=catalog-card]', 'bottom');
      return inView(page, lastCard);
    }, 30_000);
    // The cards at the end are the last titles by name, in order.
    const shown = await page.getByTestId('catalog-card').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-app-id')));
    const tail = byName.slice(-3).map((title) => String(title.id));
    assert.deepEqual(shown.slice(-3), tail);
  } finally {
    await close();
  }
});
