// A channel of 10,000 messages in Debian's Chromium against the stand-in web API: the pane holds
// only the rows near its viewport and opens at the end; a line typed and sent lands there; far
// up, a code block copies and a row whose predecessor is not drawn still groups by what it
// follows; new messages leave a reader further up in place and offer the jump, and pull the view
// down from the bottom.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { CHAT_APP, newChannelMessages, seedChannel, VIEWER } from '../webapi/big_worlds.ts';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil } from './support/page_session.ts';

const fixture = usePageFixture();
const GROUP_WINDOW_MS = 300_000;

const pane = (page: Page) => page.getByTestId('message-pane');
const paneState = (page: Page) =>
  pane(page).evaluate((element) => ({ top: element.scrollTop, distance: element.scrollHeight - element.scrollTop - element.clientHeight }));

// Whether the row is inside the pane's viewport.
async function inView(page: Page, id: string): Promise<boolean> {
  return page.evaluate((messageId) => {
    const row = document.querySelector(`[data-message-id="${messageId}"]`);
    const box = document.querySelector('[data-testid=message-pane]');
    if (!row || !box) return false;
    const a = row.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    return a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  }, id);
}

async function pollsSince(count: number): Promise<void> {
  const polls = () => fixture.api.log.filter((entry) => entry.pathname === '/api/chat/messages' && entry.url.includes('after=')).length;
  const start = polls();
  await waitUntil(`${count} message polls`, () => polls() >= start + count, 10_000);
}

test('a channel of 10,000 messages opens at its end, takes a typed line, and keeps its rules far up and at the bottom', async () => {
  const messages = seedChannel(fixture.api.state, 10_000);
  const viewer = fixture.api.state.findUser(VIEWER.id)!;
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: {}, tovrenBucks: 0 }),
  });
  const { page } = session;
  try {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: fixture.server.url });
    await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();

    const last = String(messages[messages.length - 1].id);
    await waitUntil('the last message in view', () => inView(page, last));
    // The newest rows come first and the whole channel after them; the pane settles at its end.
    await waitUntil('the pane at its end', async () => (await paneState(page)).distance < 150);
    const drawn = await page.getByTestId('chat-message').count();
    assert.ok(drawn > 0 && drawn < 100, `${drawn} rows drawn`);

    // A line typed and sent lands at the end, in view.
    const box = page.getByRole('textbox', { name: 'Message' });
    const line = 'Typed at the end of a very long channel';
    await box.pressSequentially(line, { delay: 5 });
    await box.press('Enter');
    assert.equal(await box.inputValue(), '');
    const sent = page.getByTestId('chat-message').filter({ has: page.getByTestId('message-body').getByText(line, { exact: true }) });
    await sent.waitFor();
    await waitUntil('the sent line in view', async () => inView(page, String(await sent.getAttribute('data-message-id'))));

    // Far up: the first messages, and the code block among them copies.
    await pane(page).evaluate((element) => (element.scrollTop = 0));
    await page.locator('[data-message-id="msg_000000"]').waitFor();
    const code = page.locator('[data-message-id="msg_000005"]').getByTestId('code-block');
    await code.getByTitle('Copy Code').click();
    await waitUntil('the copy mark', async () => (await code.getAttribute('data-copied')) === 'true');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await code.locator('pre').innerText());

    // In the middle, the first drawn row shows its author exactly when the message before it
    // (which is not drawn) is someone else's or long enough before it.
    await pane(page).evaluate((element) => (element.scrollTop = element.scrollHeight / 2));
    await waitUntil('rows in the middle', async () => (await page.getByTestId('chat-message').first().getAttribute('data-message-id')) !== 'msg_000000');
    const first = page.getByTestId('chat-message').first();
    const firstId = String(await first.getAttribute('data-message-id'));
    const at = messages.findIndex((message) => message.id === firstId);
    assert.ok(at > 0);
    assert.equal(await page.locator(`[data-message-id="${messages[at - 1].id}"]`).count(), 0, 'the row before the first drawn one is not in the page');
    const previous = messages[at - 1];
    const current = messages[at];
    const continues = previous.userId === current.userId && Math.abs(Date.parse(String(current.createdAt)) - Date.parse(String(previous.createdAt))) < GROUP_WINDOW_MS;
    assert.equal(await first.getByTitle(`View ${current.userName}'s profile`).count() > 0, !continues);

    // Scrolled up, new messages leave the view where it is and the jump is offered.
    await pane(page).evaluate((element) => (element.scrollTop = 0));
    await page.locator('[data-message-id="msg_000000"]').waitFor();
    const arrived = newChannelMessages(fixture.api.state, 2);
    await pollsSince(2);
    assert.equal((await paneState(page)).top, 0);
    await page.getByTitle('Jump to recent messages').click();
    await waitUntil('the newest message in view after the jump', () => inView(page, String(arrived[1].id)));
    await waitUntil('the jump button gone', async () => (await page.getByTitle('Jump to recent messages').count()) === 0);

    // At the bottom, a new message pulls the view down to it.
    const next = newChannelMessages(fixture.api.state, 1);
    await waitUntil('the message the poll brought in view', () => inView(page, String(next[0].id)));
    assert.deepEqual(session.errors, []);
  } finally {
    await session.close();
  }
});
