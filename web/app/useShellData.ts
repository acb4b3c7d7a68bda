// The catalogue, the launcher settings and the per-title states the shell holds, with the
// reload that fetches them and the saves its children call. A catalogue that has not come after
// a short wait is shown from this machine's copy meanwhile (with the settings and states, which
// need no service), until the web API's answer replaces it.
import { useCallback, useRef, useState } from 'react';
import { apiClient } from '../frame/api/client';
import { UnreadableCatalog } from '../frame/api/titles';
import type { CurrentUser } from '../frame/api/types';
import { useReplyScope } from '../frame/replies/useReplyScope';
import { libraryFirstChannel, type LibraryFirst, type LibraryFirstChannel } from '../frame/catalog/library_first';
import type { CatalogApp } from '../frame/catalog/types';
import { nativeSettings } from '../frame/native/wrappers';
import type { AppLocalState, LauncherSettings } from '../frame/native/types';
import { pageStorage } from '../frame/storage/page_storage';
import { defaultShellSettings, settingsToApply } from '../frame/shell/shell_settings';
import { storedUiScale } from '../frame/shell/ui_scale';

// How long a load waits for the catalogue before it shows this machine's copy.
export const CATALOG_STALL_MS = 3_000;

export interface ShellDataReads {
  apps: Promise<CatalogApp[]>;
  settings: ReturnType<typeof nativeSettings.getSettings>;
  states: ReturnType<typeof nativeSettings.getAppStates>;
  // A long catalogue's first screen, told before the catalogue itself.
  library?: LibraryFirstChannel;
}

// The requests of one load, all at once: the catalogue waits for the keyring and the network,
// the two native reads need not wait for it. A rejection is seen where the load awaits it.
export function startShellDataReads(): ShellDataReads {
  const library = libraryFirstChannel();
  const reads = { apps: apiClient.fetchApps(library.tell), settings: nativeSettings.getSettings(), states: nativeSettings.getAppStates() };
  for (const read of Object.values(reads)) read.catch(() => undefined);
  return { ...reads, library };
}

// What one load gave: the catalogue, the settings to take over and the per-title states. A load
// stops at its first failed read, so what comes after it is missing (null); a failed write of
// the settings it adjusted hides nothing that was read.
export interface ShellData {
  apps: CatalogApp[] | null;
  // Why the catalogue shown is this machine's copy: the web API's reply could not be read.
  catalogFailure?: UnreadableCatalog;
  settings: LauncherSettings | null;
  states: Record<string, AppLocalState> | null;
}

// `previousUser`: the account the settings were last taken over for, whose Perforce user the
// rule wrote and which is no longer this account's.
export async function readShellData(reads: ShellDataReads, uiScale: number | undefined, user: CurrentUser | null, previousUser: CurrentUser | null = null): Promise<ShellData> {
  const data: ShellData = { apps: null, settings: null, states: null };
  try {
    data.apps = await reads.apps.catch((failure: unknown) => {
      if (!(failure instanceof UnreadableCatalog)) throw failure;
      data.catalogFailure = failure;
      return failure.localApps;
    });
    const chosen = settingsToApply(await reads.settings, uiScale, user, undefined, previousUser);
    if (chosen) {
      // Written again at the next start; the adjusted values serve this run meanwhile.
      if (chosen.save) await nativeSettings.saveSettings(chosen.settings).catch((error: unknown) => console.error('Failed to save settings:', error));
      data.settings = chosen.settings;
    }
    const states = await reads.states;
    if (states && typeof states === 'object' && !Array.isArray(states)) data.states = states;
  } catch (error) {
    console.error('Error loading data:', error);
  }
  return data;
}

// The first load, which main.tsx starts before React's first commit (that would hold its reads
// back by a frame or more): its outcome when it came before the first frame, which then shows it
// at once, and its promise.
export interface FirstShellLoad {
  data: ShellData | null;
  pending: Promise<ShellData>;
  library?: LibraryFirstChannel;
}

function startShellLoad(uiScale: number | undefined, user: CurrentUser | null, previousUser: CurrentUser | null): Omit<FirstShellLoad, 'data'> {
  const reads = startShellDataReads();
  return { pending: readShellData(reads, uiScale, user, previousUser), library: reads.library };
}

export function useShellData(currentUserRef: { current: CurrentUser | null }, onCatalogLoaded: (apps: CatalogApp[]) => void, first?: FirstShellLoad) {
  const firstData = first?.data ?? null;
  const [apps, setApps] = useState<CatalogApp[]>(() => firstData?.apps ?? []);
  const [settings, setSettings] = useState<LauncherSettings>(() => firstData?.settings ?? defaultShellSettings(storedUiScale(pageStorage)));
  const [appStates, setAppStates] = useState<Record<string, AppLocalState>>(() => firstData?.states ?? {});
  const [loading, setLoading] = useState(firstData === null);
  // A long catalogue's first screen while the load reads the rest of it: the sidebar shows it in
  // place of the list held (none yet, this machine's copy, or the previous load's).
  const [libraryFirst, setLibraryFirst] = useState<LibraryFirst | null>(() => (firstData === null ? (first?.library?.current ?? null) : null));
  // The catalogue shown is this machine's copy, while the web API's answer is still awaited.
  const [stalled, setStalled] = useState(false);
  // The latest load's catalogue reply could not be read: the copy shown is this machine's.
  const [catalogFailure, setCatalogFailure] = useState<UnreadableCatalog | null>(() => firstData?.catalogFailure ?? null);
  // Until the stored record has been taken over the shell holds only the page's defaults, which
  // must never be written over the user's settings.
  const [settingsStored, setSettingsStored] = useState(firstData?.settings != null);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const firstRef = useRef(first ?? null);
  // The account the settings were last taken over for.
  const settingsAccount = useRef(currentUserRef.current);
  // Only the latest load lands, and none begun for an account whose session has ended.
  const scope = useReplyScope(null);

  const loadShellData = useCallback(async () => {
    const firstLoad = firstRef.current;
    firstRef.current = null;
    // The first frame showed it already.
    if (firstLoad?.data) return;
    const ticket = scope.begin('load');
    const user = currentUserRef.current;
    const previous = settingsAccount.current && settingsAccount.current.id !== user?.id ? settingsAccount.current : null;
    setLoading(true);
    setStalled(false);
    const apply = (data: ShellData) => {
      setLibraryFirst(null);
      if (data.apps) {
        setApps(data.apps);
        onCatalogLoaded(data.apps);
        setCatalogFailure(data.catalogFailure ?? null);
      }
      if (data.settings) {
        setSettings(data.settings);
        setSettingsStored(true);
      }
      if (data.states) setAppStates(data.states);
      setLoading(false);
    };
    const uiScale = settingsRef.current.uiScale;
    const load = firstLoad ?? startShellLoad(uiScale, user, previous);
    // The service has answered once the first screen of its catalogue comes.
    let answered = false;
    const wait = setTimeout(() => {
      if (answered || !ticket.current()) return;
      const local = apiClient.localApps();
      if (local.length === 0) return;
      void readShellData({ apps: Promise.resolve(local), settings: nativeSettings.getSettings(), states: nativeSettings.getAppStates() }, uiScale, user, previous).then((data) => {
        if (answered || !ticket.current()) return;
        apply(data);
        setStalled(true);
      });
    }, CATALOG_STALL_MS);
    const stopListening = load.library?.listen((shown) => {
      if (!ticket.current()) return;
      answered = true;
      clearTimeout(wait);
      setLibraryFirst(shown);
    });
    const data = await load.pending;
    stopListening?.();
    answered = true;
    clearTimeout(wait);
    if (!ticket.current()) return;
    if (user) settingsAccount.current = user;
    apply(data);
    setStalled(false);
  }, [currentUserRef, onCatalogLoaded, scope]);

  // An account's session ended: its catalogue (private titles, access levels, follows) goes at
  // once, and a load still under way for it never lands. The next load follows the sign-in.
  const forgetAccount = useCallback(() => {
    scope.renew();
    setApps([]);
    setLibraryFirst(null);
    setLoading(true);
    setStalled(false);
    setCatalogFailure(null);
  }, [scope]);

  const onUpdateAppState = useCallback(async (state: AppLocalState) => {
    setAppStates((current) => ({ ...current, [state.appId]: state }));
    await nativeSettings.saveAppState(state.appId, state);
  }, []);

  // The shell takes new settings only once the launcher has written them: a failed write
  // rejects, and the settings shown stay those on disk. Of writes that answer out of order the
  // latest one that succeeded is shown.
  const savesSent = useRef(0);
  const saveShown = useRef(0);
  const onSaveSettings = useCallback(async (next: LauncherSettings) => {
    const save = ++savesSent.current;
    await nativeSettings.saveSettings(next);
    if (save < saveShown.current) return;
    saveShown.current = save;
    setSettings(next);
    setSettingsStored(true);
  }, []);

  return {
    apps,
    libraryFirst,
    setApps,
    settings,
    setSettings,
    settingsStored,
    appStates,
    loading,
    catalogStalled: stalled,
    catalogFailure,
    loadShellData,
    forgetAccount,
    onUpdateAppState,
    onSaveSettings,
  };
}
