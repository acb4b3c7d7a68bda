// Records that native commands return and native events carry, as the page receives them.

export interface EngineRecord {
  engineType: string;
  version: string;
  executablePath: string;
  rootDir: string;
}

export interface P4ConnectionStatus {
  isInstalled: boolean;
  isReachable: boolean;
  isLoggedIn: boolean;
  serverVersion: string | null;
  message: string;
}

export interface P4Workspace {
  client: string;
  owner: string;
  host: string;
  root: string;
  stream: string | null;
  description: string;
}

export interface P4Changelist {
  changelist: number;
  date: string;
  user: string;
  client: string;
  description: string;
}

export interface P4SyncProgressPayload {
  appId: string;
  line: string;
  filesCompleted: number;
  isDone: boolean;
  error: string | null;
}

export interface KvscStatus {
  isCliInstalled: boolean;
  cliPath: string | null;
  cliVersion: string | null;
  isGuiInstalled: boolean;
  guiPath: string | null;
}

export interface KvscWorkspaceInfo {
  workspaceId: string;
  depotId: string;
  serverUrl: string;
  lastSyncRev: number;
  root: string;
  isGodotProject: boolean;
  godotProjectName: string | null;
  trackedFilesCount: number;
}

interface KvscSyncDownloadItem {
  path: string;
  revision: number;
  sizeBytes: number;
}

export interface KvscSyncResult {
  depotId: string;
  fromRevision: number;
  toRevision: number;
  downloads: KvscSyncDownloadItem[];
  deletes: string[];
}

export interface KvscChangelist {
  id: number;
  depotId: string | null;
  revision: number;
  username: string;
  description: string;
  submittedAt: string;
  filesCount: number | null;
}

export interface LauncherSettings {
  p4Port: string;
  p4User: string;
  defaultInstallDir: string;
  godotExecutablePath?: string | null;
  unrealEnginePaths?: Record<string, string>;
  kvscExecutablePath?: string | null;
  kvscGuiExecutablePath?: string | null;
  kvscServerUrl?: string | null;
  apiUrl?: string;
  theme: string;
  desktopNotificationsEnabled?: boolean;
  voiceAudioSettings?: unknown;
  aiSettings?: unknown;
  uiScale?: number;
  [key: string]: unknown;
}

export interface AppLocalState {
  appId: string;
  selectedWorkspace?: string | null;
  localPathOverride?: string | null;
  selectedChannel?: string | null;
  installedVersion?: string | null;
  installedBuildNumber?: number | null;
  installPath?: string | null;
  projectFileOverride?: string | null;
  sourceControlOverride?: string | null;
  kvscWorkspacePath?: string | null;
  selectedGodotPath?: string | null;
  customLaunchCommand?: string | null;
  [key: string]: unknown;
}

export interface InstalledGameInfo {
  appId: string;
  channel: string;
  version: string;
  buildNumber: number;
  installDir: string;
  executablePath: string;
  installedAt: string;
  // Why the folder no longer holds this build whole: an install over it stopped midway.
  incomplete?: string;
}

export interface PackageProgressPayload {
  appId: string;
  bytesDownloaded: number;
  totalBytes: number;
  stage: 'downloading' | 'extracting' | 'finished' | string;
  percentage: number;
  error: string | null;
}

export interface LauncherUpdateProgressPayload {
  bytesDownloaded: number;
  totalBytes: number;
  stage: 'downloading' | 'restarting' | string;
  percentage: number;
  error: string | null;
}

export interface GameProcessExitedPayload {
  appId: string | null;
  pid: number;
}

export interface ActiveSession {
  appId: string | null;
  sessionId: string | null;
  maxPlayers: number | null;
  currentPlayers: number | null;
  isJoinable: boolean;
  status: string | null;
  metadata: unknown;
}

// Names of the native events the page listens to.
export const NATIVE_EVENTS = {
  p4SyncProgress: 'p4-sync-progress',
  packageProgress: 'package-progress',
  launcherUpdateProgress: 'launcher-update-progress',
  gameProcessExited: 'game-process-exited',
  gameSessionUpdated: 'game-session-updated',
  gameSessionCleared: 'game-session-cleared',
  matchBeaconCreated: 'match-beacon-created',
  matchBeaconCancelled: 'match-beacon-cancelled',
  matchJoinedFromGame: 'match-joined-from-game',
  inGameFeedbackReceived: 'in-game-feedback-received',
  appCloseRequested: 'app-close-requested',
} as const;
