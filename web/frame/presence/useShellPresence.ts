// The shell's background duties: the local game server's view of the player, presence
// heartbeats and the offline notice, reactions to game events, match-beacon announcements and
// unread direct-message notifications.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { voiceControl } from '../voice/voice_control';
import { apiClient, getApiBaseUrl } from '../api/client';
import type { Activity, CurrentUser, MatchBeacon, NewMatchBeacon } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { markNativeReady } from '../native/bridge';
import { nativeLocalServer, nativeNotifications, nativePackages } from '../native/wrappers';
import { secretStore } from '../secrets/secret_store';
import { sessionEnd } from '../session/session_end';
import { NATIVE_EVENTS, type LauncherSettings } from '../native/types';
import type { RunningGames } from '../install/running_games';
import { BeaconSlot } from './beacon_slot';
import { newBeaconOf, newBeaconSlot, type LiveBeacon } from './beacon_publish';
import { beaconNotification, beaconToAnnounce, rewardFromClaim, type RewardNotice } from './beacon_rules';
import { activityAfterExit, activityAfterSessionCleared, activityForSession } from './game_event_rules';
import { joinMatchBeacon } from './join_beacon';
import { subscribeNative } from './native_subscriptions';
import { checkUnread } from './unread_rules';
import { usePoller } from '../polling/usePoller';

const HEARTBEAT_MS = 45_000;
const BEACON_POLL_MS = 12_000;
const DM_POLL_MS = 15_000;
const REWARD_NOTICE_MS = 6_000;

export interface ShellPresenceInputs {
  currentUser: CurrentUser | null;
  setCurrentUser: Dispatch<SetStateAction<CurrentUser | null>>;
  apps: CatalogApp[];
  settings: LauncherSettings;
  isDMsActive: boolean;
  targetRecipientId: string | null;
  selectAppId: (appId: string) => void;
  openTitle: (appId: string) => void;
  // Games the page started: an exit ends the title's running state, a join starts no second copy.
  runningGames?: RunningGames;
}

export function useShellPresence({ currentUser, setCurrentUser, apps, settings, isDMsActive, targetRecipientId, selectAppId, openTitle, runningGames }: ShellPresenceInputs) {
  const gamesRef = useRef(runningGames);
  gamesRef.current = runningGames;
  const [currentActivity, setCurrentActivity] = useState<Activity | null>(null);
  const [activeBeacon, setActiveBeacon] = useState<MatchBeacon | null>(null);
  const [reward, setReward] = useState<RewardNotice | null>(null);
  const [unreadDMsCount, setUnreadDMsCount] = useState(0);
  const userRef = useRef(currentUser);
  const activityRef = useRef(currentActivity);
  const appsRef = useRef(apps);
  userRef.current = currentUser;
  activityRef.current = currentActivity;
  appsRef.current = apps;
  const announced = useRef(new Set<string>());
  // The player's one beacon on the service (the game server's one slot), and the title of the
  // game that posted it.
  const slot = useRef<BeaconSlot<NewMatchBeacon, LiveBeacon> | null>(null);
  const beaconAppId = useRef<string | null>(null);
  const beaconSlot = useCallback(() => (slot.current ??= newBeaconSlot()), []);
  const closeBeaconSlot = useCallback(() => {
    slot.current?.close();
    slot.current = null;
    beaconAppId.current = null;
  }, []);
  const lastSeenUnread = useRef<Record<string, number>>({});
  const rewardTimers = useRef<ReturnType<typeof setTimeout>[]>([]);

  const userId = currentUser?.id ?? null;
  const notificationsEnabled = settings.desktopNotificationsEnabled !== false;

  const changeActivity = useCallback((activity: Activity | null) => {
    activityRef.current = activity;
    setCurrentActivity(activity);
  }, []);

  const onSetActivity = useCallback(
    (activity: Activity | null) => {
      changeActivity(activity ?? null);
      if (userRef.current) void apiClient.sendHeartbeat(activity ?? null);
    },
    [changeActivity],
  );

  const showReward = useCallback((notice: RewardNotice) => {
    setReward(notice);
    rewardTimers.current.push(setTimeout(() => setReward(null), REWARD_NOTICE_MS));
  }, []);

  // A balance answers for the account that asked: another signed in meanwhile keeps its own.
  const balanceFor = useCallback(
    (userId: string | undefined) => (newBalance: number) => setCurrentUser((user) => (user && user.id === userId ? { ...user, tovrenBucks: newBalance } : user)),
    [setCurrentUser],
  );

  useEffect(() => () => rewardTimers.current.forEach(clearTimeout), []);

  // What the previous account was shown and had announced is not the next one's.
  useEffect(() => {
    if (userId) return;
    setReward(null);
    announced.current.clear();
    closeBeaconSlot();
  }, [userId, closeBeaconSlot]);

  // A match beacon published for the account is withdrawn with its token when its session ends
  // (and when the shell goes).
  useEffect(() => {
    const stop = sessionEnd.onSessionEnd(closeBeaconSlot);
    return () => {
      stop();
      closeBeaconSlot();
    };
  }, [closeBeaconSlot]);

  // The local game server hands the player's identity and credentials to launched games.
  useEffect(() => {
    nativeLocalServer
      .setProfile(currentUser?.id ?? null, currentUser?.displayName ?? null, currentUser?.email ?? null)
      .catch((error: unknown) => console.warn('Could not sync profile to local IPC server:', error));
    // The token comes from the secret store, which may still be loading at start.
    let current = true;
    void secretStore.whenLoaded().then(() => {
      if (!current) return;
      const token = currentUser ? apiClient.getAuthToken() : null;
      nativeLocalServer.setAuth(token, getApiBaseUrl()).catch((error: unknown) => console.warn('Could not sync auth to local IPC server:', error));
    });
    return () => {
      current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentUser?.id, currentUser?.displayName, currentUser?.email]);

  // An activity is the account's it was reported under: the next account starts with none, so a
  // game another account left running is never shown as this one's (before its first heartbeat).
  useEffect(() => {
    changeActivity(null);
  }, [userId, changeActivity]);

  // Presence while signed in: a heartbeat at once and then at its rhythm (a failing service is
  // asked less often), with the activity current at each.
  usePoller(userId, {
    intervalMs: HEARTBEAT_MS,
    immediate: true,
    poll: (signal) => apiClient.sendHeartbeat(activityRef.current, { strict: true, signal }),
    take: () => undefined,
  });

  // The offline notice when the page or the launcher closes.
  useEffect(() => {
    if (!userId) return;
    const goOffline = () => {
      try {
        voiceControl.leaveChannel().catch(() => undefined);
        void apiClient.leaveVoiceChannel();
        void apiClient.sendOffline();
      } catch {
        // The page is going away; nothing else can be done.
      }
    };
    window.addEventListener('beforeunload', goOffline);
    window.addEventListener('unload', goOffline);
    const stopListening = subscribeNative({ [NATIVE_EVENTS.appCloseRequested]: goOffline });
    return () => {
      window.removeEventListener('beforeunload', goOffline);
      window.removeEventListener('unload', goOffline);
      stopListening();
    };
  }, [userId]);

  // What games report through the local game server. Events the native side held back wait
  // for these listeners: the page says it is ready once they are registered. Registered once:
  // the titles are read when an event comes.
  useEffect(() => {
    const subscription = subscribeNative({
      [NATIVE_EVENTS.gameProcessExited]: (payload) => {
        console.log('Process exited event received:', payload);
        gamesRef.current?.exited(payload as never);
        // A game's beacon never outlives the game.
        const exitedApp = (payload as { appId?: string | null } | null)?.appId;
        if ((exitedApp ?? null) === beaconAppId.current) slot.current?.withdraw();
        const next = activityAfterExit(activityRef.current, payload as never);
        if (next === null) {
          changeActivity(null);
          void apiClient.sendHeartbeat(null);
        }
      },
      [NATIVE_EVENTS.gameSessionUpdated]: (payload) => {
        console.log('Game session updated via local server:', payload);
        const activity = activityForSession(appsRef.current, activityRef.current, payload as never);
        changeActivity(activity);
        void apiClient.sendHeartbeat(activity);
      },
      [NATIVE_EVENTS.gameSessionCleared]: () => {
        console.log('Game session cleared via local server');
        const activity = activityAfterSessionCleared(appsRef.current, activityRef.current);
        if (activity) {
          changeActivity(activity);
          void apiClient.sendHeartbeat(activity);
        }
      },
      [NATIVE_EVENTS.matchBeaconCreated]: (payload) => {
        console.log('Match beacon created via local server:', payload);
        if (!userRef.current) return;
        const beacon = newBeaconOf(payload);
        beaconAppId.current = beacon.appId;
        beaconSlot().post(beacon);
      },
      [NATIVE_EVENTS.matchBeaconCancelled]: () => {
        console.log('Match beacon cancelled via local server');
        slot.current?.withdraw();
      },
      [NATIVE_EVENTS.matchJoinedFromGame]: (payload) => {
        console.log('Match joined from game event:', payload);
        const beaconId = (payload as { beaconId?: string | null } | null)?.beaconId;
        if (!beaconId) return;
        const setBalance = balanceFor(userRef.current?.id);
        apiClient
          .claimMatchBounty(beaconId)
          .then((claim) => {
            showReward(rewardFromClaim(claim));
            if (userRef.current && typeof claim.newBalance === 'number') setBalance(claim.newBalance);
          })
          .catch((error: unknown) => console.warn('Could not auto-claim bounty on game join:', error instanceof Error ? error.message : error));
      },
      [NATIVE_EVENTS.inGameFeedbackReceived]: (payload) => {
        console.log('In-game feedback received from game process:', payload);
      },
    });
    void subscription.ready.then(() => markNativeReady());
    return subscription;
  }, [changeActivity, showReward, balanceFor]);

  // Other players' match beacons.
  useEffect(() => {
    if (!userId) setActiveBeacon(null);
  }, [userId]);
  usePoller(userId && `${userId}\n${notificationsEnabled}`, {
    intervalMs: BEACON_POLL_MS,
    immediate: true,
    poll: (signal) => apiClient.getActiveMatchBeacons({ strict: true, signal }),
    take: (beacons) => {
      const beacon = beaconToAnnounce(beacons, announced.current);
      if (!beacon) return;
      announced.current.add(beacon.id);
      setActiveBeacon(beacon);
      if (notificationsEnabled) {
        const note = beaconNotification(beacon);
        nativeNotifications.sendNotification(note.title, note.body).catch((error: unknown) => console.warn('Desktop notification failed:', error));
      }
    },
    onFailure: (error) => console.warn('Failed to poll match beacons:', error),
  });

  // Unread direct messages.
  useEffect(() => {
    if (userId) return;
    setUnreadDMsCount(0);
    lastSeenUnread.current = {};
  }, [userId]);
  usePoller(userId && `${userId}\n${isDMsActive}\n${targetRecipientId ?? ''}\n${notificationsEnabled}`, {
    intervalMs: DM_POLL_MS,
    immediate: true,
    poll: (signal) => apiClient.getDMConversations({ strict: true, signal }),
    take: (conversations) => {
      const result = checkUnread(conversations, lastSeenUnread.current, {
        isDMsActive,
        targetRecipientId,
        hasFocus: document.hasFocus(),
      });
      lastSeenUnread.current = result.lastSeen;
      setUnreadDMsCount(result.total);
      if (notificationsEnabled) {
        for (const note of result.notifications) {
          nativeNotifications.sendNotification(note.title, note.body).catch((error: unknown) => console.warn('Notification failed:', error));
        }
      }
    },
    onFailure: (error) => console.warn('Error checking unread DMs:', error),
  });

  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  const join = useCallback(
    (beacon: MatchBeacon) =>
      joinMatchBeacon(beacon, {
        apps: appsRef.current,
        defaultInstallDir: settingsRef.current.defaultInstallDir,
        currentUser: userRef.current,
        setPendingJoin: nativeLocalServer.setPendingJoin,
        claimMatchBounty: apiClient.claimMatchBounty,
        getInstalled: nativePackages.getInstalled,
        launchGame: nativePackages.launchGame,
        showReward,
        setBalance: balanceFor(userRef.current?.id),
        clearBeacon: () => setActiveBeacon(null),
        selectAppId,
        openTitle,
        onSetActivity,
        running: gamesRef.current,
        logger: console,
      }),
    [showReward, balanceFor, selectAppId, openTitle, onSetActivity],
  );

  const dismissBeacon = useCallback(() => setActiveBeacon(null), []);

  return { currentActivity, onSetActivity, activeBeacon, dismissBeacon, joinMatchBeacon: join, reward, unreadDMsCount };
}
