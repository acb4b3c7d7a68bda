// One method per native command: argument keys in order, defaults and how absent values are
// sent. No method catches, retries or reshapes a result.
import { invokeNative, isNative, listenNative, nativeHostVersion, type UnlistenFn } from './bridge';
import { optionalByteCount, optionalText } from './normalize';
import type {
  AppLocalState,
  EngineRecord,
  InstalledGameInfo,
  KvscChangelist,
  KvscStatus,
  KvscSyncResult,
  KvscWorkspaceInfo,
  LauncherSettings,
  LauncherUpdateProgressPayload,
  P4Changelist,
  P4ConnectionStatus,
  P4Workspace,
} from './types';

type OptText = string | null | undefined;

export const nativeP4 = {
  checkInstalled: () => invokeNative<[boolean, string]>('p4_check_installed'),
  testConnection: (port: string, user: string) => invokeNative<P4ConnectionStatus>('p4_test_connection', { port, user }),
  login: (port: string, user: string, password: string) => invokeNative<string>('p4_login', { port, user, password }),
  listWorkspaces: (port: string, user: string) => invokeNative<P4Workspace[]>('p4_list_workspaces', { port, user }),
  getChangelists: (port: string, user: string, client: string, depotPath: string, limit: number | null = 10) =>
    invokeNative<P4Changelist[]>('p4_get_changelists', { port, user, client, depotPath, limit }),
  syncProject: (appId: string, port: string, user: string, client: string, syncPath: string | null | undefined) =>
    invokeNative<unknown>('p4_sync_project', { appId, port, user, client, syncPath }),
};

export const nativeEngines = {
  detectUnreal: () => invokeNative<EngineRecord[]>('detect_unreal_engines'),
  detectGodot: (configuredPath: string | null | undefined) =>
    invokeNative<EngineRecord[]>('detect_godot_engines', { configuredPath }),
  scanWorkspaceProjects: (rootDir: string, engineType: string) =>
    invokeNative<string[]>('scan_workspace_projects', { rootDir, engineType }),
  getUprojectEngine: (uprojectPath: string) => invokeNative<string | null>('get_uproject_engine', { uprojectPath }),
  launchUnreal: (editorPath: string, uprojectPath: string, extraArgs: string[] | null = [], appId?: OptText) =>
    invokeNative<number>('launch_unreal', { editorPath, uprojectPath, extraArgs, appId: optionalText(appId) }),
  launchGodot: (
    godotExe: string,
    projectDir: string,
    extraArgs: string[] | null = [],
    appId?: OptText,
    userId?: OptText,
    displayName?: OptText,
  ) =>
    invokeNative<number>('launch_godot', {
      godotExe,
      projectDir,
      extraArgs,
      appId: optionalText(appId),
      userId: optionalText(userId),
      displayName: optionalText(displayName),
    }),
  launchCustom: (
    workingDir: string,
    launchCommand: string,
    extraArgs: string[] | null = [],
    appId?: OptText,
    userId?: OptText,
    displayName?: OptText,
  ) =>
    invokeNative<number>('launch_custom', {
      workingDir,
      launchCommand,
      extraArgs,
      appId: optionalText(appId),
      userId: optionalText(userId),
      displayName: optionalText(displayName),
    }),
};

export interface DownloadPackageRequest {
  appId: string;
  channel: string;
  url: string;
  version: string;
  buildNumber: number;
  installDir: string;
  executableRelPath: string;
  // The channel's published checksum of the package, when it has one.
  sha256?: string | null;
  // The channel's declared size of the package in bytes; the download stops past it.
  sizeBytes?: number | null;
}

export const nativePackages = {
  getInstalled: (installDir: string) => invokeNative<InstalledGameInfo | null>('get_installed_game', { installDir }),
  downloadPackage: (request: DownloadPackageRequest) =>
    invokeNative<InstalledGameInfo>('download_package', {
      appId: request.appId,
      channel: request.channel,
      url: request.url,
      version: request.version,
      buildNumber: request.buildNumber,
      installDir: request.installDir,
      executableRelPath: request.executableRelPath,
      sha256: optionalText(request.sha256),
      sizeBytes: optionalByteCount(request.sizeBytes),
    }),
  launchGame: (
    executablePath: string,
    workingDir: string | null = '',
    extraArgs: string[] | null = [],
    appId?: OptText,
    userId?: OptText,
    displayName?: OptText,
    email?: OptText,
    sessionId?: OptText,
    installDir?: OptText,
  ) =>
    invokeNative<number>('launch_game', {
      executablePath,
      workingDir,
      extraArgs,
      appId: optionalText(appId),
      userId: optionalText(userId),
      displayName: optionalText(displayName),
      email: optionalText(email),
      sessionId: optionalText(sessionId),
      installDir: optionalText(installDir),
    }),
};

export const nativeLocalServer = {
  setProfile: (userId?: OptText, displayName?: OptText, email?: OptText) =>
    invokeNative<null>('set_local_server_user_profile', {
      userId: optionalText(userId),
      displayName: optionalText(displayName),
      email: optionalText(email),
    }),
  setPendingJoin: (sessionId: string, appId?: OptText) =>
    invokeNative<null>('set_pending_join_session', { sessionId, appId: optionalText(appId) }),
  setAuth: (token?: OptText, apiUrl?: OptText) =>
    invokeNative<null>('set_local_server_auth', { token: optionalText(token), apiUrl: optionalText(apiUrl) }),
};

export const nativeNotifications = {
  sendNotification: (title: string, body: string) => invokeNative<null>('send_desktop_notification', { title, body }),
};

export const nativeUpdater = {
  // `sha256` and `sizeBytes`: the release's published checksum and size of the file, when it has them.
  applyUpdate: (downloadUrl: string, targetVersion: string, sha256?: OptText, sizeBytes?: number | null) =>
    invokeNative<never>('apply_launcher_update', {
      downloadUrl,
      targetVersion,
      sha256: optionalText(sha256),
      sizeBytes: optionalByteCount(sizeBytes),
    }),
  onProgress: (handler: (payload: LauncherUpdateProgressPayload) => void): Promise<UnlistenFn> =>
    listenNative<LauncherUpdateProgressPayload>('launcher-update-progress', handler),
};

const FALLBACK_NATIVE_VERSION = '0.1.0';

export const nativeApp = {
  async getVersion(): Promise<string> {
    if (!isNative()) return FALLBACK_NATIVE_VERSION;
    try {
      const version = await nativeHostVersion();
      return typeof version === 'string' ? version : FALLBACK_NATIVE_VERSION;
    } catch {
      return FALLBACK_NATIVE_VERSION;
    }
  },
};

export const nativeKvsc = {
  checkStatus: (customCliPath?: OptText, customGuiPath?: OptText) =>
    invokeNative<KvscStatus>('kvsc_check_status', {
      customCliPath: optionalText(customCliPath),
      customGuiPath: optionalText(customGuiPath),
    }),
  getWorkspaceInfo: (dir: string, customCliPath?: OptText) =>
    invokeNative<KvscWorkspaceInfo>('kvsc_get_info', { dir, customCliPath: optionalText(customCliPath) }),
  sync: (dir: string, revision?: number | null, customCliPath?: OptText) =>
    invokeNative<KvscSyncResult>('kvsc_sync', {
      dir,
      revision: revision === undefined ? null : revision,
      customCliPath: optionalText(customCliPath),
    }),
  getChanges: (dir: string, limit: number | null = 20, customCliPath?: OptText) =>
    invokeNative<KvscChangelist[]>('kvsc_get_changes', { dir, limit, customCliPath: optionalText(customCliPath) }),
  launchGodot: (dir: string, customCliPath?: OptText) =>
    invokeNative<null>('kvsc_launch_godot', { dir, customCliPath: optionalText(customCliPath) }),
  launchGui: (dir?: OptText, customGuiPath?: OptText) =>
    invokeNative<null>('kvsc_launch_gui', { dir: optionalText(dir), customGuiPath: optionalText(customGuiPath) }),
};

export const nativeSettings = {
  getSettings: () => invokeNative<LauncherSettings>('get_launcher_settings'),
  saveSettings: (settings: LauncherSettings) => invokeNative<null>('update_launcher_settings', { settings }),
  getAppStates: () => invokeNative<Record<string, AppLocalState>>('get_app_states'),
  saveAppState: (appId: string, state: AppLocalState) => invokeNative<null>('update_app_state', { appId, state }),
};

export type SecretName = 'web_api_token' | 'ai_gemini_api_key' | 'ai_claude_api_key' | 'ai_openai_api_key';

export const SECRET_NAMES: readonly SecretName[] = [
  'web_api_token',
  'ai_gemini_api_key',
  'ai_claude_api_key',
  'ai_openai_api_key',
];

export const nativeSecrets = {
  get: (name: SecretName) => invokeNative<string | null>('get_secret', { name }),
  set: (name: SecretName, value: string) => invokeNative<null>('set_secret', { name, value }),
  delete: (name: SecretName) => invokeNative<null>('delete_secret', { name }),
};
