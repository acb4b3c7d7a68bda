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

export function useShellData(currentUserRef: { current: CurrentUser | null }, onCatalogLoaded: (apps: CatalogApp[]) => void) {
  const [apps, setApps] = useState<CatalogApp[]>([]);
  const [settings, setSettings] = useState<LauncherSettings>(() => defaultShellSettings(storedUiScale(pageStorage)));
  const [appStates, setAppStates] = useState<Record<string, AppLocalState>>({});
  const [loading, setLoading] = useState(true);
  // Until the stored record has been taken over the shell holds only the page's defaults, which
  // must never be written over the user's settings.
  const [settingsStored, setSettingsStored] = useState(false);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  const loadShellData = useCallback(async () => {
    setLoading(true);
    // The two native reads go out with the catalogue request instead of after it (the catalogue
    // waits for the keyring and the network); their answers are taken in the same order as ever.
    const settingsRead = nativeSettings.getSettings();
    const statesRead = nativeSettings.getAppStates();
    settingsRead.catch(() => undefined);
    statesRead.catch(() => undefined);
    try {
      const list = await apiClient.fetchApps();
      setApps(list);
      onCatalogLoaded(list);
      const reply = await settingsRead;
      const chosen = settingsToApply(reply, settingsRef.current.uiScale, currentUserRef.current);
      if (chosen) {
        if (chosen.save) await nativeSettings.saveSettings(chosen.settings);
        setSettings(chosen.settings);
        setSettingsStored(true);
      }
      const states = await statesRead;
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
