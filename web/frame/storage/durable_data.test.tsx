// The page's durable data through the web API client, across a restart of the page: a store
// that keeps its writes has them at the next start; a full one has the window say so.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { CurrentUser } from '../api/types';
import { BUILTIN_CATALOG } from '../catalog/builtin_catalog';
import { harness, MemoryStorage, type Harness } from '../testing/api_fakes';
import { createMemoryBackend, type MemoryBackend } from '../testing/memory_store';
import { isDurableKey, isLargeKey } from './durable_keys';
import { createDurableStore, type DurableStore } from './durable_store';
import { routedStorage } from './page_storage';
import { StorageNotice } from './StorageNotice';

afterEach(cleanup);

const PAT: CurrentUser = { id: 'u-pat', email: 'pat@tovren.test', displayName: 'Pat', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 20 };
const offline = { throws: new TypeError('Failed to fetch') };
const TITLES = Array.from({ length: 20_000 }, (_, index) => ({ ...BUILTIN_CATALOG[index % BUILTIN_CATALOG.length], id: `title-${index}`, name: `Title ${index}` }));

// The page started over `backend`: its store read (the large part as the page reads it, later),
// the client over it, and the window's notice.
async function startPage(backend: MemoryBackend): Promise<{ h: Harness; store: DurableStore }> {
  const store = createDurableStore(backend, { isLarge: isLargeKey, legacy: new MemoryStorage(), owns: isDurableKey, logger: { warn: () => undefined } });
  await store.load();
  const h = harness({ store: { storage: routedStorage(new MemoryStorage(), store), whenLoaded: store.whenLargeLoaded, later: (write) => write() } });
  render(<StorageNotice store={store} />);
  return { h, store };
}

interface Case {
  name: string;
  // What the player does; resolves once the page has written it.
  act(h: Harness): Promise<unknown>;
  // What the next start finds.
  found(h: Harness): Promise<unknown>;
  expected: unknown;
  notice: string;
}

const signedIn = async (h: Harness) => {
  await h.signIn();
  h.client.setCurrentUser(PAT);
};

const CASES: Case[] = [
  {
    name: 'a chat message kept for Retry',
    async act(h) {
      await signedIn(h);
      h.reply(() => offline);
      await h.client.sendChatMessage('general', 'vantrel', 'see you at eight').catch(() => undefined);
    },
    found: async (h) => h.client.unsentChatMessages('general').map((message) => message.content),
    expected: ['see you at eight'],
    notice: 'Chat messages kept for Retry could not be kept on this computer and will be lost when the launcher closes: QuotaExceededError: disk full.',
  },
  {
    name: 'a sign-in',
    async act(h) {
      h.reply(() => ({ body: { token: 'tok-pat', user: PAT } }));
      await h.client.login(PAT.email, 'pw');
    },
    found: async (h) => h.client.getCurrentUser()?.id,
    expected: PAT.id,
    notice: 'Your sign-in could not be kept on this computer and will be lost when the launcher closes: QuotaExceededError: disk full.',
  },
  {
    name: 'the copy of a 20,000-title catalogue',
    async act(h) {
      await signedIn(h);
      h.reply(() => ({ body: { apps: TITLES } }));
      expect(await h.client.fetchApps()).toHaveLength(20_000);
    },
    // Offline at the next start, the catalogue comes from its copy.
    async found(h) {
      h.reply(() => offline);
      const apps = await h.client.fetchApps();
      return [apps.length, apps[19_999]?.name];
    },
    expected: [20_000, 'Title 19999'],
    notice: 'The offline copy of the catalogue could not be kept on this computer and will be lost when the launcher closes: QuotaExceededError: disk full.',
  },
];

describe.each(CASES)('$name', ({ act, found, expected, notice }) => {
  it('survives a restart', async () => {
    const backend = createMemoryBackend(isLargeKey);
    const first = await startPage(backend);
    await act(first.h);
    await Promise.all(first.store.keys().map((key) => first.store.whenKept(key)));
    cleanup();

    const next = await startPage(backend);
    expect(next.h.client.getCurrentUser()?.id).toBe(PAT.id);
    expect(await found(next.h)).toEqual(expected);
    expect(screen.queryByTestId('storage-notice')).toBeNull();
  });

  it('is said in the window when the store refuses it', async () => {
    const backend = createMemoryBackend(isLargeKey);
    backend.refuse = 'disk full';
    const first = await startPage(backend);
    await act(first.h);
    expect((await screen.findByTestId('storage-notice')).textContent).toContain(notice);
    expect(backend.entries.size).toBe(0);
  });
});

describe('the notice', () => {
  it('names each kind of data once with its latest cause, and goes when that data is kept again', async () => {
    const backend = createMemoryBackend(isLargeKey);
    const { store } = await startPage(backend);
    backend.refuse = 'disk full';
    store.setItem('tovren_launcher_chat_a@u-pat', '[]');
    store.setItem('tovren_launcher_chat_b@u-pat', '[]');
    store.setItem('tovren_launcher_local_follows@u-pat', '[]');
    const notice = await screen.findByTestId('storage-notice');
    await screen.findByText(/^Your followed games could not be kept/);
    expect([...notice.querySelectorAll('p')].map((line) => line.textContent?.split(' could not')[0])).toEqual(['Chat messages kept for Retry', 'Your followed games']);

    backend.refuse = null;
    store.setItem('tovren_launcher_local_follows@u-pat', '["vantrel"]');
    await waitFor(() => expect(screen.queryByText(/^Your followed games/)).toBeNull());
    screen.getByText(/^Chat messages kept for Retry could not be kept/);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByTestId('storage-notice')).toBeNull();
  });
});
