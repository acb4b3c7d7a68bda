// Sign-out and account switch through the whole shell, against a small web API in the test
// that answers each account with its own friends, conversations and titles and records which
// token every request carried.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser } from '../frame/api/types';
import type { LauncherSettings } from '../frame/native/types';
import { secretStore } from '../frame/secrets/secret_store';
import { stubPeerConnections } from '../frame/voice/testing/voice_rtc_fakes';
import { FakeStream, FakeTrack, removeMediaDevices, stubMediaDevices } from '../frame/voice/testing/voice_test_fakes';
import { viewportWrapper } from '../frame/testing/viewport';

// The launcher's settings store, kept between reads like the native one.
const native = vi.hoisted(() => ({ settings: null as unknown }));
vi.mock('../frame/native/wrappers', async (original) => {
  const real = await original<typeof import('../frame/native/wrappers')>();
  return {
    ...real,
    nativeSettings: {
      ...real.nativeSettings,
      getSettings: async () => structuredClone(native.settings),
      saveSettings: async (settings: unknown) => {
        native.settings = structuredClone(settings);
        return null;
      },
    },
  };
});

const { AppShell } = await import('./AppShell');
const { voiceEngine } = await import('../frame/voice/voice_engine');
const { DEFAULT_API_BASE_URL } = await import('../frame/api/base_url');
const { DM_MESSAGE_POLL_MS } = await import('../community/dms/dm_rules');

const PAT = { id: 'u-pat', email: 'pat@x.test', displayName: 'Pat Player', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 11 } as CurrentUser;
const SAM = { id: 'u-sam', email: 'sam@x.test', displayName: 'Sam Sun', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 22 } as CurrentUser;
const TOKENS: Record<string, CurrentUser> = { 'tok-pat': PAT, 'tok-sam': SAM };

const title = (id: string, name: string) => ({ id, name, tagline: '', description: '', tags: [], iconUrl: '', bannerUrl: '', screenshots: [], defaultAccess: 'public', userAccessLevel: 'developer', developmentConfig: { enabled: true, engine: 'godot', sourceControl: 'perforce' } });
const friend = (id: string, displayName: string) => ({ friendshipId: `f-${id}`, user: { id, displayName, isOnline: true } });
// What each account (and nobody) is told; every name is its own, so that the DOM shows whose it is.
const WORLD: Record<string, { apps: unknown[]; friends: unknown; conversations: unknown[] }> = {
  'u-pat': {
    apps: [title('vantrel', 'Vantrel'), title('pat-secret', 'Pats Secret Project')],
    friends: { friends: [friend('fern', 'Fern of Pat')], incoming: [friend('ivy', 'Ivy asks Pat')], outgoing: [] },
    conversations: [{ id: 'conv-pat', recipient: { id: 'fern', displayName: 'Fern of Pat' }, lastMessage: { id: 'm1', conversationId: 'conv-pat', senderId: 'fern', senderName: 'Fern of Pat', content: 'pats secret', createdAt: '2026-01-01T00:00:00Z' }, unreadCount: 0 }],
  },
  'u-sam': {
    apps: [title('vantrel', 'Vantrel')],
    friends: { friends: [friend('sol', 'Sol of Sam')], incoming: [], outgoing: [] },
    conversations: [{ id: 'conv-sam', recipient: { id: 'sol', displayName: 'Sol of Sam' }, unreadCount: 0 }],
  },
  nobody: { apps: [title('vantrel', 'Vantrel')], friends: { friends: [], incoming: [], outgoing: [] }, conversations: [] },
};

// Replies a test holds back: the route's next answer waits for the test's release.
let held: { path: string; release: () => void } | null = null;
function holdNext(path: string) {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  held = { path, release };
  return gate;
}
let gate: Promise<void> | null = null;

interface Sent {
  method: string;
  path: string;
  token: string | null;
}
let sent: Sent[] = [];

function reply(body: unknown, status = 200) {
  return Promise.resolve(new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } }));
}

function webApi(input: string, init: RequestInit = {}): Promise<Response> {
  const path = input.startsWith(DEFAULT_API_BASE_URL) ? input.slice(DEFAULT_API_BASE_URL.length) : input;
  const authorization = (init.headers as Record<string, string> | undefined)?.Authorization ?? null;
  const token = authorization?.replace(/^Bearer /, '') ?? null;
  const method = init.method ?? 'GET';
  sent.push({ method, path, token });
  if (held && gate && path.startsWith(held.path)) {
    const waiting = gate;
    held = null;
    gate = null;
    return waiting.then(() => answer(path, token, init));
  }
  return answer(path, token, init);
}

function answer(path: string, token: string | null, init: RequestInit): Promise<Response> {
  const account = token ? TOKENS[token] : undefined;
  const world = WORLD[account?.id ?? 'nobody'];
  const route = path.split('?')[0];
  if (route === '/dm/messages') {
    const conversation = new URL(`https://x${path}`).searchParams.get('conversationId');
    const own = (world.conversations as { id: string }[]).some((entry) => entry.id === conversation);
    return reply({ messages: own ? [{ id: `msg-${conversation}`, conversationId: conversation, senderId: 'other', senderName: 'Other', content: `the words of ${conversation}`, createdAt: '2026-01-01T00:00:00Z' }] : [] });
  }
  if (route === '/auth/login') {
    const { email } = JSON.parse(String(init.body)) as { email: string };
    const [next, user] = Object.entries(TOKENS).find(([, candidate]) => candidate.email === email) ?? [];
    return next ? reply({ token: next, user }) : reply({ error: 'Invalid credentials' }, 401);
  }
  if (route === '/auth/me') return account ? reply({ user: account }) : reply({ error: 'Unauthorized' }, 401);
  if (route === '/apps') return reply({ apps: world.apps });
  if (route === '/friends') return reply(world.friends);
  if (route === '/dm/conversations') return reply({ conversations: world.conversations });
  if (route === '/chat/channels') {
    return reply({
      channels: [
        { id: 'chan_v_general', appId: 'vantrel', name: 'general', channelType: 'text' },
        { id: 'chan_v_voice', appId: 'vantrel', name: 'General Voice', channelType: 'voice', activeParticipants: [] },
      ],
    });
  }
  if (route === '/voice/session') return reply({ mode: 'p2p', sessionId: 'session-1' });
  if (route === '/voice/join' || route === '/voice/heartbeat') return reply({ participants: account ? [{ userId: account.id, displayName: account.displayName }] : [] });
  return reply({});
}

const STORED_SETTINGS = { p4Port: 'ssl:p4.test:1666', p4User: '', defaultInstallDir: '/games', godotExecutablePath: '', unrealEnginePaths: {}, theme: 'dark', uiScale: 100 } as unknown as LauncherSettings;

let microphone: FakeTrack;
beforeEach(async () => {
  sent = [];
  native.settings = structuredClone(STORED_SETTINGS);
  vi.stubGlobal('fetch', vi.fn(webApi));
  for (const method of ['log', 'debug', 'info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
  stubPeerConnections();
  microphone = new FakeTrack();
  stubMediaDevices(async () => new FakeStream([microphone]));
  localStorage.setItem('tovren_launcher_user', JSON.stringify(PAT));
  await secretStore.set('web_api_token', 'tok-pat');
});

afterEach(async () => {
  cleanup();
  await voiceEngine.leaveChannel();
  await secretStore.set('web_api_token', null);
  localStorage.clear();
  removeMediaDevices();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// A view's first import is compiled on demand, which a loaded machine may take long for.
const LAZY = { timeout: 30000 };
const nothingOf = (texts: string[]) => texts.filter((text) => document.body.textContent?.includes(text));
const PATS_THINGS = ['Pat Player', 'Fern of Pat', 'Ivy asks Pat', 'Pats Secret Project', 'pats secret', 'the words of conv-pat'];
const requestsAfter = (index: number) => sent.slice(index);

async function openShell() {
  render(<AppShell />, { wrapper: viewportWrapper() });
  expect((await screen.findByTestId('account-name', {}, LAZY)).textContent).toBe('Pat Player');
}

async function accountMenu(item: string) {
  fireEvent.click(screen.getByRole('button', { name: 'Account options' }));
  await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: item })));
}

describe('sign-out while in voice', { timeout: 120_000 }, () => {
  it('voice leaves with the old token, the microphone stops, the open conversation is no longer polled, and nothing of the account stays on the page', async () => {
    await openShell();
    fireEvent.click(screen.getByRole('tab', { name: 'Community Chat' }));
    const voiceRow = await screen.findByTestId('voice-channel', {}, LAZY);
    await act(async () => fireEvent.click(within(voiceRow).getByRole('button')));
    await waitFor(() => expect(screen.getByTestId('voice-status').textContent).toBe('Voice Connected'));
    expect(microphone.readyState).toBe('live');
    // Still in voice, the messages with Pat's conversation open.
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    const conversation = await screen.findByTestId('conversation-entry', {}, LAZY);
    await act(async () => fireEvent.click(conversation));
    expect(await screen.findByText('the words of conv-pat', {}, LAZY)).toBeTruthy();

    const before = sent.length;
    await accountMenu('Sign Out');
    await waitFor(() => expect(screen.getByRole('dialog', { name: 'Studio Authentication' })).toBeTruthy());

    const afterSignOut = requestsAfter(before);
    expect(afterSignOut.find((request) => request.path === '/voice/leave')).toEqual({ method: 'POST', path: '/voice/leave', token: 'tok-pat' });
    expect(afterSignOut.find((request) => request.path === '/presence/offline')?.token).toBe('tok-pat');
    // Whatever went out after the leave and the offline notice went without a token.
    const lastOwn = afterSignOut.findIndex((request) => request.path === '/presence/offline');
    expect(afterSignOut.slice(lastOwn + 1).filter((request) => request.token !== null)).toEqual([]);
    expect(microphone.stop).toHaveBeenCalled();
    expect(voiceEngine.getConnectionState()).toBe('disconnected');
    // A poll of the conversation would have come by now.
    await act(() => new Promise((resolve) => setTimeout(resolve, DM_MESSAGE_POLL_MS + 500)));
    expect(requestsAfter(before).filter((request) => request.path.includes('conv-pat'))).toEqual([]);
    await waitFor(() => expect(screen.queryByTestId('voice-widget')).toBeNull());
    await waitFor(() => expect(screen.queryByTestId('loading')).toBeNull());
    expect(nothingOf(PATS_THINGS)).toEqual([]);
    expect(screen.queryByTestId('account-name')).toBeNull();
    expect(localStorage.getItem('tovren_launcher_user')).toBeNull();
    expect(secretStore.get('web_api_token')).toBeNull();
  });
});

describe('an account switch', { timeout: 120_000 }, () => {
  async function switchToSam() {
    await accountMenu('Switch Account / Sign In');
    const dialog = await screen.findByRole('dialog', { name: 'Studio Authentication' }, LAZY);
    fireEvent.change(within(dialog).getByLabelText('Email Address'), { target: { value: SAM.email } });
    fireEvent.change(within(dialog).getByLabelText('Password'), { target: { value: 'sam-password' } });
    const before = sent.length;
    await act(async () => fireEvent.submit(dialog.querySelector('form') as HTMLFormElement));
    await waitFor(() => expect(screen.getByTestId('account-name').textContent).toBe('Sam Sun'));
    await waitFor(() => expect(screen.queryByTestId('loading')).toBeNull());
    return before;
  }

  it('with the messages open: the new account\'s friends and conversations alone, the old conversation neither shown nor polled', async () => {
    await openShell();
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    expect((await screen.findAllByText('Fern of Pat', {}, LAZY)).length).toBeGreaterThan(0);
    // Pat's conversation opens; its messages answer only after the switch.
    gate = holdNext('/dm/messages?conversationId=conv-pat');
    const release = held!.release;
    await act(async () => fireEvent.click(screen.getByTestId('conversation-entry')));

    const before = await switchToSam();
    await act(async () => release());
    // Sam starts on the shell's default view, the first title's page, not on Pat's messages.
    expect((await screen.findByTestId('title-page', {}, LAZY)).getAttribute('data-app-id')).toBe('vantrel');
    expect(screen.getByRole('tab', { name: 'Overview & Playtest' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.queryByTestId('friends-panel')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Direct Messages/ }));
    expect((await screen.findAllByText('Sol of Sam', {}, LAZY)).length).toBeGreaterThan(0);
    expect(nothingOf(PATS_THINGS)).toEqual([]);
    const afterLogin = requestsAfter(before).slice(requestsAfter(before).findIndex((request) => request.path === '/auth/login') + 1);
    expect(afterLogin.filter((request) => request.token === 'tok-pat').map((request) => request.path).sort()).toEqual(['/presence/offline']);
    expect(afterLogin.filter((request) => request.path === '/dm/conversations').every((request) => request.token === 'tok-sam')).toBe(true);
    expect(afterLogin.filter((request) => request.path.includes('conv-pat') && request.token !== 'tok-pat')).toEqual([]);
  });

  it('starts the next account in its own persona, and the previous one in its own again', async () => {
    await openShell();
    const pressed = async () => (await screen.findAllByRole('button', { pressed: true }, LAZY)).map((button) => button.textContent).filter((text) => text === 'Player' || text === 'Dev Studio');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Dev Studio' })));
    expect(await pressed()).toEqual(['Dev Studio']);

    await switchToSam();
    expect(await pressed()).toEqual(['Player']);
    expect(screen.getByRole('tab', { name: 'Overview & Playtest' }).getAttribute('aria-selected')).toBe('true');

    await accountMenu('Switch Account / Sign In');
    const dialog = await screen.findByRole('dialog', { name: 'Studio Authentication' }, LAZY);
    fireEvent.change(within(dialog).getByLabelText('Email Address'), { target: { value: PAT.email } });
    fireEvent.change(within(dialog).getByLabelText('Password'), { target: { value: 'pat-password' } });
    await act(async () => fireEvent.submit(dialog.querySelector('form') as HTMLFormElement));
    await waitFor(() => expect(screen.getByTestId('account-name').textContent).toBe('Pat Player'));
    expect(await pressed()).toEqual(['Dev Studio']);
  });

  it('with the developer hub open: the hub shows the new account\'s Perforce user', async () => {
    for (const user of [PAT, SAM]) localStorage.setItem(`tovren_launcher_persona_mode@${user.id}`, 'developer');
    await openShell();
    await waitFor(() => expect(native.settings).toMatchObject({ p4User: 'Pat Player' }));
    // The hub's bar names the Perforce user it works as.
    const hubBar = async () => (await screen.findAllByText((_text, element) => element?.getAttribute('data-tour-id') === 'dev-sync-launch-bar', {}, LAZY))[0];
    expect(await within(await hubBar()).findByText('Pat Player', {}, LAZY)).toBeTruthy();

    await switchToSam();
    expect(await within(await hubBar()).findByText('Sam Sun', {}, LAZY)).toBeTruthy();
    expect(native.settings).toMatchObject({ p4User: 'Sam Sun' });
    expect(nothingOf(PATS_THINGS)).toEqual([]);
  });
});
