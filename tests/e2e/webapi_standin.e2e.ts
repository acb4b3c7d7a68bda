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
