import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../testing/api_fakes';
import { createMemorySecretBackend, createSecretStore, migrateLegacyToken, type SecretBackend } from './secret_store';

function quietLogger() {
  const lines: unknown[][] = [];
  return { lines, warn: (...args: unknown[]) => void lines.push(args) };
}

function failingBackend(): SecretBackend {
  return {
    get: () => Promise.reject(new Error('keyring locked')),
    set: () => Promise.reject(new Error('keyring locked')),
    delete: () => Promise.reject(new Error('keyring locked')),
  };
}

describe('secret store', () => {
  it('tells whether the latest change of a name was kept, and why not', async () => {
    let refuse = true;
    const backend: SecretBackend = { ...createMemorySecretBackend(), set: async () => (refuse ? Promise.reject(new Error('No space left on device')) : undefined) };
    const store = createSecretStore(backend, quietLogger());
    expect(await store.whenKept('web_api_token')).toBeNull();
    void store.set('web_api_token', 'a');
    expect(await store.whenKept('web_api_token')).toBe('No space left on device');
    // The value serves the session all the same.
    expect(store.get('web_api_token')).toBe('a');
    void store.set('web_api_token', 'b');
    refuse = false;
    void store.set('web_api_token', 'c');
    expect(await store.whenKept('web_api_token')).toBeNull();
    expect(await store.whenKept('ai_claude_api_key')).toBeNull();
  });

  it('preloads every secret so reads are synchronous', async () => {
    const backend = createMemorySecretBackend();
    await backend.set('web_api_token', 't');
    await backend.set('ai_claude_api_key', 'k');
    const store = createSecretStore(backend);
    expect(store.get('web_api_token')).toBeNull();
    await store.preload();
    expect([store.get('web_api_token'), store.get('ai_claude_api_key'), store.get('ai_openai_api_key')]).toEqual(['t', 'k', null]);
  });

  it('counts as loaded once the secrets and the step after them are in, even when both fail', async () => {
    const keyring = createMemorySecretBackend();
    await keyring.set('web_api_token', 't');
    const waiting: (() => void)[] = [];
    const slow: SecretBackend = { ...keyring, get: (name) => new Promise((resolve) => waiting.push(() => void keyring.get(name).then(resolve))) };
    const store = createSecretStore(slow);
    await store.whenLoaded();
    const seen: (string | null)[] = [];
    void store.preload(async (loaded) => {
      seen.push(loaded.get('web_api_token'));
      await loaded.set('web_api_token', 'moved');
    });
    const loaded = store.whenLoaded().then(() => store.get('web_api_token'));
    expect(seen).toEqual([]);
    for (const release of waiting) release();
    expect(await loaded).toBe('moved');
    expect(seen).toEqual(['t']);

    const logger = quietLogger();
    const broken = createSecretStore(failingBackend(), logger);
    await broken.preload(() => Promise.reject(new Error('migration failed')));
    await broken.whenLoaded();
    expect(logger.lines.map((line) => line[0])).toContain('Could not finish loading the secrets:');
  });

  it('persists changes in order and removes on null or empty', async () => {
    const backend = createMemorySecretBackend();
    const store = createSecretStore(backend);
    void store.set('web_api_token', 'a');
    void store.set('web_api_token', 'b');
    expect(store.get('web_api_token')).toBe('b');
    expect(await store.set('ai_gemini_api_key', 'g')).toBe(true);
    expect(await backend.get('web_api_token')).toBe('b');
    await store.set('web_api_token', '');
    expect([store.get('web_api_token'), await backend.get('web_api_token')]).toEqual([null, null]);
  });

  it('a failing backend keeps the value for this page and logs no value', async () => {
    const logger = quietLogger();
    const store = createSecretStore(failingBackend(), logger);
    await store.preload();
    expect(await store.set('ai_openai_api_key', 'sk-top-secret')).toBe(false);
    expect(store.get('ai_openai_api_key')).toBe('sk-top-secret');
    expect(JSON.stringify(logger.lines)).not.toContain('sk-top-secret');
    expect(logger.lines.length).toBe(5);
  });
});

describe('moving a plain token out of local storage', () => {
  it.each([
    ['a plain token moves', 'plain-tok', null, true, 'plain-tok', false],
    ['an empty plain entry is just removed', '  ', null, true, null, false],
    ['a token already in the store wins', 'old', 'new', true, 'new', false],
    ['nothing to move', null, null, true, null, false],
    ['a store that cannot keep it leaves the plain entry', 'plain-tok', null, false, 'plain-tok', true],
  ])('%s', async (_name, plain, existing, backendWorks, expectedToken, plainKept) => {
    const storage = new MemoryStorage();
    if (plain !== null) storage.setItem('tovren_launcher_token', plain);
    const backend = backendWorks ? createMemorySecretBackend() : failingBackend();
    const store = createSecretStore(backend, quietLogger());
    if (existing !== null) await store.set('web_api_token', existing);
    await migrateLegacyToken(store, storage, quietLogger());
    expect(store.get('web_api_token')).toBe(expectedToken);
    expect(storage.getItem('tovren_launcher_token') !== null).toBe(plainKept);
    if (backendWorks && expectedToken !== null) expect(await backend.get('web_api_token')).toBe(expectedToken);
  });
});
