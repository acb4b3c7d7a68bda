// How the player's activity follows what a running game reports through the local game server.
import type { Activity } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { ActiveSession, GameProcessExitedPayload } from '../native/types';

// The activity after a game exits, or undefined when the exit concerns another title.
export function activityAfterExit(current: Activity | null, payload: Partial<GameProcessExitedPayload> | null): null | undefined {
  const appId = payload?.appId;
  if (!appId || appId === current?.appId) return null;
  return undefined;
}

function sessionActivityText(name: string, session: Partial<ActiveSession>): string {
  if (session.maxPlayers) return `Playing ${name} (${session.currentPlayers || 1}/${session.maxPlayers})`;
  return `Playing ${name}`;
}

function titleName(apps: CatalogApp[], appId: string | undefined): string {
  return (appId && apps.find((app) => app.id === appId)?.name) || appId || 'Game';
}

export function activityForSession(apps: CatalogApp[], previous: Activity | null, session: Partial<ActiveSession> | null): Activity {
  const payload = session ?? {};
  const appId = payload.appId ?? undefined;
  const activity: Activity = {
    type: 'playing',
    text: sessionActivityText(titleName(apps, appId), payload),
    appId: appId ?? previous?.appId,
    sessionId: payload.sessionId ?? undefined,
    joinable: payload.isJoinable !== false,
    currentPlayers: payload.currentPlayers ?? undefined,
    maxPlayers: payload.maxPlayers ?? undefined,
  };
  return activity;
}

// The activity once the game dropped its session, or null when there is nothing to change: the
// game still runs, but no session, seat count or join is shown any more.
export function activityAfterSessionCleared(apps: CatalogApp[], current: Activity | null): Activity | null {
  if (!current) return null;
  const { sessionId: _sessionId, joinable: _joinable, currentPlayers: _current, maxPlayers: _max, ...rest } = current;
  if (current.type !== 'playing' || !current.maxPlayers) return rest;
  return { ...rest, text: `Playing ${titleName(apps, current.appId)}` };
}
