// The community chat in the real launcher against the stand-in web API: a message typed in the
// window goes out with the signed-in user's token, and a second user's reply posted elsewhere
// arrives in the window by the chat's own polling.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PLAYER, useLauncherFixture } from './support/launcher_fixture.ts';
import { waitUntil } from './support/page_session.ts';

const APP = 'standin-quest';
const GENERAL = `chan_${APP}_general`;

describe('the community chat in the real launcher', { timeout: 180_000 }, () => {
  const fixture = useLauncherFixture({ signIn: PLAYER });

  test('a message goes out and another member\'s reply arrives by polling', async () => {
    const { api, launcher: { page } } = fixture;
    const earlier = { id: 'msg_earlier', channelId: GENERAL, appId: APP, userId: 'user_admin', userName: 'Studio Admin', userRole: 'admin', content: 'Build 12 is live', createdAt: new Date(Date.now() - 60_000).toISOString() };
    api.state.messages.push(earlier);
    await page.locator(`button[data-app-id="${APP}"]`).click();
    await page.getByRole('tab', { name: /Chat$/ }).click();
    await page.getByText('Build 12 is live').waitFor();

    const box = page.getByRole('textbox', { name: 'Message' });
    await box.fill('Anyone up for a playtest at 8?');
    await box.press('Enter');
    await waitUntil('the message at the stand-in', () => api.state.messages.some((m) => m.content === 'Anyone up for a playtest at 8?'));
    const sent = api.log.find((entry) => entry.method === 'POST' && entry.pathname === '/api/chat/messages')!;
    assert.deepEqual(sent.body, { channelId: GENERAL, appId: APP, content: 'Anyone up for a playtest at 8?' });
    assert.match(sent.authorization ?? '', /^Bearer \S+$/);
    await page.locator('[data-testid="chat-message"]').filter({ hasText: 'Anyone up for a playtest at 8?' }).getByText('TESTER', { exact: true }).waitFor();

    // A poll after one's own send still asks from the earlier message: the send moved no cursor.
    const sentAt = api.log.indexOf(sent);
    await waitUntil('a poll after the send', () => api.log.slice(sentAt).some((entry) => entry.method === 'GET' && entry.pathname === '/api/chat/messages'), 15_000);
    const beforeReply = api.log.length;
    // The reply is posted by another member straight to the web API, as their own launcher would.
    const reply = await fetch(`${api.baseUrl}/chat/messages`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${api.tokenFor('admin@tovren.test')}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ channelId: GENERAL, appId: APP, content: 'Count me in <b>8pm</b>' }),
    });
    assert.equal(reply.status, 201);
    const arrived = page.locator('[data-testid="chat-message"]').filter({ hasText: 'Count me in <b>8pm</b>' });
    await arrived.waitFor({ timeout: 15_000 });
    assert.equal(await arrived.getByText('ORVEL MANAGER', { exact: true }).count(), 1);
    assert.equal(await arrived.locator('b').count(), 0);
    assert.equal(await page.locator('[data-testid="chat-message"]').count(), 3);
    const polls = api.log.slice(0, beforeReply).filter((entry) => entry.method === 'GET' && entry.pathname === '/api/chat/messages' && entry.url.includes('after='));
    assert.ok(polls.length > 0);
    assert.ok(polls.every((entry) => new URL(entry.url, api.origin).searchParams.get('after') === earlier.createdAt), polls.map((entry) => entry.url).join('\n'));
  });
});
