// The shell's changes to the catalogue: a follow toggled in place, and the studio's saves and
// deletions, each followed by a reload.
import { useCallback, type Dispatch, type SetStateAction } from 'react';
import { apiClient } from '../frame/api/client';
import { SavedLocallyFailure } from '../frame/api/failures';
import type { CatalogApp } from '../frame/catalog/types';

export function useCatalogEdits(apps: CatalogApp[], setApps: Dispatch<SetStateAction<CatalogApp[]>>, loadShellData: () => Promise<void>) {
  const onToggleFollow = useCallback(
    (appId: string) => {
      const app = apps.find((entry) => entry.id === appId);
      if (!app) return;
      const follow = !app.isFollowed;
      setApps((list) => list.map((entry) => (entry.id === appId ? { ...entry, isFollowed: follow } : entry)));
      (follow ? apiClient.followApp(appId) : apiClient.unfollowApp(appId)).catch((error: unknown) => console.error('Failed to sync follow state:', error));
    },
    [apps, setApps],
  );

  // A save the web API did not confirm fails to the caller; one kept on this machine only
  // still reloads, so that the catalogue shows the local copy while the service is away.
  const onSaveApp = useCallback(
    async (app: CatalogApp, previousId?: string | null) => {
      try {
        await apiClient.saveApp(app, previousId);
      } catch (failure) {
        if (failure instanceof SavedLocallyFailure) await loadShellData();
        throw failure;
      }
      await loadShellData();
    },
    [loadShellData],
  );
  // The reload starts once the web API has deleted the title; a failure reaches the caller.
  const onDeleteApp = useCallback(
    (appId: string) =>
      apiClient.deleteApp(appId).then(() => {
        void loadShellData();
      }),
    [loadShellData],
  );

  return { onToggleFollow, onSaveApp, onDeleteApp };
}
