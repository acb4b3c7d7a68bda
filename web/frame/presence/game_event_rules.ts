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

export function activityForSession(apps: CatalogApp[], previous: Activity | null, session: Partial<ActiveSession> | null): Activity {
  const payload = session ?? {};
  const appId = payload.appId ?? undefined;
  const name = (appId && apps.find((app) => app.id === appId)?.name) || appId || 'Game';
  const activity: Activity = {
    type: 'playing',
    text: sessionActivityText(name, payload),
    appId: appId ?? previous?.appId,
    sessionId: payload.sessionId ?? undefined,
    joinable: payload.isJoinable !== false,
    currentPlayers: payload.currentPlayers ?? undefined,
    maxPlayers: payload.maxPlayers ?? undefined,
  };
  return activity;
}

// The activity once the game dropped its session, or null when there is nothing to change.
export function activityAfterSessionCleared(current: Activity | null): Activity | null {
  if (!current) return null;
  const { sessionId: _sessionId, joinable: _joinable, ...rest } = current;
  return rest;
}
