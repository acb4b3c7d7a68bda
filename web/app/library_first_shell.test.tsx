// The whole shell with a long catalogue: the library's first screen, drawn before the rest of the
// titles are read, is what stays once the whole list has landed.
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser } from '../frame/api/types';
import type { LauncherSettings } from '../frame/native/types';
import { secretStore } from '../frame/secrets/secret_store';
import { viewportWrapper } from '../frame/testing/viewport';

vi.mock('../frame/native/wrappers', async (original) => {
  const real = await original<typeof import('../frame/native/wrappers')>();
  const settings = { p4Port: '', p4User: 'Pat', defaultInstallDir: '/games', godotExecutablePath: '', unrealEnginePaths: {}, theme: 'dark', uiScale: 100 } as unknown as LauncherSettings;
  return {
    ...real,
    nativeSettings: { ...real.nativeSettings, getSettings: async () => structuredClone(settings), saveSettings: async () => null, getAppStates: async () => ({}) },
    nativePackages: { ...real.nativePackages, getInstalled: async () => null },
    nativeLocalServer: { ...real.nativeLocalServer, setAuth: async () => null, setProfile: async () => null },
  };
});

const { AppShell } = await import('./AppShell');

const PAT = { id: 'u-pat', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const TITLES = 1_200;
const catalogue = (owned: boolean) =>
  Array.from({ length: TITLES }, (_, index) => ({
    id: `t${index}`,
    name: `Title ${index}`,
    tags: ['Action'],
    isFollowed: index % 7 === 0,
    // The last title is the account's own: only it makes the account a developer.
    ...(owned && index === TITLES - 1 ? { ownerId: PAT.id } : {}),
  }));

const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200, headers: { 'Content-Type': 'application/json' } });

// What the sidebar shows of the library.
const sidebar = () => ({
  all: [...document.querySelectorAll('[data-testid=sidebar] button')].find((button) => /^All \(/.test(button.textContent ?? ''))?.textContent,
  followed: document.querySelector('[data-testid=sidebar] button[aria-label=Followed]')?.textContent,
  rows: [...document.querySelectorAll('[data-testid=library] button[data-app-id]')].slice(0, 12).map((button) => button.getAttribute('data-app-id')),
  selected: document.querySelector('[data-testid=library] button[aria-current=true]')?.getAttribute('data-app-id') ?? null,
  personaSwitch: [...document.querySelectorAll('[data-testid=sidebar] button')].some((button) => button.textContent === 'Dev Studio'),
});

beforeEach(async () => {
  for (const method of ['log', 'debug', 'info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
  localStorage.setItem('tovren_launcher_user', JSON.stringify(PAT));
  await secretStore.set('web_api_token', 'tok-pat');
});

afterEach(async () => {
  cleanup();
  await secretStore.set('web_api_token', null);
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the library of a long catalogue', { timeout: 60_000 }, () => {
  it.each([
    ['owns its last title', true],
    ['owns none', false],
  ])('shows at first what it shows once every title is read, for an account that %s', async (_name, owned) => {
    const apps = catalogue(owned);
    vi.stubGlobal('fetch', async (url: string) => {
      const path = new URL(url).pathname.replace(/^\/api/, '');
      if (path === '/auth/me') return json({ user: PAT });
      if (path === '/apps') return json({ apps });
      return json({});
    });
    // The sidebar as first drawn with titles in it, and whether the shell still waited for the
    // rest of them then.
    let first: (ReturnType<typeof sidebar> & { waiting: boolean }) | null = null;
    const watch = new MutationObserver(() => {
      if (first || !document.querySelector('[data-testid=library] button[data-app-id^=t]')) return;
      first = { ...sidebar(), waiting: document.querySelector('[data-testid=title-page]') === null };
    });
    watch.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    render(<AppShell />, { wrapper: viewportWrapper({ width: 1280, height: 800 }) });
    await screen.findByTestId('title-page', {}, { timeout: 30_000 });
    await vi.waitFor(() => expect(document.querySelector('[data-testid=library] li[aria-setsize]')).not.toBeNull(), { timeout: 30_000 });
    watch.disconnect();

    expect(first).toEqual({ ...sidebar(), waiting: true });
    expect(first).toMatchObject({ all: `All (${TITLES})`, followed: ` ${Math.ceil(TITLES / 7)}`, selected: 't0', personaSwitch: owned });
  });
});
