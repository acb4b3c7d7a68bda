// The end of an account's session on this page, one routine for every way it ends: "Sign Out"
// in the account menu, a switch to another account, and whatever else must sign out (a web API
// that no longer accepts the token). Everything of the previous account ends while its token
// still stands: the page's parts drop what they hold for it (views, pollers, caches), voice
// leaves with that token and releases the microphone, presence goes offline and the game
// server forgets the player; only then does the token go (sign-out) or get replaced (switch).
import { apiClient, getApiBaseUrl } from '../api/client';
import type { CurrentUser } from '../api/types';
import { nativeLocalServer } from '../native/wrappers';
import { voiceControl } from '../voice/voice_control';

// A part of the page's own ending: synchronous, so that it is over before the token goes.
type SessionStep = () => void;

// Why a sign-out happened: the user asked for it, or the web API no longer accepts the session
// (the page then says so).
type SignOutReason = 'user' | 'session-refused';

export interface SessionEndDeps {
  voice: { leaveChannel(): Promise<void> };
  api: {
    getAuthToken(): string | null;
    getCurrentUser(): CurrentUser | null;
    sendOffline(): Promise<void>;
    clearAuthToken(): void;
  };
  localServer: {
    setProfile(userId: null, displayName: null, email: null): Promise<unknown>;
    setAuth(token: null, apiUrl: string): Promise<unknown>;
  };
  baseUrl: () => string;
  logger: Pick<Console, 'warn'>;
}

export interface SessionEnd {
  // Registers a step every end runs; returns its removal.
  onSessionEnd(step: SessionStep): () => void;
  // Told once a sign-out has cleared the token, with its reason (the shell shows the sign-in
  // dialog).
  onSignedOut(listener: (reason: SignOutReason) => void): () => void;
  // Signs out: the session ends, then the token and the stored account go. Calls made while one
  // runs share it; with nobody signed in nothing is ended again (only the signed-out listeners
  // hear of it). Settles once voice has let go of the microphone.
  signOut(reason?: SignOutReason): Promise<void>;
  // The web API refused the current token: signs out, once, telling why.
  sessionRefused(): void;
  // A sign-in is about to replace the token: the account signed in until now, when it is
  // another one, ends its session first.
  beforeSignIn(next: CurrentUser | null): void;
}

export function createSessionEnd(deps: SessionEndDeps): SessionEnd {
  const steps = new Set<SessionStep>();
  const signedOut = new Set<(reason: SignOutReason) => void>();
  let running: Promise<void> | null = null;

  const signedIn = () => deps.api.getAuthToken() !== null || deps.api.getCurrentUser() !== null;

  function endCurrent(): Promise<void> {
    for (const step of [...steps]) {
      try {
        step();
      } catch (error) {
        deps.logger.warn('A part of the page could not end its session:', error);
      }
    }
    // Both requests leave now, carrying the token that is about to go.
    const voice = deps.voice.leaveChannel().catch((error: unknown) => deps.logger.warn('Voice did not leave cleanly:', error));
    void deps.api.sendOffline().catch(() => undefined);
    deps.localServer.setProfile(null, null, null).catch((error: unknown) => deps.logger.warn('Could not clear the game server profile:', error));
    deps.localServer.setAuth(null, deps.baseUrl()).catch((error: unknown) => deps.logger.warn('Could not clear the game server credentials:', error));
    return voice;
  }

  const end: SessionEnd = {
    onSessionEnd(step) {
      steps.add(step);
      return () => steps.delete(step);
    },
    onSignedOut(listener) {
      signedOut.add(listener);
      return () => signedOut.delete(listener);
    },
    signOut(reason = 'user') {
      if (running) return running;
      // Nothing left to end; the page is still told, so that it shows nobody signed in.
      if (!signedIn()) {
        for (const listener of [...signedOut]) listener(reason);
        return Promise.resolve();
      }
      const voice = endCurrent();
      deps.api.clearAuthToken();
      for (const listener of [...signedOut]) listener(reason);
      running = voice.finally(() => {
        running = null;
      });
      return running;
    },
    sessionRefused() {
      void end.signOut('session-refused');
    },
    beforeSignIn(next) {
      const previous = deps.api.getCurrentUser();
      if (!signedIn() || (previous && next && previous.id === next.id)) return;
      void endCurrent();
    },
  };
  return end;
}

// The page's session end. `sessionEnd.signOut()` is the one way to sign out.
export const sessionEnd: SessionEnd = createSessionEnd({
  voice: voiceControl,
  api: apiClient,
  localServer: nativeLocalServer,
  baseUrl: getApiBaseUrl,
  logger: console,
});
// A test's stand-in client may not have the hooks.
apiClient.onBeforeSignIn?.(sessionEnd.beforeSignIn);
apiClient.onSessionRefused?.(sessionEnd.sessionRefused);
