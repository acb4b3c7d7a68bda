// Long outside texts in Debian's Chromium against the stand-in web API: a 10 MB chat message that
// a poll brings into the open channel, and a 1 MB pitch on the voting screen. Each shows its
// first part with "Show the whole text" while the page keeps answering; a copy of a cut text
// puts the whole text in the clipboard. The times to show are printed for the record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { CHAT_APP, CHAT_CHANNEL, newChannelMessages, seedChannel, VIEWER } from '../webapi/big_worlds.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';

const fixture = usePageFixture();
const DRAWN_AT_FIRST = 20_000;
// A page busy for longer than this at a time no longer answers its user.
const ANSWER_WITHIN_MS = 5_000;
const SHOW_WITHIN_MS = 20_000;
const PASTE_WITHIN_MS = 120_000;
const SHOW_WHOLE = 'Show the whole text';

// Lines of words, so the text wraps and breaks as people's texts do.
function longText(length: number, seed: string): string {
  const line = `${seed} lorem ipsum dolor sit amet, grapple checkpoint rollback netcode shader frame.\n`;
  return line.repeat(Math.ceil(length / line.length)).slice(0, length - 3) + 'END';
}

async function openSignedIn(): Promise<PageSession> {
  const viewer = fixture.api.state.findUser(VIEWER.id)!;
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: {}, tovrenBucks: 0 }),
  });
  await session.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: fixture.server.url });
  return session;
}

// The longest the page took to answer a round trip while `until` had not yet come true.
async function longestWait(page: Page, until: () => Promise<boolean>, timeoutMs: number): Promise<number> {
  const end = Date.now() + timeoutMs;
  let longest = 0;
  while (!(await until())) {
    assert.ok(Date.now() < end, 'the text did not show in time');
    const start = Date.now();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    longest = Math.max(longest, Date.now() - start);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return longest;
}

// The windowed list's height against its rows' (a channel this short has every row drawn): a
// row drawn in part, or drawn whole on request, is measured as it lies.
async function listFitsRows(page: Page): Promise<{ list: number; rows: number }> {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('[data-testid=message-pane] [data-index]')];
    const list = rows[0].parentElement!;
    const style = getComputedStyle(list);
    const sum = rows.reduce((total, row) => total + row.getBoundingClientRect().height, 0);
    return { list: list.getBoundingClientRect().height - parseFloat(style.paddingTop), rows: sum };
  });
}

// Selects the element's text, from its first character to past its button, and copies it with the
// keyboard; gives what the clipboard then holds.
async function copySelection(page: Page, selector: string): Promise<string> {
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.evaluate((css) => {
    // A copy in a focused text box copies that box's selection.
    (document.activeElement as HTMLElement | null)?.blur();
    const element = document.querySelector(css)!;
    const range = document.createRange();
    range.selectNodeContents(element);
    const selection = document.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
  }, selector);
  await page.keyboard.press('Control+C');
  let copied = '';
  await waitUntil('the copy', async () => (copied = await page.evaluate(() => navigator.clipboard.readText())) !== '');
  return copied;
}

test('a 10 MB chat message a poll brings shows its start at once, keeps the page answering and copies whole', async () => {
  seedChannel(fixture.api.state, 40);
  const session = await openSignedIn();
  const { page } = session;
  try {
    await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await page.getByTestId('chat-message').first().waitFor();

    const content = longText(10 * 1024 * 1024, 'chat');
    const [message] = newChannelMessages(fixture.api.state, 1);
    const arrivedAt = Date.now();
    message.content = content;
    const row = page.locator(`[data-message-id="${message.id}"]`);
    const shown = () => row.getByRole('button', { name: SHOW_WHOLE }).isVisible();
    const longest = await longestWait(page, shown, SHOW_WITHIN_MS);
    const showMs = Date.now() - arrivedAt;
    console.log(`10 MB chat message: shown ${showMs} ms after it was posted (poll every 2.5 s), longest wait for a frame ${longest} ms`);
    assert.ok(longest < ANSWER_WITHIN_MS, `the page did not answer for ${longest} ms`);
    assert.ok(fixture.api.log.some((entry) => entry.pathname === '/api/chat/messages' && entry.url.includes(CHAT_CHANNEL) && entry.url.includes('after=')));

    const body = row.getByTestId('message-body');
    const drawn = await body.evaluate((element) => element.firstElementChild?.textContent ?? '');
    assert.ok(drawn === content.slice(0, DRAWN_AT_FIRST), `drawn at first: ${drawn.length} characters`);

    // A click elsewhere is handled at once: the composer takes the focus.
    const clickedAt = Date.now();
    await page.getByRole('textbox', { name: 'Message' }).click();
    await waitUntil('the composer focused', () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') === 'Message'), ANSWER_WITHIN_MS);
    console.log(`a click after it: handled in ${Date.now() - clickedAt} ms`);

    const copied = await copySelection(page, `[data-message-id="${message.id}"] [data-testid=message-body]`);
    assert.ok(copied === content, `copied ${copied.length} of ${content.length} characters`);
    const cutFits = await listFitsRows(page);
    assert.ok(Math.abs(cutFits.list - cutFits.rows) < 2, `list ${cutFits.list} px, rows ${cutFits.rows} px`);

    // A longer message drawn whole on request grows its row, and the list with it.
    const [second] = newChannelMessages(fixture.api.state, 1);
    second.content = longText(60_000, 'second');
    const secondRow = page.locator(`[data-message-id="${second.id}"]`);
    await secondRow.getByRole('button', { name: SHOW_WHOLE }).waitFor({ timeout: SHOW_WITHIN_MS });
    const before = await secondRow.evaluate((element) => element.getBoundingClientRect().height);
    await secondRow.getByRole('button', { name: SHOW_WHOLE }).click();
    // Drawn in pieces as they come into view: the pane is scrolled to the message's end.
    await waitUntil('the second message whole', async () => {
      await page.getByTestId('message-pane').evaluate((pane) => pane.scrollTo(0, pane.scrollHeight));
      return (await secondRow.getByTestId('message-body').evaluate((element) => element.firstElementChild?.textContent?.length ?? 0)) === 60_000;
    });
    const after = await secondRow.evaluate((element) => element.getBoundingClientRect().height);
    assert.ok(after > before * 2, `row ${before} px, whole ${after} px`);
    await waitUntil('the list measured again', async () => {
      const fits = await listFitsRows(page);
      return Math.abs(fits.list - fits.rows) < 2;
    });
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});

test('a 1 MB pitch shows its start on the voting screen, draws the rest on request in place as it scrolls into view, and copies whole', async () => {
  const pitchText = longText(1024 * 1024, 'pitch');
  fixture.api.state.pitches.push({ id: 'pitch_long_v1', appId: CHAT_APP, versionNumber: 1, title: 'Long Plan', summary: 'A plan of a megabyte.', pitchText, status: 'active', voteCount: 1, createdAt: '2026-01-05T10:00:00Z' });
  const session = await openSignedIn();
  const { page } = session;
  try {
    await page.getByRole('button', { name: /Greenlight Arena/ }).first().click();
    await page.getByTestId('greenlight-arena').waitFor();
    await page.getByRole('button', { name: /Start Voting/ }).click();
    const startedAt = Date.now();
    const text = page.getByTestId('pitch-text');
    const longest = await longestWait(page, () => text.getByRole('button', { name: SHOW_WHOLE }).isVisible(), SHOW_WITHIN_MS);
    console.log(`1 MB pitch: shown ${Date.now() - startedAt} ms after Start Voting, longest wait for a frame ${longest} ms`);
    assert.ok(longest < ANSWER_WITHIN_MS, `the page did not answer for ${longest} ms`);
    const drawn = await text.evaluate((element) => element.firstElementChild?.textContent ?? '');
    assert.ok(drawn === pitchText.slice(0, DRAWN_AT_FIRST), `drawn at first: ${drawn.length} characters`);

    const copied = await copySelection(page, '[data-testid=pitch-text]');
    assert.ok(copied === pitchText, `copied ${copied.length} of ${pitchText.length} characters`);

    // Drawn whole, the text is drawn in pieces as its box scrolls them into view.
    await text.getByRole('button', { name: SHOW_WHOLE }).click();
    assert.equal(await text.getByRole('button', { name: SHOW_WHOLE }).count(), 0);
    const pieces = () => text.evaluate((element) => [...element.querySelectorAll('[data-piece]')].map((piece) => (piece as HTMLElement).dataset.drawn === 'true'));
    const atFirst = await pieces();
    assert.ok(atFirst.length > 40 && atFirst.filter(Boolean).length <= 4, `${atFirst.filter(Boolean).length} of ${atFirst.length} pieces drawn at first`);
    await text.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    await waitUntil('the last piece drawn', async () => (await pieces()).at(-1) === true, SHOW_WITHIN_MS);
    const lastPiece = await text.evaluate((element) => [...element.querySelectorAll('[data-piece]')].at(-1)!.textContent ?? '');
    assert.ok(lastPiece.endsWith('END') && pitchText.endsWith(lastPiece), `the last piece reads ${JSON.stringify(lastPiece.slice(-20))}`);
    assert.ok((await pieces()).filter(Boolean).length < atFirst.length / 2, 'the pieces scrolled past are not all drawn');
    const copiedWhole = await copySelection(page, '[data-testid=pitch-text]');
    assert.ok(copiedWhole === pitchText, `copied ${copiedWhole.length} of ${pitchText.length} characters`);
    assert.deepEqual(session.errors, []);
  } finally {
    fixture.api.state.pitches = [];
    await session.close();
  }
});

// The browser lays a text box's whole text out at every change, which for 10 MB takes seconds on
// its own: the page adds no work per character to it (the box is not written back, the counter
// reads a length, the height is not measured). The times are printed, not bounded.
test('10 MB pasted into the composer are taken whole, counted, and the box stays at its limit', async () => {
  seedChannel(fixture.api.state, 10);
  const session = await openSignedIn();
  const { page } = session;
  try {
    await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await page.getByTestId('chat-message').first().waitFor();
    const pasted = longText(10 * 1024 * 1024, 'paste');
    await page.evaluate((text) => navigator.clipboard.writeText(text), pasted);
    const box = page.getByRole('textbox', { name: 'Message' });
    await box.click();
    await box.pressSequentially('Hi ');

    const pastedAt = Date.now();
    await page.keyboard.press('Control+V');
    const count = page.getByTestId('composer-count');
    await waitUntil('the paste counted', async () => (await count.textContent()) === `${pasted.length + 3}/2000`, PASTE_WITHIN_MS);
    console.log(`10 MB paste: counted ${Date.now() - pastedAt} ms after Ctrl+V`);

    const typedAt = Date.now();
    await box.press('Control+End');
    await box.press('!');
    await waitUntil('the key typed after it', async () => (await count.textContent()) === `${pasted.length + 4}/2000`, PASTE_WITHIN_MS);
    console.log(`a key after it: counted in ${Date.now() - typedAt} ms`);
    const value = await box.evaluate((element) => (element as HTMLTextAreaElement).value);
    assert.ok(value === `Hi ${pasted}!`, `the box holds ${value.length} characters`);
    assert.equal(await box.evaluate((element) => element.getBoundingClientRect().height), 160);
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
