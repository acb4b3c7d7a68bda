// The kvsc side of the hub: tool status, workspace information, changelists, syncs and the GUI.
import { useMemo, useRef } from 'react';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { nativeKvsc } from '../../frame/native/wrappers';
import type { KvscChangelist, KvscStatus, KvscWorkspaceInfo } from '../../frame/native/types';
import type { HubDeps } from './hub_deps';
import { appendLine, engineKind, errorText } from './hub_rules';
import { preLaunchSyncLine, syncDoneLine, syncStartLine } from './kvsc_rules';
import { KVSC_CACHE_KEY, kvscStatusCache } from './status_cache';
import type { EnginesApi, LaunchChoice } from './useEngines';
import { useStateRef } from './useStateRef';

const CHANGELIST_LIMIT = 15;
const NOTHING_INSTALLED: KvscStatus = { isCliInstalled: false, cliPath: null, cliVersion: null, isGuiInstalled: false, guiPath: null };

export function useKvsc(deps: HubDeps, engines: EnginesApi, initialDirectory: string) {
  const [status, setStatus] = useStateRef<KvscStatus | null>(() => kvscStatusCache.fresh(KVSC_CACHE_KEY));
  const [checking, setChecking] = useStateRef(false);
  const [directory, setDirectory, directoryRef] = useStateRef(initialDirectory);
  const [info, setInfo] = useStateRef<KvscWorkspaceInfo | null>(null);
  const [infoLoading, setInfoLoading] = useStateRef(false);
  const [infoError, setInfoError] = useStateRef<string | null>(null);
  const [changelists, setChangelists] = useStateRef<KvscChangelist[]>([]);
  const [changelistsLoading, setChangelistsLoading] = useStateRef(false);
  const [syncing, setSyncing] = useStateRef(false);
  const [consoleLines, setConsoleLines] = useStateRef<string[]>([]);
  const enginesRef = useRef(engines);
  enginesRef.current = engines;
  // A workspace's information and changelists land only from the latest load: an earlier
  // folder's answer coming last must neither show nor be saved as the title's workspace.
  const loads = useReplyScope(null);

  const ops = useMemo(() => {
    const cliPath = () => deps.inputs().settings.kvscExecutablePath || null;
    const append = (line: string) => setConsoleLines((lines) => appendLine(lines, line));

    const loadKvscChanges = async (text: string) => {
      const dir = text.trim();
      if (!dir) return;
      const ticket = loads.begin('changes');
      setChangelistsLoading(true);
      try {
        const list = await nativeKvsc.getChanges(dir, CHANGELIST_LIMIT, cliPath());
        if (ticket.current()) setChangelists(list);
      } catch (error) {
        console.error('Failed to query KVSC changelists:', error);
        if (ticket.current()) setChangelists([]);
      } finally {
        if (ticket.current()) setChangelistsLoading(false);
      }
    };

    const loadKvscInfo = async (text: string) => {
      const dir = text.trim();
      if (!dir) return;
      const ticket = loads.begin('info');
      setInfoLoading(true);
      setInfoError(null);
      try {
        const loaded = await nativeKvsc.getWorkspaceInfo(dir, cliPath());
        if (!ticket.current()) return;
        setInfo(loaded);
        deps.saveState({ kvscWorkspacePath: dir, localPathOverride: dir });
        void loadKvscChanges(dir);
      } catch (error) {
        console.error('Failed to load KVSC workspace info:', error);
        if (!ticket.current()) return;
        setInfo(null);
        setInfoError(errorText(error));
      } finally {
        if (ticket.current()) setInfoLoading(false);
      }
    };

    return {
      loadKvscInfo,
      loadKvscChanges,
      setDirectory,

      async checkKvscStatus(force: boolean) {
        const cached = force ? null : kvscStatusCache.fresh(KVSC_CACHE_KEY);
        if (cached) {
          setStatus(cached);
          return;
        }
        setChecking(true);
        try {
          const { settings } = deps.inputs();
          const answer = await nativeKvsc.checkStatus(settings.kvscExecutablePath, settings.kvscGuiExecutablePath);
          kvscStatusCache.write(KVSC_CACHE_KEY, answer);
          setStatus(answer);
        } catch (error) {
          console.error('Failed to check KVSC status:', error);
          setStatus(NOTHING_INSTALLED);
        } finally {
          setChecking(false);
        }
      },

      async syncKvsc(revision?: number) {
        const dir = directoryRef.current.trim();
        if (!dir) return;
        setSyncing(true);
        deps.setStatus(null);
        setConsoleLines([syncStartLine(revision)]);
        try {
          const result = await nativeKvsc.sync(dir, revision ?? null, cliPath());
          append(syncDoneLine(result));
          deps.setStatus(`KVSC Sync complete: workspace is up to date at revision ${result.toRevision}.`);
          void loadKvscInfo(dir);
        } catch (error) {
          append(`[KVSC Error] ${errorText(error)}`);
          deps.setStatus(`KVSC sync failed: ${errorText(error)}`);
        } finally {
          setSyncing(false);
        }
      },

      async syncAndLaunchKvsc(choice: LaunchChoice) {
        const dir = directoryRef.current.trim();
        if (!dir) return;
        const custom = engineKind(deps.inputs().app) === 'custom';
        setSyncing(true);
        deps.setStatus('Syncing latest changes from TovrenSourceControl...');
        setConsoleLines(['[KVSC] Syncing workspace to latest revision before launch...']);
        try {
          const result = await nativeKvsc.sync(dir, null, cliPath());
          append(preLaunchSyncLine(result));
          append(custom ? '[KVSC] Running custom project command...' : '[KVSC] Booting selected Godot editor...');
          deps.setStatus(`Synced to revision ${result.toRevision}! ${custom ? 'Running project...' : 'Booting Godot...'}`);
          await enginesRef.current.runKvscLaunch(dir, choice, false);
          void loadKvscInfo(dir);
        } catch (error) {
          append(`[KVSC Error] ${errorText(error)}`);
          deps.setStatus(`Sync and launch failed: ${errorText(error)}`);
        } finally {
          setSyncing(false);
        }
      },

      openGui() {
        const dir = directoryRef.current.trim();
        nativeKvsc
          .launchGui(dir || null, deps.inputs().settings.kvscGuiExecutablePath)
          .catch((error: unknown) => deps.setStatus(`Failed to open TovrenSourceControl app: ${errorText(error)}`));
      },

      clearConsole() {
        setConsoleLines([]);
      },

      currentDirectory() {
        return directoryRef.current;
      },
    };
    // Every input is read through deps and refs when an operation runs.
  }, []);

  return { status, checking, directory, info, infoLoading, infoError, changelists, changelistsLoading, syncing, consoleLines, ...ops };
}

export type KvscApi = ReturnType<typeof useKvsc>;
