// The launcher's version and the update the web API offers for it: asked once at start, and
// again whenever the user checks.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../frame/api/client';
import type { LauncherRelease } from '../frame/api/types';
import { nativeApp } from '../frame/native/wrappers';
import { checkForUpdate, FALLBACK_VERSION } from '../frame/shell/version_check';

// The launcher's version as main.tsx asked for it before the first frame: the answer when it came
// in time, and its promise.
export interface FirstVersion {
  value: string | null;
  pending: Promise<string>;
}

export function useVersionCheck(firstVersion?: FirstVersion) {
  const [currentVersion, setCurrentVersion] = useState(() => firstVersion?.value || FALLBACK_VERSION);
  const [availableUpdate, setAvailableUpdate] = useState<LauncherRelease | null>(null);
  const versionRef = useRef(currentVersion);
  versionRef.current = currentVersion;

  const runUpdateCheck = useCallback(async (version?: string) => {
    setAvailableUpdate(await checkForUpdate(version ?? versionRef.current, () => apiClient.getLatestLauncherRelease()));
  }, []);

  // The first ask is main.tsx's; a second mount asks the launcher again.
  const firstVersionRef = useRef(firstVersion?.pending ?? null);
  useEffect(() => {
    const asked = firstVersionRef.current ?? nativeApp.getVersion();
    firstVersionRef.current = null;
    asked
      .then((version) => {
        if (version) {
          setCurrentVersion(version);
          void runUpdateCheck(version);
        } else void runUpdateCheck(FALLBACK_VERSION);
      })
      .catch(() => void runUpdateCheck(FALLBACK_VERSION));
  }, [runUpdateCheck]);

  return { currentVersion, availableUpdate, runUpdateCheck };
}

export type VersionCheck = ReturnType<typeof useVersionCheck>;
