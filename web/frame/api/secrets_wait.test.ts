import { describe, expect, it } from 'vitest';
import { harness } from '../testing/api_fakes';
import { createMemorySecretBackend, createSecretStore, type SecretBackend } from '../secrets/secret_store';

// A keyring that answers only when the test says so.
async function slowKeyring(token: string) {
  const keyring = createMemorySecretBackend();
  await keyring.set('web_api_token', token);
  const waiting: (() => void)[] = [];
  const backend: SecretBackend = { ...keyring, get: (name) => new Promise((resolve) => waiting.push(() => void keyring.get(name).then(resolve))) };
  return { backend, answer: () => waiting.splice(0).forEach((release) => release()) };
}

describe('requests made while the secrets load', () => {
  it.each([
    ['the account check', 'GET /auth/me', (h: ReturnType<typeof harness>) => h.client.getMe()],
    ['the catalogue', 'GET /apps', (h: ReturnType<typeof harness>) => h.client.fetchApps()],
    ['a heartbeat', 'POST /presence/heartbeat', (h: ReturnType<typeof harness>) => h.client.sendHeartbeat(null)],
  ])('%s waits for them and goes out signed in', async (_name, request, call) => {
    const keyring = await slowKeyring('tok-9');
    const secrets = createSecretStore(keyring.backend);
    const h = harness({ secrets });
    void secrets.preload();
    const reply = call(h).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(h.calls).toEqual([]);
    keyring.answer();
    await reply;
    expect(h.calls.map((c) => `${c.method} ${c.path}`)).toEqual([request]);
    expect(h.calls[0].headers.Authorization).toBe('Bearer tok-9');
  });

  it('once they are in, a request goes out in the caller\'s own task', async () => {
    const keyring = await slowKeyring('tok-9');
    const secrets = createSecretStore(keyring.backend);
    const h = harness({ secrets });
    const loaded = secrets.preload();
    keyring.answer();
    await loaded;
    const reply = h.client.sendHeartbeat(null).catch(() => undefined);
    expect(h.calls.map((c) => `${c.method} ${c.path}`)).toEqual(['POST /presence/heartbeat']);
    expect(h.calls[0].headers.Authorization).toBe('Bearer tok-9');
    await reply;
  });

  it('the sign-in state is read at once', async () => {
    const keyring = await slowKeyring('tok-9');
    const secrets = createSecretStore(keyring.backend);
    const h = harness({ secrets });
    void secrets.preload();
    h.client.setCurrentUser({ id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 0 });
    expect(h.client.getCurrentUser()?.id).toBe('u1');
    expect(h.client.getAuthToken()).toBeNull();
    keyring.answer();
    await secrets.whenLoaded();
    expect(h.client.getAuthToken()).toBe('tok-9');
  });
});
