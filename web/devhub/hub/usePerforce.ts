// The Perforce side of the hub: connection test, workspaces, changelists, login and sync with
// its progress events.
import { useEffect, useMemo, useRef } from 'react';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { listenNative } from '../../frame/native/bridge';
import { nativeP4, nativeSettings } from '../../frame/native/wrappers';
import type {
  LauncherSettings,
  P4Changelist,
  P4ConnectionStatus,
  P4SyncProgressPayload,
  P4Workspace,
} from '../../frame/native/types';
import type { HubDeps } from './hub_deps';
import { appendLine, errorText } from './hub_rules';
import type { EnginesApi } from './useEngines';
import { changelistDepotPath, DEFAULT_P4_SERVER, defaultP4User, fallbackWorkspace, syncPath, syncStartLine } from './p4_rules';
import { p4CacheKey, p4StatusCache, p4WorkspaceCache } from './status_cache';
import { useStateRef } from './useStateRef';

const CONSOLE_LINES = 50;

interface Credentials {
  port: string;
  user: string;
}

export interface PerforceOptions {
  engines: EnginesApi;
  onUpdateSettings?: (settings: LauncherSettings) => Promise<void>;
}

export function usePerforce(deps: HubDeps, options: PerforceOptions) {
  const { settings, app, currentUser } = deps.inputs();
  const initialKey = p4CacheKey(settings.p4Port, settings.p4User);
  const [status, setStatus] = useStateRef<P4ConnectionStatus | null>(() => p4StatusCache.matching(initialKey));
  const [checking, setChecking] = useStateRef(false);
  const [workspaces, setWorkspaces, workspacesRef] = useStateRef<P4Workspace[]>(() => p4WorkspaceCache.matching(initialKey) ?? []);
  const [selected, setSelected, selectedRef] = useStateRef(deps.stateNow().selectedWorkspace || '');
  const [changelists, setChangelists] = useStateRef<P4Changelist[]>([]);
  const [changelistsLoading, setChangelistsLoading] = useStateRef(false);
  const [loginOpen, setLoginOpen] = useStateRef(false);
  const [formUser, setFormUser, formUserRef] = useStateRef(() => defaultP4User(currentUser, settings.p4User));
  const [formServer, setFormServer, formServerRef] = useStateRef(settings.p4Port || DEFAULT_P4_SERVER);
  const [password, setPassword, passwordRef] = useStateRef('');
  const [loginError, setLoginError] = useStateRef<string | null>(null);
  const [syncing, setSyncing] = useStateRef(false);
  const [consoleLines, setConsoleLines] = useStateRef<string[]>([]);
  const [filesProcessed, setFilesProcessed] = useStateRef(0);
  // Credentials of a login the shell has not handed back as settings yet.
  const loginCredentials = useRef<Credentials | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;
  // The changelists shown are the selected workspace's: another's answering late is dropped.
  const changelistScope = useReplyScope(selected);

  const ops = useMemo(() => {
    const credentials = (): Credentials => {
      if (loginCredentials.current) return loginCredentials.current;
      const current = deps.inputs().settings;
      return { port: current.p4Port, user: current.p4User };
    };
    const keyOf = (creds: Credentials) => p4CacheKey(creds.port, creds.user);
    // An answer for other credentials than those now in force is not shown.
    const current = (creds: Credentials) => keyOf(creds) === keyOf(credentials());

    const applyWorkspaceList = (list: P4Workspace[]) => {
      setWorkspaces(list);
      let client = deps.stateNow().selectedWorkspace ?? '';
      if (!list.some((workspace) => workspace.client === client)) {
        client = fallbackWorkspace(list, deps.inputs().app.id) ?? '';
        deps.saveState({ selectedWorkspace: client });
      }
      if (client) {
        changelistScope.select(client);
        setSelected(client);
        const record = list.find((workspace) => workspace.client === client);
        if (record) void optionsRef.current.engines.scanProjects(record.root, record.client);
      } else {
        changelistScope.select('');
        setSelected('');
        optionsRef.current.engines.clearProjectFiles();
      }
    };

    const loadP4Workspaces = async (force: boolean, creds = credentials()) => {
      const key = keyOf(creds);
      const cached = force ? null : p4WorkspaceCache.fresh(key);
      if (cached) return applyWorkspaceList(cached);
      try {
        const list = await nativeP4.listWorkspaces(creds.port, creds.user);
        p4WorkspaceCache.write(key, list);
        if (current(creds)) applyWorkspaceList(list);
      } catch (error) {
        console.error('Failed to load workspaces:', error);
      }
    };

    const checkP4Status = async (force: boolean, creds = credentials()) => {
      const key = keyOf(creds);
      const cached = force ? null : p4StatusCache.fresh(key);
      if (cached) {
        setStatus(cached);
        if (cached.isReachable) void loadP4Workspaces(false, creds);
        return;
      }
      setChecking(true);
      try {
        const answer = await nativeP4.testConnection(creds.port, creds.user);
        p4StatusCache.write(key, answer);
        if (current(creds)) {
          setStatus(answer);
          if (answer.isReachable) void loadP4Workspaces(force, creds);
        }
      } catch (error) {
        if (current(creds)) setStatus({ isInstalled: false, isReachable: false, isLoggedIn: false, serverVersion: null, message: errorText(error) });
      } finally {
        setChecking(false);
      }
    };

    const loadP4Changelists = async () => {
      const client = selectedRef.current;
      if (!client) return;
      const creds = credentials();
      const record = workspacesRef.current.find((workspace) => workspace.client === client);
      changelistScope.select(client);
      const ticket = changelistScope.begin('load');
      setChangelistsLoading(true);
      try {
        const depot = changelistDepotPath(record, deps.inputs().app.developmentConfig?.depotPath);
        const list = await nativeP4.getChangelists(creds.port, creds.user, client, depot, 10);
        if (ticket.current()) setChangelists(list);
      } catch (error) {
        console.error('Failed to fetch changelists:', error);
      } finally {
        if (ticket.current()) setChangelistsLoading(false);
      }
    };

    return {
      checkP4Status,
      loadP4Workspaces,
      loadP4Changelists,

      selectedRecord(): P4Workspace | undefined {
        return workspacesRef.current.find((workspace) => workspace.client === selectedRef.current);
      },

      pickWorkspace(client: string) {
        changelistScope.select(client);
        setSelected(client);
        const record = workspacesRef.current.find((workspace) => workspace.client === client);
        if (client && record) void optionsRef.current.engines.scanProjects(record.root, record.client);
      },

      openLogin() {
        const { settings: now, currentUser: user } = deps.inputs();
        setFormUser(defaultP4User(user, now.p4User));
        setFormServer(now.p4Port || DEFAULT_P4_SERVER);
        setLoginOpen(true);
      },
      closeLogin() {
        setLoginOpen(false);
      },
      setFormUser,
      setFormServer,
      setPassword,

      async submitP4Login() {
        setLoginError(null);
        const now = deps.inputs().settings;
        const port = formServerRef.current.trim() || now.p4Port || DEFAULT_P4_SERVER;
        const user = formUserRef.current.trim();
        if (!user) {
          setLoginError('Please enter your Perforce username.');
          return;
        }
        try {
          // The password goes to the native command only.
          await nativeP4.login(port, user, passwordRef.current);
        } catch (error) {
          setLoginError(errorText(error));
          return;
        }
        const next = { ...now, p4Port: port, p4User: user };
        const save = optionsRef.current.onUpdateSettings ?? nativeSettings.saveSettings;
        void Promise.resolve()
          .then(() => save(next))
          .catch(() => undefined);
        const creds = { port, user };
        loginCredentials.current = creds;
        setLoginOpen(false);
        setPassword('');
        await checkP4Status(true, creds);
        await loadP4Workspaces(true, creds);
      },

      // Resolves true when the sync call itself succeeded; the final progress event ends it.
      async syncP4(changelist?: number): Promise<boolean> {
        const client = selectedRef.current;
        if (!client) return false;
        const { app: title } = deps.inputs();
        const creds = credentials();
        setSyncing(true);
        setConsoleLines([syncStartLine(client, changelist)]);
        deps.setStatus(null);
        try {
          await nativeP4.syncProject(title.id, creds.port, creds.user, client, syncPath(title.developmentConfig?.depotPath, changelist));
          return true;
        } catch (error) {
          setSyncing(false);
          deps.setStatus(`Sync error: ${errorText(error)}`);
          return false;
        }
      },

      onProgress(event: P4SyncProgressPayload) {
        setFilesProcessed(event.filesCompleted);
        setConsoleLines((lines) => appendLine(lines, event.line, CONSOLE_LINES));
        if (!event.isDone) return;
        setSyncing(false);
        if (event.error) {
          deps.setStatus(`Sync completed with errors: ${event.error}`);
        } else {
          deps.setStatus('Sync complete! Workspace is up to date.');
          void loadP4Changelists();
        }
      },

      clearConsole() {
        setConsoleLines([]);
      },

      // New settings are in force from now on.
      settingsChanged() {
        loginCredentials.current = null;
      },
    };
    // Every input is read through deps and refs when an operation runs.
  }, []);

  // The form follows the settings and the signed-in account.
  const userId = currentUser?.id;
  const firstForm = useRef(true);
  useEffect(() => {
    if (firstForm.current) {
      firstForm.current = false;
      return;
    }
    const now = deps.inputs();
    setFormUser(defaultP4User(now.currentUser, now.settings.p4User));
  }, [settings.p4User, userId, deps, setFormUser]);
  useEffect(() => {
    if (settings.p4Port) setFormServer(settings.p4Port);
  }, [settings.p4Port, setFormServer]);

  // Progress of this title's syncs, also of one started by an earlier hub of the title.
  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    void listenNative<P4SyncProgressPayload>('p4-sync-progress', (event) => {
      if (active && event.appId === app.id) ops.onProgress(event);
    })
      .then((remove) => {
        if (active) unlisten = remove;
        else remove();
      })
      .catch((error: unknown) => console.error('Failed to listen for sync progress:', error));
    return () => {
      active = false;
      unlisten?.();
    };
  }, [app.id, ops]);

  // The selected workspace's changelists.
  useEffect(() => {
    if (selected) void ops.loadP4Changelists();
  }, [selected, ops]);

  return {
    status,
    checking,
    workspaces,
    selected,
    changelists,
    changelistsLoading,
    loginOpen,
    formUser,
    formServer,
    password,
    loginError,
    syncing,
    consoleLines,
    filesProcessed,
    ...ops,
  };
}

export type PerforceApi = ReturnType<typeof usePerforce>;
