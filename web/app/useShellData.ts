// The catalogue, the launcher settings and the per-title states the shell holds, with the
// reload that fetches them and the saves its children call.
import { useCallback, useRef, useState } from 'react';
import { apiClient } from '../frame/api/client';
import type { CurrentUser } from '../frame/api/types';
import type { CatalogApp } from '../frame/catalog/types';
import { nativeSettings } from '../frame/native/wrappers';
import type { AppLocalState, LauncherSettings } from '../frame/native/types';
import { pageStorage } from '../frame/storage/page_storage';
import { defaultShellSettings, settingsToApply } from '../frame/shell/shell_settings';
import { storedUiScale } from '../frame/shell/ui_scale';

export interface ShellDataReads {
  apps: Promise<CatalogApp[]>;
  settings: ReturnType<typeof nativeSettings.getSettings>;
  states: ReturnType<typeof nativeSettings.getAppStates>;
}

// The requests of one load, all at once: the catalogue waits for the keyring and the network,
// the two native reads need not wait for it. A rejection is seen where the load awaits it.
export function startShellDataReads(): ShellDataReads {
  const reads = { apps: apiClient.fetchApps(), settings: nativeSettings.getSettings(), states: nativeSettings.getAppStates() };
  for (const read of Object.values(reads)) read.catch(() => undefined);
  return reads;
}

// `firstReads` serve the first load: main.tsx starts them before React's first commit, which
// would otherwise hold them back by a frame or more.
export function useShellData(currentUserRef: { current: CurrentUser | null }, onCatalogLoaded: (apps: CatalogApp[]) => void, firstReads?: ShellDataReads) {
  const [apps, setApps] = useState<CatalogApp[]>([]);
  const [settings, setSettings] = useState<LauncherSettings>(() => defaultShellSettings(storedUiScale(pageStorage)));
  const [appStates, setAppStates] = useState<Record<string, AppLocalState>>({});
  const [loading, setLoading] = useState(true);
  // Until the stored record has been taken over the shell holds only the page's defaults, which
  // must never be written over the user's settings.
  const [settingsStored, setSettingsStored] = useState(false);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const firstReadsRef = useRef(firstReads ?? null);

  const loadShellData = useCallback(async () => {
    setLoading(true);
    const reads = firstReadsRef.current ?? startShellDataReads();
    firstReadsRef.current = null;
    try {
      const list = await reads.apps;
      setApps(list);
      onCatalogLoaded(list);
      const reply = await reads.settings;
      const chosen = settingsToApply(reply, settingsRef.current.uiScale, currentUserRef.current);
      if (chosen) {
        if (chosen.save) await nativeSettings.saveSettings(chosen.settings);
        setSettings(chosen.settings);
        setSettingsStored(true);
      }
      const states = await reads.states;
      if (states && typeof states === 'object' && !Array.isArray(states)) setAppStates(states);
    } catch (error) {
      console.error('Error loading data:', error);
    } finally {
      setLoading(false);
    }
  }, [currentUserRef, onCatalogLoaded]);

  const onUpdateAppState = useCallback(async (state: AppLocalState) => {
    setAppStates((current) => ({ ...current, [state.appId]: state }));
    await nativeSettings.saveAppState(state.appId, state);
  }, []);

  const onSaveSettings = useCallback(async (next: LauncherSettings) => {
    setSettings(next);
    setSettingsStored(true);
    await nativeSettings.saveSettings(next);
  }, []);

  return {
    apps,
    setApps,
    settings,
    setSettings,
    settingsStored,
    appStates,
    loading,
    loadShellData,
    onUpdateAppState,
    onSaveSettings,
  };
}
