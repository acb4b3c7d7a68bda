// The page's beacon slot wired to the web API: a game's beacon as it is published, and its
// withdrawal with the token it was published with (a sign-out clears the token before the
// answer to a creation still on its way comes back).
import { apiClient } from '../api/client';
import type { NewMatchBeacon } from '../api/types';
import { BeaconSlot } from './beacon_slot';

export interface LiveBeacon {
  id: string;
  token: string | null;
}

// The fields a game's `match-beacon-created` payload gives for publishing (its message is not
// sent).
export function newBeaconOf(payload: unknown): NewMatchBeacon {
  const beacon = (payload !== null && typeof payload === 'object' ? payload : {}) as Record<string, unknown>;
  const text = (key: string) => (typeof beacon[key] === 'string' ? (beacon[key] as string) : null);
  const count = (key: string) => (typeof beacon[key] === 'number' && Number.isFinite(beacon[key]) ? (beacon[key] as number) : null);
  return {
    appId: text('appId'),
    sessionId: text('sessionId'),
    currentPlayers: count('currentPlayers'),
    maxPlayers: count('maxPlayers'),
    mode: text('mode'),
    region: text('region'),
  };
}

export function newBeaconSlot(): BeaconSlot<NewMatchBeacon, LiveBeacon> {
  return new BeaconSlot<NewMatchBeacon, LiveBeacon>({
    create: async (beacon) => {
      const token = apiClient.getAuthToken();
      const created = await apiClient.createMatchBeacon(beacon);
      return { id: created.id, token };
    },
    cancel: (live) => void apiClient.cancelMatchBeacon(live.id, { token: live.token }).catch(() => undefined),
    now: () => Date.now(),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    onCreated: (live) => console.log('Match beacon broadcasted to Cloudflare backend:', live.id),
    onCreateFailed: (error) => console.warn('Failed to publish match beacon to Cloudflare:', error),
  });
}
