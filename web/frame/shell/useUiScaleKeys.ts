// Applies the UI scale whenever it changes, and the Ctrl (or Command) shortcuts that step it.
import { useEffect, useRef } from 'react';
import { nativeSettings } from '../native/wrappers';
import type { LauncherSettings } from '../native/types';
import { pageStorage } from '../storage/page_storage';
import { applyUiScale, scaleAfterKey } from './ui_scale';

export function useUiScaleKeys(settings: LauncherSettings, setSettings: (settings: LauncherSettings) => void) {
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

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
      nativeSettings.saveSettings(changed).catch(() => undefined);
    }
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [setSettings]);
}
