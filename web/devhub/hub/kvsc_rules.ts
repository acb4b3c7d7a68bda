// Texts of kvsc syncs and the server address the kvsc block shows.
import type { CatalogApp } from '../../frame/catalog/types';
import type { KvscSyncResult, KvscWorkspaceInfo, LauncherSettings } from '../../frame/native/types';

const KVSC_LOCAL_SERVER = 'http://127.0.0.1:8080';

export function syncCounts(result: Partial<KvscSyncResult>): { downloaded: number; deleted: number } {
  return { downloaded: result.downloads?.length ?? 0, deleted: result.deletes?.length ?? 0 };
}

export function syncStartLine(revision?: number | null): string {
  return revision == null ? '[KVSC] Connecting to KVSC server and syncing latest files...' : `[KVSC] Syncing workspace to revision ${revision}...`;
}

export function syncDoneLine(result: KvscSyncResult): string {
  const { downloaded, deleted } = syncCounts(result);
  return `[KVSC] Sync complete: updated from revision ${result.fromRevision} to revision ${result.toRevision}! (${downloaded} downloaded, ${deleted} deleted)`;
}

export function preLaunchSyncLine(result: KvscSyncResult): string {
  const { downloaded, deleted } = syncCounts(result);
  return `[KVSC] Sync complete: Rev #${result.toRevision} (${downloaded} downloaded, ${deleted} deleted).`;
}

export function kvscServerAddress(info: KvscWorkspaceInfo | null, settings: LauncherSettings, app: CatalogApp): string {
  return info?.serverUrl || settings.kvscServerUrl || app.developmentConfig?.kvscServerUrl || KVSC_LOCAL_SERVER;
}
