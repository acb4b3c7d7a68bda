// The stand-in web API itself: what later browser and launcher tests rely on.
import { after, before, test } from 'node:test';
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
