// The Launcher Releases tab's state, held by the studio: the release list the frame loads on
// every visit.
import { useCallback, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { LauncherRelease } from '../../frame';

export function useLauncherTab() {
  const [releases, setReleases] = useState<LauncherRelease[]>([]);
  const [loading, setLoading] = useState(false);

  const loadReleases = useCallback(async () => {
    setLoading(true);
    try {
      setReleases(await apiClient.getLauncherReleases());
    } catch (error) {
      console.error('Failed to load launcher releases:', error);
    } finally {
      setLoading(false);
    }
  }, []);

  return { releases, setReleases, loading, loadReleases };
}

export type LauncherTabState = ReturnType<typeof useLauncherTab>;
