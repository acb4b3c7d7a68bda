import { act, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser, MatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { LauncherSettings } from '../native/types';

const bus = vi.hoisted(() => ({ handlers: new Map<string, (payload: unknown) => void>(), ready: 0 }));
vi.mock('../native/bridge', () => ({
  listenNative: async (event: string, handler: (payload: unknown) => void) => {
    bus.handlers.set(event, handler);
    return () => bus.handlers.delete(event);
  },
  markNativeReady: async () => {
    bus.ready++;
  },
}));
const native = vi.hoisted(() => ({ setProfile: vi.fn(async () => null), setAuth: vi.fn(async () => null), sendNotification: vi.fn(async () => null) }));
vi.mock('../native/wrappers', () => ({
  nativeLocalServer: { setProfile: native.setProfile, setAuth: native.setAuth, setPendingJoin: vi.fn(async () => null) },
  nativeNotifications: { sendNotification: native.sendNotification },
  nativePackages: { getInstalled: vi.fn(async () => null), launchGame: vi.fn() },
}));

const { apiClient } = await import('../api/client');
const { useShellPresence } = await import('./useShellPresence');

const PAT = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 20 } as CurrentUser;
const DANA = { ...PAT, id: 'u2', email: 'dana@x.test', displayName: 'Dana' } as CurrentUser;
const apps = [{ id: 'vantrel', name: 'Vantrel' }] as CatalogApp[];
const settings = { desktopNotificationsEnabled: true } as LauncherSettings;

function renderPresence(user: CurrentUser | null) {
  return renderHook(() => {
    const [currentUser, setCurrentUser] = useState<CurrentUser | null>(user);
    const presence = useShellPresence({ currentUser, setCurrentUser, apps, settings, isDMsActive: false, targetRecipientId: null, selectAppId: () => undefined, openTitle: () => undefined });
    return { presence, currentUser };
  });
}

const emit = (event: string, payload: unknown) => act(() => bus.handlers.get(event)!(payload));
let heartbeat: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  bus.handlers.clear();
  bus.ready = 0;
  heartbeat = vi.spyOn(apiClient, 'sendHeartbeat').mockResolvedValue(undefined);
  vi.spyOn(apiClient, 'getActiveMatchBeacons').mockResolvedValue([]);
  vi.spyOn(apiClient, 'getDMConversations').mockResolvedValue([]);
});
afterEach(() => vi.restoreAllMocks());

describe('game events', () => {
  it('a session update becomes the activity and is reported at once; the exit clears it', async () => {
    const hook = renderPresence(PAT);
    await waitFor(() => expect(bus.ready).toBe(1));
    emit('game-session-updated', { appId: 'vantrel', sessionId: 'm1', maxPlayers: 8, currentPlayers: null, isJoinable: true });
    expect(hook.result.current.presence.currentActivity?.text).toBe('Playing Vantrel (1/8)');
    expect(heartbeat).toHaveBeenLastCalledWith(expect.objectContaining({ text: 'Playing Vantrel (1/8)', sessionId: 'm1', joinable: true }));

    emit('game-process-exited', { appId: 'sodrick', pid: 3 });
    expect(hook.result.current.presence.currentActivity?.text).toBe('Playing Vantrel (1/8)');
    emit('game-process-exited', { appId: 'vantrel', pid: 3 });
    expect(hook.result.current.presence.currentActivity).toBeNull();
    expect(heartbeat).toHaveBeenLastCalledWith(null);
  });

  it('a cleared session shows no seat count at once, and the next account starts with no activity', async () => {
    const hook = renderHook(
      ({ user }) => {
        const [, setCurrentUser] = useState<CurrentUser | null>(user);
        return useShellPresence({ currentUser: user, setCurrentUser, apps, settings, isDMsActive: false, targetRecipientId: null, selectAppId: () => undefined, openTitle: () => undefined });
      },
      { initialProps: { user: PAT as CurrentUser | null } },
    );
    await waitFor(() => expect(bus.ready).toBe(1));
    emit('game-session-updated', { appId: 'vantrel', sessionId: 'm1', maxPlayers: 4, currentPlayers: 2, isJoinable: true });
    expect(heartbeat).toHaveBeenLastCalledWith(expect.objectContaining({ text: 'Playing Vantrel (2/4)' }));
    emit('game-session-cleared', {});
    expect(heartbeat).toHaveBeenLastCalledWith({ type: 'playing', text: 'Playing Vantrel', appId: 'vantrel' });

    emit('game-session-updated', { appId: 'vantrel', sessionId: 'm2', maxPlayers: 4, currentPlayers: 3 });
    heartbeat.mockClear();
    hook.rerender({ user: null });
    hook.rerender({ user: DANA });
    expect(hook.result.current.currentActivity).toBeNull();
    await waitFor(() => expect(heartbeat).toHaveBeenCalled());
    expect(heartbeat.mock.calls.map((call: unknown[]) => call[0])).toEqual(heartbeat.mock.calls.map(() => null));
  });

  it('a beacon of a game is published while signed in and withdrawn when the game cancels it', async () => {
    const create = vi.spyOn(apiClient, 'createMatchBeacon').mockResolvedValue({ id: 'web-b1' } as MatchBeacon);
    const cancel = vi.spyOn(apiClient, 'cancelMatchBeacon').mockResolvedValue(undefined);
    renderPresence(PAT);
    await waitFor(() => expect(bus.handlers.size).toBeGreaterThan(0));
    emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm1', currentPlayers: 1, maxPlayers: 8, mode: 'ranked', region: 'eu', message: 'come' });
    expect(create).toHaveBeenCalledWith({ appId: 'vantrel', sessionId: 'm1', currentPlayers: 1, maxPlayers: 8, mode: 'ranked', region: 'eu' });
    await waitFor(() => expect(create).toHaveBeenCalledTimes(1));
    await act(async () => undefined);
    emit('match-beacon-cancelled', null);
    expect(cancel.mock.calls.map((call) => call[0])).toEqual(['web-b1']);
    emit('match-beacon-cancelled', null);
    expect(cancel).toHaveBeenCalledTimes(1);
  });

  it('a beacon that replaces the previous one withdraws it; the game\'s exit withdraws the last, another title\'s does not', async () => {
    let made = 0;
    const create = vi.spyOn(apiClient, 'createMatchBeacon').mockImplementation(async () => ({ id: `web-b${++made}` }) as MatchBeacon);
    const cancel = vi.spyOn(apiClient, 'cancelMatchBeacon').mockResolvedValue(undefined);
    renderPresence(PAT);
    await waitFor(() => expect(bus.handlers.size).toBeGreaterThan(0));
    // The slot's spacing of creations runs on the test's clock from here on.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    try {
      emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm1', currentPlayers: 1, maxPlayers: 4 });
      await act(() => vi.advanceTimersByTimeAsync(0));
      emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm1', currentPlayers: 2, maxPlayers: 4 });
      emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm1', currentPlayers: 3, maxPlayers: 4 });
      expect(create).toHaveBeenCalledTimes(1);
      await act(() => vi.advanceTimersByTimeAsync(2_000));
      // Only the latest of the two went, and the first was withdrawn with it.
      expect(create.mock.calls.map((call) => call[0].currentPlayers)).toEqual([1, 3]);
      expect(cancel.mock.calls.map((call) => call[0])).toEqual(['web-b1']);
      emit('game-process-exited', { appId: 'sodrick', pid: 4 });
      expect(cancel).toHaveBeenCalledTimes(1);
      emit('game-process-exited', { appId: 'vantrel', pid: 3 });
      expect(cancel.mock.calls.map((call) => call[0])).toEqual(['web-b1', 'web-b2']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a beacon still published when the account\'s session ends is withdrawn then, once', async () => {
    vi.spyOn(apiClient, 'createMatchBeacon').mockResolvedValue({ id: 'web-b2' } as MatchBeacon);
    const cancel = vi.spyOn(apiClient, 'cancelMatchBeacon').mockResolvedValue(undefined);
    vi.spyOn(apiClient, 'sendOffline').mockResolvedValue(undefined);
    const { sessionEnd } = await import('../session/session_end');
    renderPresence(PAT);
    await waitFor(() => expect(bus.handlers.size).toBeGreaterThan(0));
    emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm2', currentPlayers: 1, maxPlayers: 4 });
    await act(async () => undefined);
    apiClient.setCurrentUser(PAT);
    await act(() => sessionEnd.signOut());
    expect(cancel.mock.calls.map((call) => call[0])).toEqual(['web-b2']);
    emit('match-beacon-cancelled', null);
    expect(cancel).toHaveBeenCalledTimes(1);
  });

  it('signed out, a beacon of a game is not published and its cancel does nothing', async () => {
    const create = vi.spyOn(apiClient, 'createMatchBeacon');
    const cancel = vi.spyOn(apiClient, 'cancelMatchBeacon');
    renderPresence(null);
    await waitFor(() => expect(bus.handlers.size).toBeGreaterThan(0));
    emit('match-beacon-created', { appId: 'vantrel', sessionId: 'm1' });
    emit('match-beacon-cancelled', null);
    expect(create).not.toHaveBeenCalled();
    expect(cancel).not.toHaveBeenCalled();
    expect(heartbeat).not.toHaveBeenCalled();
  });

  it('a join reported by the game claims the bounty, shows the reward and updates the balance', async () => {
    vi.spyOn(apiClient, 'claimMatchBounty').mockResolvedValue({ bucksAwarded: 50, appName: 'Vantrel', newBalance: 70 });
    const hook = renderPresence(PAT);
    await waitFor(() => expect(bus.handlers.size).toBeGreaterThan(0));
    emit('match-joined-from-game', { sessionId: 'm1', beaconId: 'b9' });
    await waitFor(() => expect(hook.result.current.presence.reward).toEqual({ bucks: 50, gameName: 'Vantrel' }));
    expect(hook.result.current.currentUser?.tovrenBucks).toBe(70);
  });

  it('tells the local game server who plays, and forgets them when signed out', async () => {
    renderPresence(PAT);
    await waitFor(() => expect(native.setProfile).toHaveBeenLastCalledWith('u1', 'Pat', 'pat@x.test'));
    renderPresence(null);
    await waitFor(() => expect(native.setProfile).toHaveBeenLastCalledWith(null, null, null));
    expect(native.setAuth).toHaveBeenLastCalledWith(null, expect.any(String));
  });
});

describe('other players\' match beacons', () => {
  afterEach(() => vi.useRealTimers());

  it('shows each beacon once in the page\'s life: a dismissed one does not come back at the next poll', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const first = { id: 'b1', appId: 'vantrel', appName: 'Vantrel', hostDisplayName: 'Ann', bountyBucks: 50, isHost: false, hasClaimed: false } as MatchBeacon;
    const polls = vi.spyOn(apiClient, 'getActiveMatchBeacons').mockResolvedValue([first]);
    const hook = renderPresence(PAT);
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    expect(hook.result.current.presence.activeBeacon?.id).toBe('b1');
    expect(native.sendNotification).toHaveBeenCalledWith('🎮 Match Available: Vantrel', 'Ann is looking for players! Join now to earn 50 Tovren Bucks!');
    act(() => hook.result.current.presence.dismissBeacon());

    await act(async () => void (await vi.advanceTimersByTimeAsync(12_000)));
    expect(polls).toHaveBeenCalledTimes(2);
    expect(hook.result.current.presence.activeBeacon).toBeNull();

    polls.mockResolvedValue([{ ...first, id: 'b2' }]);
    await act(async () => void (await vi.advanceTimersByTimeAsync(12_000)));
    expect(hook.result.current.presence.activeBeacon?.id).toBe('b2');
  });
});
