import { describe, expect, it, vi } from 'vitest';
import { harness, type Harness } from '../testing/api_fakes';
import { UnsentMessageFailure } from './chat';
import type { ChatMessage, DeveloperTask } from './types';

const offline = { throws: new TypeError('Failed to fetch') };

describe('chat with the web API down', () => {
  it('offers the two fallback channels', async () => {
    const h = harness();
    h.reply(() => offline);
    const channels = await h.client.getChatChannels('vantrel');
    expect(channels.map((c) => [c.id, c.name, c.channelType])).toEqual([
      ['chan_vantrel_general', 'general', 'text'],
      ['chan_vantrel_voice_general', 'General Voice', 'voice'],
    ]);
    expect(channels[1].activeParticipants).toEqual([]);
  });

  // The send fails to its caller with the copy it kept, which the channel's local list holds.
  async function unsent(h: ReturnType<typeof harness>, ...args: Parameters<ReturnType<typeof harness>['client']['sendChatMessage']>) {
    const failure: unknown = await h.client.sendChatMessage(...args).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(UnsentMessageFailure);
    return failure as UnsentMessageFailure;
  }

  it('keeps a message that could not be sent, for a guest, and says it was not sent', async () => {
    const h = harness();
    h.reply(() => offline);
    const failure = await unsent(h, 'ch', 'vantrel', 'hello');
    expect(failure).toMatchObject({ kind: 'unreachable', message: 'Failed to send', causeText: 'the web service cannot be reached' });
    const message = failure.kept;
    expect(message).toMatchObject({ userId: 'guest', userName: 'You', userRole: 'developer', content: 'hello' });
    expect(message.id).toBe(`local_msg_${new Date('2026-10-01T10:00:00.000Z').getTime().toString(36)}`);
    expect(await h.client.getChatMessages('ch')).toEqual([message]);
    expect(h.client.unsentChatMessages('ch')).toEqual([message]);
  });

  it.each([
    [{ id: 'u1', displayName: 'Ada', email: 'ada@x.test', globalRole: 'admin' }, 'u1', 'Ada', 'admin'],
    [{ id: 'u2', displayName: '', email: 'bo@x.test', globalRole: 'user' }, 'u2', 'bo', 'developer'],
  ])('names a kept message after the stored account %#', async (user, userId, userName, userRole) => {
    const h = harness();
    h.storage.setItem('tovren_launcher_user', JSON.stringify(user));
    h.reply(() => ({ status: 500, body: {} }));
    expect((await unsent(h, 'ch', 'a', 'x')).kept).toMatchObject({ userId, userName, userRole });
  });

  it('sending a kept message again replaces it by the confirmed one; a second failure keeps one copy', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_chat_ch', JSON.stringify([{ id: 'm1', content: 'old', createdAt: 't1' }]));
    h.reply(() => ({ status: 503, body: '<html>down</html>' }));
    const first = (await unsent(h, 'ch', 'a', 'again')).kept;
    const second = (await unsent(h, 'ch', 'a', 'again', first.id)).kept;
    expect(second).toEqual(first);
    expect(h.client.keptChatMessages('ch').map((m) => m.id)).toEqual(['m1', first.id]);
    h.reply(() => ({ body: { message: { id: 'm2', content: 'again', createdAt: 't2' } } }));
    expect(await h.client.sendChatMessage('ch', 'a', 'again', first.id)).toMatchObject({ id: 'm2' });
    expect(h.client.keptChatMessages('ch').map((m) => m.id)).toEqual(['m1', 'm2']);
    expect(h.client.unsentChatMessages('ch')).toEqual([]);
  });

  it('a discarded unsent message leaves the kept list without a request; a sent one is not touched', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_chat_ch', JSON.stringify([{ id: 'm1', createdAt: 't1' }, { id: 'local_msg_x', createdAt: 't2' }]));
    h.client.discardUnsentChatMessage('ch', 'local_msg_x');
    h.client.discardUnsentChatMessage('ch', 'm1');
    expect(h.client.keptChatMessages('ch').map((m) => m.id)).toEqual(['m1']);
    expect(h.calls).toEqual([]);
  });

  it('keeps at most the last 100 messages of a channel', async () => {
    const h = harness();
    const kept = Array.from({ length: 100 }, (_, i) => ({ id: `m${i}`, createdAt: `t${i}` }));
    h.storage.setItem('tovren_launcher_chat_ch', JSON.stringify(kept));
    h.reply(() => ({ body: { message: { id: 'm100', createdAt: 't100' } } }));
    await h.client.sendChatMessage('ch', 'a', 'x');
    const stored = JSON.parse(h.storage.getItem('tovren_launcher_chat_ch') as string) as ChatMessage[];
    expect([stored.length, stored[0].id, stored[99].id]).toEqual([100, 'm1', 'm100']);
  });

  it('serves kept messages newer than "after", compared as text', async () => {
    const h = harness();
    const kept = ['2026-01-01T00:00:00Z', '2026-02-01T00:00:00Z', '2026-03-01T00:00:00Z'].map((createdAt, i) => ({ id: `m${i}`, createdAt }));
    h.storage.setItem('tovren_launcher_chat_ch', JSON.stringify(kept));
    h.reply(() => offline);
    expect((await h.client.getChatMessages('ch', '2026-02-01T00:00:00Z')).map((m) => m.id)).toEqual(['m2']);
    expect(h.calls[0].path).toBe('/chat/messages?channelId=ch&after=2026-02-01T00%3A00%3A00Z');
  });

  it('an unreadable kept list gives no messages', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_chat_ch', '{broken');
    h.reply(() => offline);
    expect(await h.client.getChatMessages('ch')).toEqual([]);
  });
});

describe('the task board', () => {
  const kept = (h: ReturnType<typeof harness>, appId: string) =>
    JSON.parse(h.storage.getItem(`tovren_launcher_tasks_${appId}`) ?? '[]') as DeveloperTask[];

  it('creates local tasks with keys from the title id, numbered after the kept ones', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_tasks_ombertide', JSON.stringify([{ id: 'a' }, { id: 'b' }]));
    const third = await h.client.createDeveloperTask({ appId: 'ombertide', title: 'Fix fog' });
    expect(third).toMatchObject({
      taskKey: 'OMBE-3',
      taskNumber: 3,
      orderIndex: 3,
      status: 'todo',
      priority: 'medium',
      category: 'feature',
      createdByName: 'Developer',
      createdByUserId: null,
      description: null,
    });
    expect(third.id).toMatch(/^local-\d+-[0-9a-z]{5}$/);
    await h.client.deleteDeveloperTask('a', 'ombertide');
    expect((await h.client.createDeveloperTask({ appId: 'ombertide', title: 'Again' })).taskKey).toBe('OMBE-3');
    expect(kept(h, 'ombertide').map((t) => t.taskKey ?? t.id)).toEqual(['b', 'OMBE-3', 'OMBE-3']);
  });

  it.each([
    [500, 'VANT-1'],
    [502, 'VANT-1'],
  ])('a %i reply creates the task locally', async (status, key) => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ status, body: { error: 'down' } }));
    expect((await h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).taskKey).toBe(key);
  });

  it.each([
    [{ status: 400, body: { error: 'Title required' } }, 'Title required'],
    [{ status: 403, body: 'no' }, 'Failed to create task'],
  ])('another failure reply rejects %#', async (reply, text) => {
    const h = harness();
    await h.signIn();
    h.reply(() => reply);
    await expect(h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).rejects.toHaveProperty('message', text);
  });

  it('a created task from the web API is appended to the kept list', async () => {
    const h = harness();
    await h.signIn();
    h.reply(() => ({ status: 201, body: { task: { id: 'srv-1', appId: 'vantrel', title: 't' } } }));
    expect((await h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).id).toBe('srv-1');
    expect(kept(h, 'vantrel').map((t) => t.id)).toEqual(['srv-1']);
  });

  it('an unreadable kept list rejects local creation with the parse failure', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_tasks_vantrel', '[oops');
    await expect(h.client.createDeveloperTask({ appId: 'vantrel', title: 't' })).rejects.toBeInstanceOf(SyntaxError);
  });

  it('updates locally when the web API is down, and refuses an unknown task', async () => {
    const h = harness({ now: new Date('2026-10-02T00:00:00.000Z') });
    await h.signIn();
    h.storage.setItem('tovren_launcher_tasks_vantrel', JSON.stringify([{ id: 't1', status: 'todo', title: 'x' }]));
    h.reply(() => offline);
    // The kept entry is read with the defaults of what it lacks.
    expect(await h.client.updateDeveloperTask('t1', 'vantrel', { status: 'done' })).toEqual({
      id: 't1',
      appId: '',
      status: 'done',
      priority: 'medium',
      category: 'feature',
      title: 'x',
      updatedAt: '2026-10-02T00:00:00.000Z',
    });
    await expect(h.client.updateDeveloperTask('missing', 'vantrel', { status: 'done' })).rejects.toHaveProperty('message', 'Task not found');
    h.reply(() => ({ status: 404, body: {} }));
    expect((await h.client.updateDeveloperTask('t1', 'vantrel', { title: 'y' })).title).toBe('y');
  });

  it('lays the reply task over the kept entry', async () => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_tasks_vantrel', JSON.stringify([{ id: 't1', title: 'x', local: true }]));
    h.reply(() => ({ body: { task: { id: 't1', title: 'server' } } }));
    await h.client.updateDeveloperTask('t1', 'vantrel', { title: 'server' });
    expect(kept(h, 'vantrel')).toEqual([{ id: 't1', appId: '', title: 'server', status: 'todo', priority: 'medium', category: 'feature', local: true }]);
  });

  it('a task list from the web API replaces the kept one unfiltered; the kept one is filtered', async () => {
    const h = harness();
    await h.signIn();
    const tasks = [
      { id: '1', status: 'todo', category: 'bug' },
      { id: '2', status: 'done', category: 'bug' },
      { id: '3', status: 'todo', category: 'feature' },
    ];
    h.reply(() => ({ body: { tasks } }));
    expect((await h.client.getDeveloperTasks('vantrel', { status: 'todo' })).length).toBe(3);
    expect(h.calls[0].path).toBe('/developer/tasks?appId=vantrel&status=todo');
    h.reply(() => offline);
    const ids = async (filters: object) => (await h.client.getDeveloperTasks('vantrel', filters)).map((t) => t.id);
    expect(await ids({ status: 'todo' })).toEqual(['1', '3']);
    expect(await ids({ status: 'all', category: 'bug' })).toEqual(['1', '2']);
    expect(await ids({})).toEqual(['1', '2', '3']);
  });
});

describe('followed titles', () => {
  it('following twice keeps one copy; unfollowing removes it first', async () => {
    const h = harness();
    expect(await h.client.followApp('vantrel')).toBe(true);
    expect(await h.client.followApp('vantrel')).toBe(true);
    expect(JSON.parse(h.storage.getItem('tovren_launcher_local_follows') as string)).toEqual(['vantrel']);
    await h.signIn();
    h.reply(() => ({ status: 500, body: {} }));
    expect(await h.client.unfollowApp('vantrel')).toBe(false);
    expect(JSON.parse(h.storage.getItem('tovren_launcher_local_follows') as string)).toEqual([]);
  });

  it('bounty and vote balances reach the stored account', async () => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'u1', tovrenBucks: 5 }));
    h.reply((r) => ({ body: r.path.includes('claim') ? { bucksAwarded: 50, newBalance: 55 } : { newBalance: 65 } }));
    await h.client.claimMatchBounty('b1');
    expect(h.client.getCurrentUser()?.tovrenBucks).toBe(55);
    await h.client.voteGreenlightPitch('p1', 'fun');
    expect(h.client.getCurrentUser()?.tovrenBucks).toBe(65);
    await h.client.adjustTovrenBucks('someone-else', 10, 'gift');
    expect(h.client.getCurrentUser()?.tovrenBucks).toBe(65);
    expect(h.calls[0].headers['Content-Type']).toBe('application/json');
    expect(h.calls[0].rawBody).toBeUndefined();
  });

  // A balance answers for the account the request was made for: held until another account
  // has signed in, it leaves that account's stored record (and its balance) alone.
  it.each<[string, (client: Harness['client']) => Promise<unknown>, unknown]>([
    ['a Greenlight vote', (client) => client.voteGreenlightPitch('p1', 'fun'), { success: true, bucksAwarded: 10, newBalance: 30 }],
    ['a bounty claim', (client) => client.claimMatchBounty('b1'), { bucksAwarded: 50, newBalance: 30 }],
    ['the balance read', (client) => client.getMyTovrenBucks(), { balance: 30, transactions: [] }],
  ])('%s whose reply lands after a switch of account', async (_name, call, body) => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'u-pat', tovrenBucks: 20 }));
    let answer: () => void = () => undefined;
    h.reply(() => new Promise((resolve) => (answer = () => resolve({ body }))));
    const pending = call(h.client);
    await vi.waitFor(() => expect(h.calls).toHaveLength(1));
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'u-dana', tovrenBucks: 500 }));
    answer();
    await pending;
    expect(h.client.getCurrentUser()).toMatchObject({ id: 'u-dana', tovrenBucks: 500 });

    // The same reply for the account still signed in is kept.
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ id: 'u-pat', tovrenBucks: 20 }));
    h.reply(() => ({ body }));
    await call(h.client);
    expect(h.client.getCurrentUser()).toMatchObject({ id: 'u-pat', tovrenBucks: 30 });
  });
});
