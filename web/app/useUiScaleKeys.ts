// Applies the UI scale whenever it changes, and the Ctrl (or Command) shortcuts that step it.
// A step is saved with the settings only once the stored settings are held: before that the
// scale is kept in page storage alone, so the page's defaults never replace the user's record.
import { useEffect, useRef } from 'react';
import { nativeSettings } from '../frame/native/wrappers';
import type { LauncherSettings } from '../frame/native/types';
import { pageStorage } from '../frame/storage/page_storage';
import { applyUiScale, scaleAfterKey } from '../frame/shell/ui_scale';

export function useUiScaleKeys(
  settings: LauncherSettings,
  setSettings: (settings: LauncherSettings) => void,
  settingsStored: boolean,
) {
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const storedRef = useRef(settingsStored);
  storedRef.current = settingsStored;

  useEffect(() => {
    applyUiScale(settings.uiScale, document.documentElement, pageStorage);
  }, [settings.uiScale]);

  useEffect(() => {
    function onKey(event: KeyboardEvent) {
      if (!event.ctrlKey && !event.metaKey) return;
      const current = settingsRef.current;
      const next = scaleAfterKey(event.key, current.uiScale);
      if (next === null) return;
      event.preventDefault();
      if (next === (current.uiScale || 100)) return;
      const changed = { ...current, uiScale: next };
      settingsRef.current = changed;
      setSettings(changed);
      if (storedRef.current) nativeSettings.saveSettings(changed).catch(() => undefined);
    }
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [setSettings]);
}
