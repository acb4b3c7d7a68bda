// Friends and direct messages in Debian's Chromium against the stand-in web API, with two
// signed-in players in two browser contexts: a friend request answered from the other side, a
// group created and left, and a game invite sent by one and shown as a card to the other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import type { Page } from 'playwright-core';
import { usePageFixture } from './support/page_fixture.ts';
import { openPage, waitUntil, type PageSession } from './support/page_session.ts';
import type { StoredUser } from '../webapi/state.ts';

const fixture = usePageFixture();

function player(tag: string, name: string): StoredUser {
  const user = fixture.api.state.addUser({ id: `user_${tag}`, email: `${tag}@tovren.test`, password: `${tag}-password`, displayName: name, globalRole: 'user' });
  fixture.api.state.presence.set(user.id, { activity: null, online: true, at: fixture.api.state.now() });
  return user;
}

function befriend(a: StoredUser, b: StoredUser): void {
  fixture.api.state.friendships.push({ id: fixture.api.state.nextId('friendship'), requesterId: a.id, addresseeId: b.id, status: 'accepted' });
}

async function signedIn(user: StoredUser): Promise<PageSession> {
  const { password: _password, ...record } = user;
  const session = await openPage(fixture.browser, `${fixture.server.url}/index.html`, {
    tovren_launcher_api_url: fixture.api.baseUrl,
    tovren_launcher_token: fixture.api.tokenFor(user.email),
    tovren_launcher_user: JSON.stringify({ ...record, projectAccess: {} }),
  });
  await session.page.getByTestId('account-name').waitFor();
  return session;
}

async function openMessages(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Direct Messages/ }).first().click();
  await page.getByTestId('direct-messages').waitFor();
  await page.getByTestId('conversation-column').getByText(/No direct messages yet\.|Direct Messages/).first().waitFor();
}

async function sendRequest(page: Page, email: string): Promise<string> {
  await page.getByRole('tab', { name: 'Add Friend' }).click();
  await page.getByLabel("Friend's email address").fill(email);
  await page.getByRole('button', { name: 'Send Request' }).click();
  const status = page.getByTestId('add-friend-status');
  await status.waitFor();
  return (await status.textContent()) ?? '';
}

test('a friend request is sent by one player and, asked back by the other, makes them friends at once', async () => {
  const sam = player('sam', 'Sam Sender');
  const rae = player('rae', 'Rae Receiver');
  const first = await signedIn(sam);
  const second = await signedIn(rae);
  await openMessages(first.page);
  assert.equal(await sendRequest(first.page, ` ${rae.email} `), `✓ Friend request sent to ${rae.email}!`);
  assert.equal(await first.page.getByLabel("Friend's email address").inputValue(), '');
  const pending = fixture.api.state.friendships.find((f) => f.requesterId === sam.id && f.addresseeId === rae.id);
  assert.equal(pending?.status, 'pending');

  await openMessages(second.page);
  await second.page.getByTestId('incoming-badge').getByText('1').waitFor();
  assert.equal(await sendRequest(second.page, sam.email), `✓ You are now friends with ${sam.email}!`);
  assert.equal(pending?.status, 'accepted');
  await second.page.getByRole('tab', { name: 'All (1)' }).click();
  await second.page.getByTestId('friend-row').getByText('Sam Sender').waitFor();
  assert.deepEqual([...first.errors, ...second.errors], []);
  await first.close();
  await second.close();
});

test('a group is created with the friends in tick order and left after the confirmation', async () => {
  const gil = player('gil', 'Gil Group');
  const ann = player('ann', 'Ann Member');
  const bob = player('bob', 'Bob Member');
  befriend(gil, ann);
  befriend(bob, gil);
  const session = await signedIn(gil);
  const { page } = session;
  await openMessages(page);
  await page.getByRole('tab', { name: 'All (2)' }).waitFor();
  await page.getByTitle('Create Group Chat').click();
  const dialog = page.getByRole('dialog', { name: 'Create Group Direct Message' });
  await dialog.getByPlaceholder('e.g. Squad Goals, Weekend Playtesters').fill('  Weekend Squad ');
  await dialog.getByRole('checkbox', { name: /Bob Member/ }).check();
  await dialog.getByRole('checkbox', { name: /Ann Member/ }).check();
  await dialog.getByRole('button', { name: 'Create Group (2)' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.getByTestId('chat-title').getByText('Weekend Squad').waitFor();
  const group = fixture.api.state.conversations.find((c) => c.isGroup && c.title === 'Weekend Squad');
  assert.deepEqual(group?.participantIds, [gil.id, bob.id, ann.id]);
  assert.equal(await page.getByTestId('group-members-line').textContent(), '3 members • 3 online • Gil Group, Bob Member, Ann Member');
  await page.getByText('Welcome to Weekend Squad!').waitFor();

  const questions: string[] = [];
  page.on('dialog', (box) => {
    questions.push(box.message());
    void box.accept();
  });
  await page.getByTitle('Leave Group').click();
  await page.getByTestId('friends-panel').waitFor();
  assert.deepEqual(questions, ['Are you sure you want to leave this group chat?']);
  assert.deepEqual(group?.participantIds, [bob.id, ann.id]);
  await waitUntil('the group to leave the list', async () => (await page.locator(`[data-conversation-id="${String(group?.id)}"]`).count()) === 0);
  assert.deepEqual(session.errors, []);
  await session.close();
});

test('a game invite sent by one player is a card on the other side that opens the title', async () => {
  const ivy = player('ivy', 'Ivy Inviter');
  const jon = player('jon', 'Jon Joiner');
  befriend(ivy, jon);
  fixture.api.state.apps.push({
    id: 'invite-arena',
    name: 'Invite Arena',
    tagline: 'Two teams, one ball.',
    description: '',
    iconUrl: '',
    bannerUrl: '',
    defaultAccess: 'public',
    userAccessLevel: 'playtester',
    tags: [],
    packagedConfig: { enabled: true, executableRelativePath: 'Arena/Arena', channels: { beta: { version: '0.3.0', buildNumber: 12, downloadUrl: 'https://downloads.test/a.zip', sizeBytes: 10, releaseNotes: '', updatedAt: '2026-01-01T00:00:00Z' } } },
  });
  const sender = await signedIn(ivy);
  const receiver = await signedIn(jon);

  await openMessages(sender.page);
  await sender.page.getByRole('tab', { name: 'Online (1)' }).click();
  await sender.page.getByTestId('friend-row').getByRole('button', { name: 'Message' }).click();
  await sender.page.getByTestId('chat-title').getByText('Jon Joiner').waitFor();
  await sender.page.getByTitle('Send Game Invite').click();
  await sender.page.getByTestId('invite-picker').getByText('Invite Arena').click();
  await sender.page.getByTestId('invite-card').waitFor();
  const sent = fixture.api.state.dmMessages.find((m) => m.senderId === ivy.id);
  assert.equal(sent?.content, 'TOVREN_INVITE:{"appId":"invite-arena","appName":"Invite Arena","channel":"beta","buildNumber":12}');

  await openMessages(receiver.page);
  const entry = receiver.page.locator(`[data-conversation-id="${String(sent?.conversationId)}"]`);
  await entry.getByText('🎮 Game Invite').waitFor();
  await entry.click();
  const card = receiver.page.getByTestId('invite-card');
  await card.waitFor();
  assert.equal(await card.getByTestId('invite-name').textContent(), 'Invite Arena');
  for (const text of ['Game Invite', 'beta • #12', 'Not installed']) await card.getByText(text, { exact: true }).waitFor();
  await card.getByRole('button', { name: 'View in Library' }).waitFor();
  await card.getByRole('button', { name: 'Install Game' }).click();
  await receiver.page.getByTestId('title-page').and(receiver.page.locator('[data-app-id="invite-arena"]')).waitFor();
  assert.deepEqual([...sender.errors, ...receiver.errors], []);
  await sender.close();
  await receiver.close();
});
