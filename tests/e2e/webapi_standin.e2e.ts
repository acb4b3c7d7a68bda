// The stand-in web API itself: what later browser and launcher tests rely on.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startWebApi, type WebApi } from '../webapi/server.ts';

let api: WebApi;

before(async () => {
  api = await startWebApi();
});

after(async () => {
  await api?.stop();
});

const call = (path: string, init: RequestInit = {}) => fetch(api.origin + path, init);

test('answers CORS for our origins only', async () => {
  const cases: [string, string | null][] = [
    ['tovren://localhost', 'tovren://localhost'],
    ['https://tovren.localhost', 'https://tovren.localhost'],
    ['http://tovren.localhost', 'http://tovren.localhost'],
    ['http://127.0.0.1:5173', 'http://127.0.0.1:5173'],
    ['http://localhost:4000', 'http://localhost:4000'],
    ['https://evil.test', null],
    ['http://127.0.0.1.evil.test', null],
  ];
  for (const [origin, allowed] of cases) {
    const preflight = await call('/api/apps', { method: 'OPTIONS', headers: { Origin: origin } });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get('access-control-allow-origin'), allowed, origin);
  }
});

test('signs in, logs requests and replies with the routes\' shapes', async () => {
  api.clearLog();
  const login = await call('/api/auth/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: 'player@tovren.test', password: 'player-password' }),
  });
  const { token, user } = (await login.json()) as { token: string; user: { id: string; password?: string } };
  assert.equal(user.id, 'user_player');
  assert.equal(user.password, undefined);
  const me = await call('/api/auth/me', { headers: { Authorization: `Bearer ${token}` } });
  assert.equal(me.status, 200);
  assert.equal((await call('/api/auth/me')).status, 401);
  assert.deepEqual(
    api.log.map((entry) => [entry.method, entry.pathname, entry.status, entry.authorization]),
    [
      ['POST', '/api/auth/login', 200, null],
      ['GET', '/api/auth/me', 200, `Bearer ${token}`],
      ['GET', '/api/auth/me', 401, null],
    ],
  );
  assert.deepEqual(api.log[0].body, { email: 'player@tovren.test', password: 'player-password' });
});

test('scripted replies win for as many requests as asked, then the route answers again', async () => {
  api.script('GET', '/api/apps', { status: 503, body: 'maintenance' }, { times: 2 });
  api.script('GET', '/api/users/:id/profile', (request) => ({ body: { profile: { id: request.params.id, scripted: true } } }));
  const statuses = [];
  for (let i = 0; i < 3; i++) statuses.push((await call('/api/apps')).status);
  assert.deepEqual(statuses, [503, 503, 200]);
  assert.deepEqual(await (await call('/api/users/u%201/profile')).json(), { profile: { id: 'u 1', scripted: true } });
  api.clearScripts();
  assert.equal((await call('/api/users/nobody/profile')).status, 404);
});

for (const [form, answerFirst, seesLateChange] of [
  ['the route answers it when let go', false, true],
  ['answered on arrival, it is sent when let go', true, false],
] as const) {
  test(`a held request waits until it is let go (${form}); the next one is not held`, async () => {
    const held = api.holdNext('GET', '/api/apps', { answerFirst });
    let answered = false;
    const pending = call('/api/apps').then((reply) => {
      answered = true;
      return reply;
    });
    const request = await held.arrived;
    assert.equal(request.pathname, '/api/apps');
    await held.waiting;
    const late = `late-${form.length}`;
    api.state.apps.push({ id: late, name: 'Late Game', defaultAccess: 'public', ownerId: 'user_player' });
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(answered, false);
    held.release();
    const reply = await pending;
    assert.equal(reply.status, 200);
    assert.equal(JSON.stringify(await reply.json()).includes(late), seesLateChange);
    assert.equal((await call('/api/apps')).status, 200);
    api.state.apps = api.state.apps.filter((app) => app.id !== late);
  });
}

test('a chunked build upload becomes a static file with its bytes', async () => {
  const token = api.tokenFor('admin@tovren.test');
  const headers = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  const start = await call('/api/admin/builds/multipart/start', {
    method: 'POST',
    headers,
    body: JSON.stringify({ appId: 'standin-quest', channel: 'release', fileName: 'game.zip', totalBytes: 5 }),
  });
  const { uploadId, key } = (await start.json()) as { uploadId: string; key: string };
  const parts = [];
  for (const [n, bytes] of [[1, 'abc'], [2, 'de']] as const) {
    const reply = await call(`/api/admin/builds/multipart/part?uploadId=${encodeURIComponent(uploadId)}&key=${encodeURIComponent(key)}&partNumber=${n}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/octet-stream' },
      body: bytes,
    });
    parts.push({ partNumber: n, etag: ((await reply.json()) as { etag: string }).etag });
  }
  const complete = await call('/api/admin/builds/multipart/complete', { method: 'POST', headers, body: JSON.stringify({ uploadId, key, parts }) });
  const { downloadUrl, sizeBytes } = (await complete.json()) as { downloadUrl: string; sizeBytes: number };
  assert.equal(sizeBytes, 5);
  assert.equal(await (await fetch(downloadUrl)).text(), 'abcde');
});

test('serves files added by a test', async () => {
  const url = api.addFile('/files/update.bin', Buffer.from([0x7f, 0x45, 0x4c, 0x46]));
  const reply = await fetch(url);
  assert.equal(reply.headers.get('content-length'), '4');
  assert.deepEqual([...new Uint8Array(await reply.arrayBuffer())], [0x7f, 0x45, 0x4c, 0x46]);
  assert.equal((await call('/files/missing.bin')).status, 404);
});

test('administration routes need an administrator or the title\'s owner', async () => {
  api.state.apps.push({ id: 'pat-game', name: 'Pat Game', defaultAccess: 'invite_only', ownerId: 'user_player' });
  const player = api.tokenFor('player@tovren.test');
  const admin = api.tokenFor('admin@tovren.test');
  const send = (token: string | null, method: string, path: string, json?: unknown) =>
    call(path, {
      method,
      headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), 'Content-Type': 'application/json' },
      ...(json === undefined ? {} : { body: JSON.stringify(json) }),
    }).then((reply) => reply.status);
  const cases: [string, string | null, string, string, unknown, number][] = [
    ['no token', null, 'GET', '/api/admin/builds/storage', undefined, 401],
    ['the team list', player, 'GET', '/api/admin/users', undefined, 403],
    ['all feedback', player, 'GET', '/api/admin/feedback', undefined, 403],
    ['the submission queue', player, 'GET', '/api/admin/submissions', undefined, 403],
    ['launcher releases', player, 'GET', '/api/admin/launcher/releases', undefined, 403],
    ['saving another\'s title', player, 'POST', '/api/admin/apps', { id: 'standin-quest', name: 'Mine now' }, 403],
    ['saving their own title', player, 'POST', '/api/admin/apps', { id: 'pat-game', name: 'Pat Game 2', ownerId: 'user_admin' }, 200],
    ['creating a title', player, 'POST', '/api/admin/apps', { id: 'pat-new', name: 'Pat New', ownerId: 'user_admin' }, 200],
    ['uploading to another\'s title', player, 'POST', '/api/admin/builds/multipart/start', { appId: 'standin-quest', channel: 'release', fileName: 'a.zip', totalBytes: 1 }, 403],
    ['uploading to their own title', player, 'POST', '/api/admin/builds/multipart/start', { appId: 'pat-game', channel: 'release', fileName: 'a.zip', totalBytes: 1 }, 200],
    ['deleting another\'s build', player, 'DELETE', '/api/admin/builds/standin-quest/release', undefined, 403],
    ['deleting another\'s title', player, 'DELETE', '/api/admin/apps/standin-quest', undefined, 403],
    ['the storage summary of an owner', player, 'GET', '/api/admin/builds/storage', undefined, 200],
    ['the team list of an administrator', admin, 'GET', '/api/admin/users', undefined, 200],
    ['an administrator saving any title', admin, 'POST', '/api/admin/apps', { id: 'standin-quest', name: 'Stand-in Quest', defaultAccess: 'public' }, 200],
  ];
  for (const [name, token, method, path, json, status] of cases) assert.equal(await send(token, method, path, json), status, name);
  // An owner keeps a title, and one they create is theirs whatever the body says.
  assert.deepEqual(
    api.state.apps.filter((app) => String(app.id).startsWith('pat-')).map((app) => [app.id, app.ownerId]),
    [['pat-game', 'user_player'], ['pat-new', 'user_player']],
  );
  const listed = (await (await call('/api/apps', { headers: { Authorization: `Bearer ${player}` } })).json()) as { apps: Record<string, unknown>[] };
  assert.deepEqual(
    listed.apps.map((app) => [app.id, app.isOwner, app.canAdmin]),
    [['standin-quest', false, false], ['pat-game', true, true], ['pat-new', true, true]],
  );
});

test('an administrator cannot delete their own account', async () => {
  const admin = api.tokenFor('admin@tovren.test');
  const reply = await call('/api/admin/users/user_admin', { method: 'DELETE', headers: { Authorization: `Bearer ${admin}` } });
  assert.equal(reply.status, 400);
  assert.equal(((await reply.json()) as { error: string }).error, 'You cannot delete your own account');
  assert.ok(api.state.users.some((user) => user.id === 'user_admin'));
});

test('the submission queue keeps reviewed titles with their owner, and a denial makes the title private', async () => {
  api.state.apps.push({ id: 'queue-game', name: 'Queue Game', defaultAccess: 'invite_only', ownerId: 'user_player', submissionStatus: 'none' });
  const player = api.tokenFor('player@tovren.test');
  const admin = api.tokenFor('admin@tovren.test');
  const post = (token: string, path: string, json: unknown) =>
    call(path, { method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: JSON.stringify(json) });
  assert.equal((await post(player, '/api/apps/queue-game/submit-public', { notes: 'ready' })).status, 200);
  assert.equal((await post(player, '/api/apps/queue-game/review-submission', { action: 'approve' })).status, 403);
  assert.equal((await post(admin, '/api/apps/queue-game/review-submission', { action: 'deny', notes: 'Needs a trailer' })).status, 200);
  const queue = (await (await call('/api/admin/submissions', { headers: { Authorization: `Bearer ${admin}` } })).json()) as { submissions: Record<string, unknown>[] };
  const entry = queue.submissions.find((app) => app.id === 'queue-game');
  assert.deepEqual(
    [entry?.submissionStatus, entry?.defaultAccess, entry?.submissionNotes, entry?.ownerDisplayName, entry?.ownerEmail],
    ['rejected', 'invite_only', 'Needs a trailer', 'Pat Player', 'player@tovren.test'],
  );
});

test('a title\'s collaborators list its owner first, and only whoever manages the title changes them', async () => {
  api.state.apps.push({ id: 'crew-game', name: 'Crew Game', defaultAccess: 'invite_only', ownerId: 'user_player' });
  api.state.addUser({ id: 'user_guest', email: 'guest@tovren.test', password: 'guest-password', displayName: 'Gus Guest' });
  const player = api.tokenFor('player@tovren.test');
  const guest = api.tokenFor('guest@tovren.test');
  const send = (token: string, method: string, path: string, json?: unknown) =>
    call(path, { method, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, ...(json === undefined ? {} : { body: JSON.stringify(json) }) });
  assert.equal((await send(guest, 'POST', '/api/apps/crew-game/access', { emailOrId: 'guest@tovren.test', accessLevel: 'admin' })).status, 403);
  assert.equal((await send(player, 'POST', '/api/apps/crew-game/access', { emailOrId: 'guest@tovren.test', accessLevel: 'developer' })).status, 200);
  assert.equal((await send(guest, 'DELETE', '/api/apps/crew-game/access/user_player')).status, 403);
  assert.equal((await send(player, 'DELETE', '/api/apps/crew-game/access/user_player')).status, 400);
  const listed = (await (await send(guest, 'GET', '/api/apps/crew-game/access')).json()) as { collaborators: Record<string, unknown>[] };
  assert.deepEqual(
    listed.collaborators.map((entry) => [entry.userId, entry.accessLevel, entry.isOwner]),
    [['user_player', 'admin', true], ['user_guest', 'developer', false]],
  );
});

test('Greenlight lists the active pitches with the caller\'s own vote and takes one vote per user', async () => {
  const seeded = [
    { id: 'gl_active', appId: 'standin-quest', title: 'Open', status: 'active', versionNumber: 1, voteCount: 3 },
    { id: 'gl_draft', appId: 'standin-quest', title: 'Draft', status: 'draft', versionNumber: 2, voteCount: 0 },
  ];
  api.state.pitches.push(...seeded);
  const player = api.state.findUser('player@tovren.test')!;
  const balance = player.tovrenBucks;
  const auth = (email: string) => ({ Authorization: `Bearer ${api.tokenFor(email)}`, 'Content-Type': 'application/json' });
  const vote = (payload: unknown, headers: Record<string, string> = auth('player@tovren.test'), id = 'gl_active') =>
    call(`/api/greenlight/pitches/${id}/vote`, { method: 'POST', headers, body: JSON.stringify(payload) });
  const listed = async (headers: Record<string, string> = {}) => ((await (await call('/api/greenlight/pitches', { headers })).json()) as { pitches: Record<string, unknown>[] }).pitches;

  assert.deepEqual((await listed()).map((pitch) => [pitch.id, pitch.hasVoted]), [['gl_active', false]]);
  const refused: [string, unknown, Record<string, string> | undefined, string, number][] = [
    ['signed out', { choice: 'would_play' }, { 'Content-Type': 'application/json' }, 'gl_active', 401],
    ['an unknown choice', { choice: 'love_it' }, undefined, 'gl_active', 400],
    ['feedback that is not text', { choice: 'might_play', feedbackText: 7 }, undefined, 'gl_active', 400],
    ['a draft', { choice: 'would_play' }, undefined, 'gl_draft', 409],
    ['an unknown pitch', { choice: 'would_play' }, undefined, 'gl_none', 404],
  ];
  for (const [name, payload, headers, id, status] of refused) assert.equal((await vote(payload, headers, id)).status, status, name);

  const first = await vote({ choice: 'might_play', feedbackText: 'Tight controls' });
  assert.deepEqual(await first.json(), { success: true, voteCount: 4, bucksAwarded: 10, newBalance: balance + 10 });
  const again = await vote({ choice: 'would_play' });
  assert.equal(again.status, 409);
  assert.deepEqual(await again.json(), { error: 'You already voted on this pitch' });

  const own = (await listed(auth('player@tovren.test')))[0];
  assert.deepEqual([own.hasVoted, own.userVoteChoice, own.userVoteFeedback, own.voteCount], [true, 'might_play', 'Tight controls', 4]);
  assert.equal((await listed(auth('admin@tovren.test')))[0].hasVoted, false);
  api.state.pitches = api.state.pitches.filter((pitch) => !seeded.includes(pitch as (typeof seeded)[number]));
});

describe('chat and polls: what a real service would refuse', () => {
  const APP = 'standin-quest';
  let tokens: Record<'admin' | 'dev' | 'player' | 'other', string>;

  before(() => {
    api.state.addUser({ id: 'user_dev', email: 'dev@tovren.test', password: 'dev-password', displayName: 'Dana Dev', globalRole: 'user', projectAccess: { [APP]: 'developer' } });
    api.state.addUser({ id: 'user_other', email: 'other@tovren.test', password: 'other-password', displayName: 'Oli Other', globalRole: 'user', projectAccess: { [APP]: 'playtester' } });
    tokens = {
      admin: api.tokenFor('admin@tovren.test'),
      dev: api.tokenFor('dev@tovren.test'),
      player: api.tokenFor('player@tovren.test'),
      other: api.tokenFor('other@tovren.test'),
    };
  });

  const as = (who: keyof typeof tokens, method: string, path: string, json?: unknown) =>
    call(path, { method, headers: { Authorization: `Bearer ${tokens[who]}`, 'Content-Type': 'application/json' }, body: json === undefined ? undefined : JSON.stringify(json) });

  test('only managers create channels, and only of the two types', async () => {
    const cases: [keyof typeof tokens, Record<string, unknown>, number][] = [
      ['player', { appId: APP, name: 'memes', channelType: 'text' }, 403],
      ['other', { appId: APP, name: 'memes', channelType: 'voice' }, 403],
      ['dev', { appId: APP, name: ' patch-notes ', channelType: 'text' }, 201],
      ['admin', { appId: APP, name: 'Squad 1', channelType: 'voice', topic: 'Raids' }, 201],
      ['admin', { appId: APP, name: 'odd', channelType: 'stage' }, 400],
      ['admin', { appId: APP, name: '  ', channelType: 'text' }, 400],
    ];
    for (const [who, json, status] of cases) assert.equal((await as(who, 'POST', '/api/chat/channels', json)).status, status, `${who} ${JSON.stringify(json)}`);
    const names = (api.state.channels.filter((c) => c.appId === APP && String(c.id).startsWith('chan_')) as { name: string }[]).map((c) => c.name);
    assert.ok(names.includes('patch-notes') && names.includes('Squad 1') && !names.includes('memes'), names.join());
  });

  test('a message carries the author\'s standing in the title; only the author or a manager deletes it', async () => {
    const post = async (who: keyof typeof tokens) => {
      const reply = await as(who, 'POST', '/api/chat/messages', { channelId: `chan_${APP}_general`, appId: APP, content: `from ${who}` });
      return ((await reply.json()) as { message: { id: string; userRole: string } }).message;
    };
    const roles = [];
    for (const who of ['admin', 'dev', 'player'] as const) roles.push((await post(who)).userRole);
    assert.deepEqual(roles, ['admin', 'developer', 'playtester']);

    const cases: [keyof typeof tokens, keyof typeof tokens, number][] = [
      ['player', 'other', 403],
      ['player', 'player', 200],
      ['player', 'dev', 200],
      ['dev', 'admin', 200],
      ['admin', 'player', 403],
    ];
    for (const [author, deleter, status] of cases) {
      const message = await post(author);
      assert.equal((await as(deleter, 'DELETE', `/api/chat/messages/${message.id}`)).status, status, `${author}'s message deleted by ${deleter}`);
      assert.equal(api.state.messages.some((m) => m.id === message.id), status !== 200);
    }
    assert.equal((await as('admin', 'DELETE', '/api/chat/messages/msg_none')).status, 404);
  });

  test('the member list names each user\'s standing in that title', async () => {
    const reply = (await (await call(`/api/chat/members?appId=${APP}`)).json()) as { members: { id: string; role: string }[] };
    const role = (id: string) => reply.members.find((member) => member.id === id)?.role;
    assert.deepEqual([role('user_admin'), role('user_dev'), role('user_other'), role('user_player')], ['admin', 'developer', 'playtester', 'playtester']);
  });

  test('only managers create, close, reopen and delete polls; a vote toggles like the page\'s', async () => {
    const draft = { appId: APP, question: 'Best map?', options: ['Docks', 'Cliffs', 'Caves'], allowMultiple: false };
    assert.equal((await as('player', 'POST', '/api/polls', draft)).status, 403);
    const created = await as('dev', 'POST', '/api/polls', draft);
    assert.equal(created.status, 201);
    const { poll } = (await created.json()) as { poll: { id: string; creatorName: string; createdAt: string; description?: string } };
    assert.equal(poll.creatorName, 'Dana Dev');
    assert.ok(!Number.isNaN(Date.parse(poll.createdAt)));
    assert.equal(poll.description, undefined);

    const vote = async (optionId: string) => (await (await as('player', 'POST', `/api/polls/${poll.id}/vote`, { optionId })).json()) as { votes: Record<string, number>; totalVotes: number; userVotedOptionIds: string[] };
    assert.deepEqual(await vote('opt_1'), { votes: { opt_1: 1, opt_2: 0, opt_3: 0 }, totalVotes: 1, userVotedOptionIds: ['opt_1'] });
    assert.deepEqual(await vote('opt_2'), { votes: { opt_1: 0, opt_2: 1, opt_3: 0 }, totalVotes: 1, userVotedOptionIds: ['opt_2'] });
    assert.deepEqual(await vote('opt_2'), { votes: { opt_1: 0, opt_2: 0, opt_3: 0 }, totalVotes: 0, userVotedOptionIds: [] });

    const cases: [keyof typeof tokens, string, string, unknown, number][] = [
      ['player', 'PATCH', `/api/polls/${poll.id}/status`, { isClosed: true }, 403],
      ['other', 'DELETE', `/api/polls/${poll.id}`, undefined, 403],
      ['dev', 'PATCH', `/api/polls/${poll.id}/status`, { isClosed: true }, 200],
      ['player', 'POST', `/api/polls/${poll.id}/vote`, { optionId: 'opt_1' }, 400],
      ['admin', 'PATCH', `/api/polls/${poll.id}/status`, { isClosed: false }, 200],
      ['admin', 'DELETE', `/api/polls/${poll.id}`, undefined, 200],
      ['admin', 'DELETE', `/api/polls/${poll.id}`, undefined, 404],
    ];
    for (const [who, method, path, json, status] of cases) assert.equal((await as(who, method, path, json)).status, status, `${who} ${method} ${path}`);
  });
});
