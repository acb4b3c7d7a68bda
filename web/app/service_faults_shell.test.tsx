// The whole shell against a web API that is down at start, and one that stops accepting the
// session while it is in use.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser } from '../frame/api/types';
import type { LauncherSettings } from '../frame/native/types';
import { secretStore } from '../frame/secrets/secret_store';
import { userKey } from '../frame/storage/user_keys';

const native = vi.hoisted(() => ({
  settings: null as unknown,
  getInstalled: vi.fn(),
  launchGame: vi.fn(),
  setAuth: vi.fn(async () => null),
  setProfile: vi.fn(async () => null),
}));
vi.mock('../frame/native/wrappers', async (original) => {
  const real = await original<typeof import('../frame/native/wrappers')>();
  return {
    ...real,
    nativeSettings: { ...real.nativeSettings, getSettings: async () => structuredClone(native.settings), saveSettings: async () => null },
    nativePackages: { ...real.nativePackages, getInstalled: native.getInstalled, launchGame: native.launchGame },
    nativeLocalServer: { ...real.nativeLocalServer, setAuth: native.setAuth, setProfile: native.setProfile },
  };
});

const { AppShell } = await import('./AppShell');
const { DEFAULT_API_BASE_URL } = await import('../frame/api/base_url');

const PAT = { id: 'u-pat', email: 'pat@x.test', displayName: 'Pat Player', globalRole: 'user', projectAccess: {}, tovrenBucks: 11 } as CurrentUser;
const release = { version: '1.0.0', buildNumber: 7, downloadUrl: 'https://dl.test/v.zip', sizeBytes: 10, releaseNotes: '' };
// The library as the last session with the service left it on this machine.
const VANTREL = {
  id: 'vantrel',
  name: 'Vantrel',
  tagline: '',
  description: '',
  tags: [],
  iconUrl: '',
  bannerUrl: '',
  screenshots: [],
  defaultAccess: 'public',
  userAccessLevel: 'playtester',
  packagedConfig: { enabled: true, executableRelativePath: 'Vantrel/Vantrel', channels: { release } },
};
const ONLINE_ONLY = { ...VANTREL, id: 'online-only', name: 'Only When Online' };
const SETTINGS = { p4Port: 'ssl:p4.test:1666', p4User: 'Pat Player', defaultInstallDir: '/games', godotExecutablePath: '', unrealEnginePaths: {}, theme: 'dark', uiScale: 100 } as unknown as LauncherSettings;

interface Sent {
  method: string;
  path: string;
  token: string | null;
}
let sent: Sent[] = [];
// How the web API answers now: a function of the request, or a failure of fetch itself; a
// promise answers when it settles.
let service: (path: string, token: string | null) => Response | Error | Promise<Response>;

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

function up(path: string, token: string | null): Response {
  const route = path.split('?')[0];
  if (route === '/auth/me') return token === 'tok-pat' ? json({ user: PAT }) : json({ error: 'Unauthorized' }, 401);
  if (route === '/apps') return json({ apps: [VANTREL, ONLINE_ONLY] });
  if (route === '/friends') return json({ friends: [], incoming: [], outgoing: [] });
  if (route === '/dm/conversations') return json({ conversations: [] });
  return json({});
}

function webApi(input: string, init: RequestInit = {}): Promise<Response> {
  const path = input.startsWith(DEFAULT_API_BASE_URL) ? input.slice(DEFAULT_API_BASE_URL.length) : input;
  const token = (init.headers as Record<string, string> | undefined)?.Authorization?.replace(/^Bearer /, '') ?? null;
  sent.push({ method: init.method ?? 'GET', path, token });
  const answer = service(path, token);
  return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
}

beforeEach(async () => {
  sent = [];
  native.settings = structuredClone(SETTINGS);
  native.getInstalled.mockImplementation(async (folder: string) => (folder.endsWith('/vantrel') ? { appId: 'vantrel', version: '1.0.0', buildNumber: 7, executablePath: '/games/vantrel/Vantrel/Vantrel' } : null));
  native.launchGame.mockResolvedValue(4242);
  vi.stubGlobal('fetch', vi.fn(webApi));
  for (const method of ['log', 'debug', 'info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
  localStorage.setItem('tovren_launcher_user', JSON.stringify(PAT));
  localStorage.setItem(userKey('tovren_launcher_local_apps', PAT.id), JSON.stringify([VANTREL]));
  await secretStore.set('web_api_token', 'tok-pat');
});

afterEach(async () => {
  cleanup();
  await secretStore.set('web_api_token', null);
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  native.setAuth.mockClear();
});

const LAZY = { timeout: 30000 };
const NOTICE = 'You are still signed in: your library and installed games keep working.';

describe('the web API down at start, with an account signed in', { timeout: 60_000 }, () => {
  it.each([
    ['no connection', () => new TypeError('Failed to fetch'), 'The web service cannot be reached.'],
    // A gateway's error page without CORS headers reaches the page as a failed fetch.
    ['an error page without CORS', () => new TypeError('Failed to fetch'), 'The web service cannot be reached.'],
    ['a failure of its own', () => json({ error: 'down' }, 503), 'The web service failed to handle the request (HTTP 503).'],
  ])('%s: still signed in, the library and PLAY work, a notice says so and retries', async (_name, down, cause) => {
    service = down;
    render(<AppShell />);
    expect((await screen.findByTestId('account-name', {}, LAZY)).textContent).toBe('Pat Player');
    const notice = await screen.findByTestId('service-notice', {}, LAZY);
    expect(notice.textContent).toContain(`${cause} ${NOTICE}`);
    expect(screen.queryByRole('dialog', { name: 'Studio Authentication' })).toBeNull();
    // The stored session is kept for when the service returns.
    expect([secretStore.get('web_api_token'), JSON.parse(localStorage.getItem('tovren_launcher_user') as string).id]).toEqual(['tok-pat', PAT.id]);

    // The library from this machine's copy, and the installed game plays.
    const page = await screen.findByTestId('title-page', {}, LAZY);
    expect(page.dataset.appId).toBe('vantrel');
    const play = await within(page).findByRole('button', { name: /PLAY GAME/ }, LAZY);
    await act(async () => fireEvent.click(play));
    await waitFor(() => expect(native.launchGame).toHaveBeenCalled());
    expect(native.launchGame.mock.calls[0][0]).toBe('/games/vantrel/Vantrel/Vantrel');

    // A view that needs the service says so.
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    expect((await screen.findByTestId('service-needed')).textContent).toBe('Direct messages need the web service, which cannot be reached right now.');

    // Back: Retry finds the account and loads the catalogue from the service.
    service = up;
    await act(async () => fireEvent.click(within(notice).getByRole('button', { name: 'Retry' })));
    await waitFor(() => expect(screen.queryByTestId('service-notice')).toBeNull());
    expect(await screen.findByText('Only When Online', {}, LAZY)).toBeTruthy();
    expect(screen.getByTestId('account-name').textContent).toBe('Pat Player');
  });

  it('the notice goes with the first request that succeeds once the service is back, without a retry', async () => {
    service = () => new TypeError('Failed to fetch');
    render(<AppShell />);
    await screen.findByTestId('service-notice', {}, LAZY);
    await screen.findByTestId('title-page', {}, LAZY);
    // Failures of other requests keep it.
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    await waitFor(() => expect(sent.some((request) => request.path === '/friends')).toBe(true));
    expect(screen.getByTestId('service-notice')).toBeTruthy();
    service = up;
    const before = sent.length;
    fireEvent.click(screen.getByRole('button', { name: /Greenlight Arena/ }));
    await waitFor(() => expect(sent.length).toBeGreaterThan(before), LAZY);
    await waitFor(() => expect(screen.queryByTestId('service-notice')).toBeNull(), LAZY);
    expect(screen.getByTestId('account-name').textContent).toBe('Pat Player');
  });

  it('a notice about an account reply the page cannot read stays while other requests succeed', async () => {
    service = (path, token) => (path === '/auth/me' ? json({ user: null }) : up(path, token));
    render(<AppShell />);
    const notice = await screen.findByTestId('service-notice', {}, LAZY);
    expect(notice.textContent).toContain("The web API's reply holds no readable account");
    await waitFor(() => expect(sent.some((request) => request.path === '/apps')).toBe(true));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 300)));
    expect(screen.getByTestId('service-notice').textContent).toContain("The web API's reply holds no readable account");
  });

  it('a retry that fails again keeps the notice, with its cause', async () => {
    service = () => new TypeError('Failed to fetch');
    render(<AppShell />);
    const notice = await screen.findByTestId('service-notice', {}, LAZY);
    service = (path) => (path === '/auth/me' ? json({}, 502) : new TypeError('Failed to fetch'));
    await act(async () => fireEvent.click(within(notice).getByRole('button', { name: 'Retry' })));
    await waitFor(() => expect(screen.getByTestId('service-notice').textContent).toContain(`The web service failed to handle the request (HTTP 502). ${NOTICE}`));
    expect(screen.getByTestId('account-name').textContent).toBe('Pat Player');
  });

  it('a refused token at start is a sign-out, with its reason', async () => {
    service = (path, token) => (path === '/auth/me' ? json({ error: 'Unauthorized' }, 401) : up(path, token));
    render(<AppShell />);
    const dialog = await screen.findByRole('dialog', { name: 'Studio Authentication' }, LAZY);
    expect(within(dialog).getByTestId('login-notice').textContent).toBe('Your session has ended. Sign in again.');
    expect(screen.queryByTestId('service-notice')).toBeNull();
    expect(secretStore.get('web_api_token')).toBeNull();
  });
});

describe('a catalogue that does not come', { timeout: 60_000 }, () => {
  it('shows this machine\'s copy after a short wait, with the notice, and the service\'s answer when it comes', async () => {
    let answer: (reply: Response) => void = () => undefined;
    const apps = new Promise<Response>((resolve) => {
      answer = resolve;
    });
    service = (path, token) => (path === '/apps' ? apps : up(path, token));
    render(<AppShell />);
    expect(screen.getByTestId('loading')).toBeTruthy();
    const page = await screen.findByTestId('title-page', {}, { timeout: 8_000 });
    expect(page.dataset.appId).toBe('vantrel');
    expect(screen.queryByTestId('loading')).toBeNull();
    expect(screen.getByTestId('service-notice').textContent).toContain(`The web service did not answer within 3 seconds. ${NOTICE}`);
    expect(screen.queryByText('Only When Online')).toBeNull();
    // The installed game plays from the copy.
    expect(await within(page).findByRole('button', { name: /PLAY GAME/ }, LAZY)).toBeTruthy();

    await act(async () => answer(json({ apps: [VANTREL, ONLINE_ONLY] })));
    expect(await screen.findByText('Only When Online', {}, LAZY)).toBeTruthy();
    await waitFor(() => expect(screen.queryByTestId('service-notice')).toBeNull());
    expect(sent.filter((request) => request.path === '/apps')).toHaveLength(1);
  });
});

describe('a catalogue reply the page cannot read', { timeout: 60_000 }, () => {
  it('keeps the library of this machine\'s copy, says the reply could not be read, and Retry loads the service\'s', async () => {
    const unreadable = { apps: [0, 1, 2].map(() => Object.fromEntries(Object.keys(VANTREL).map((key) => [key, null]))) };
    service = (path, token) => (path === '/apps' ? json(unreadable) : up(path, token));
    render(<AppShell />);
    const notice = await screen.findByTestId('service-notice', {}, LAZY);
    expect(notice.textContent).toContain("The catalogue shown is this machine's copy: The web API's reply holds no readable apps (none of its 3 entries can be read).");
    expect((await screen.findByTestId('title-page', {}, LAZY)).dataset.appId).toBe('vantrel');
    expect(screen.queryByText('No games in library.')).toBeNull();
    // The copy is kept as it was, and the other views are not told the service is out of reach.
    expect(JSON.parse(localStorage.getItem(userKey('tovren_launcher_local_apps', PAT.id)) as string).map((app: { id: string }) => app.id)).toEqual(['vantrel']);
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    await screen.findByTestId('direct-messages', {}, LAZY);
    expect(screen.queryByTestId('service-needed')).toBeNull();

    service = up;
    await act(async () => fireEvent.click(within(notice).getByRole('button', { name: 'Retry' })));
    expect(await screen.findByText('Only When Online', {}, LAZY)).toBeTruthy();
    await waitFor(() => expect(screen.queryByTestId('service-notice')).toBeNull());
  });
});

describe('the web API ending the session while it is in use', { timeout: 60_000 }, () => {
  it('signs out once, says why, clears the game server, and nothing polls with the old token afterwards', async () => {
    service = up;
    render(<AppShell />);
    expect((await screen.findByTestId('account-name', {}, LAZY)).textContent).toBe('Pat Player');
    await waitFor(() => expect(sent.some((request) => request.path === '/apps')).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    await waitFor(() => expect(sent.some((request) => request.path === '/friends')).toBe(true));

    // The session is revoked: every request with the token is refused from now on.
    service = (path, token) => (token === 'tok-pat' ? json({ error: 'Token revoked' }, 401) : up(path, token));
    const before = sent.length;
    // The next request with the token (the Greenlight view's pitches) meets the refusal.
    fireEvent.click(screen.getByRole('button', { name: /Greenlight Arena/ }));
    const dialog = await screen.findByRole('dialog', { name: 'Studio Authentication' }, LAZY);
    expect(within(dialog).getByTestId('login-notice').textContent).toBe('Your session has ended. Sign in again.');
    expect(screen.queryByTestId('account-name')).toBeNull();
    expect([secretStore.get('web_api_token'), localStorage.getItem('tovren_launcher_user')]).toEqual([null, null]);
    await waitFor(() => expect(native.setAuth).toHaveBeenLastCalledWith(null, DEFAULT_API_BASE_URL));

    // Every poller would have come round by now (presence, beacons, unread messages, lists).
    await act(() => new Promise((resolve) => setTimeout(resolve, 16_000)));
    const after = sent.slice(before);
    expect(after.filter((request) => request.path === '/presence/offline')).toHaveLength(1);
    const offline = after.findIndex((request) => request.path === '/presence/offline');
    expect(after.slice(offline + 1).filter((request) => request.token !== null)).toEqual([]);
    expect(screen.getAllByTestId('login-notice')).toHaveLength(1);
  });
});

describe('a title save the web API does not confirm', { timeout: 60_000 }, () => {
  const ADMIN = { ...PAT, globalRole: 'admin' } as CurrentUser;
  const NOT_SAVED = 'Game "Vantrel" was not saved to the web service: the web service cannot be reached. It is kept on this machine only as a draft; save again once the service can be reached.';

  it.each([
    ['a reset', () => new TypeError('Failed to fetch'), NOT_SAVED],
    ['an error page without CORS', () => new TypeError('Failed to fetch'), NOT_SAVED],
    ['an error page with CORS', () => new Response('<html>500</html>', { status: 500, statusText: 'Internal Server Error' }), 'Server responded with 500: Internal Server Error'],
  ])('%s: no success, the edit stays in the form marked unsaved, and the catalogue load after it does not replace it', async (_name, failure, message) => {
    localStorage.setItem('tovren_launcher_user', JSON.stringify(ADMIN));
    // Reads go through; the write meets the fault, and the catalogue still holds the old record.
    service = (path, token) => {
      if (path === '/auth/me') return json({ user: ADMIN });
      if (path === '/admin/apps') return failure();
      return up(path, token);
    };
    render(<AppShell />);
    fireEvent.click(await screen.findByRole('button', { name: 'Account options' }, LAZY));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Admin Studio Console' }));
    const studio = await screen.findByRole('dialog', { name: 'Admin Studio Console' }, LAZY);
    const tagline = within(studio).getByLabelText('Tagline') as HTMLInputElement;
    fireEvent.change(tagline, { target: { value: 'Edited while the service failed' } });
    const appsLoads = () => sent.filter((request) => request.path === '/apps').length;
    const loadsBefore = appsLoads();
    await act(async () => fireEvent.click(within(studio).getByRole('button', { name: 'Save Game Configuration' })));

    const said = await within(studio).findByTestId('save-message');
    expect(said.textContent).toBe(message);
    expect(document.body.textContent).not.toContain('saved successfully');
    expect(within(studio).getByTestId('unsaved-mark').textContent).toBe('Unsaved changes');
    // A kept local copy is followed by a catalogue load; it brings the old record back, and the
    // form keeps the edit all the same.
    if (message === NOT_SAVED) await waitFor(() => expect(appsLoads()).toBeGreaterThan(loadsBefore));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect((within(studio).getByLabelText('Tagline') as HTMLInputElement).value).toBe('Edited while the service failed');
    expect(within(studio).getByTestId('unsaved-mark')).toBeTruthy();

    // Saved once the service takes it, the mark goes.
    service = (path, token) => (path === '/auth/me' ? json({ user: ADMIN }) : up(path, token));
    await act(async () => fireEvent.click(within(studio).getByRole('button', { name: 'Save Game Configuration' })));
    await waitFor(() => expect(within(studio).getByTestId('save-message').textContent).toBe('Game "Vantrel" saved successfully!'));
    expect(within(studio).queryByTestId('unsaved-mark')).toBeNull();
  });
});
