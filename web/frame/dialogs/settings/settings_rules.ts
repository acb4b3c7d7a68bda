// The settings dialog's rules: which tabs an account sees, what a saved record holds, and how
// the results of its actions read.
import type { AiSettings } from '../../ai/ai_service';
import { DEFAULT_API_BASE_URL } from '../../api/base_url';
import type { CurrentUser, LauncherRelease } from '../../api/types';
import type { KvscStatus, LauncherSettings } from '../../native/types';
import { SETTINGS_TABS, settingsTabFor, type SettingsTab } from '../../shell/navigation';

export interface ActionMessage {
  type: 'success' | 'error';
  text: string;
}

export const isPlaytester = (user: CurrentUser | null): boolean => user?.globalRole === 'playtester';

const TAB_LABELS: Record<SettingsTab, string> = {
  account: 'Profile & Account',
  source_control: 'Source Control',
  engines_storage: 'Engines & Storage',
  network_updates: 'Network & Updates',
  voice_audio: 'Voice & Audio',
  ai_assistant: 'AI Assistant',
};

export function tabsFor(playtester: boolean): { id: SettingsTab; label: string }[] {
  return SETTINGS_TABS.filter((id) => !(playtester && id === 'source_control')).map((id) => ({
    id,
    label: playtester && id === 'engines_storage' ? 'Game Storage' : TAB_LABELS[id],
  }));
}

// The tab to show for any requested value. A playtester asked for a tab they do not have
// sees the first tab instead of an empty body.
export function shownTab(requested: unknown, playtester: boolean): SettingsTab {
  const tab = settingsTabFor(requested);
  return tabsFor(playtester).some((entry) => entry.id === tab) ? tab : 'account';
}

export function headingFor(playtester: boolean): { title: string; subtitle: string } {
  return playtester
    ? { title: 'Playtester Preferences', subtitle: 'Manage your account, display name, installation directory, and updates' }
    : { title: 'Launcher & Developer Settings', subtitle: 'Manage account, Perforce, KVSC, engines, and launcher preferences' };
}

// The record handed to the shell: the assistant's settings go along without the provider
// keys, which stay in the assistant's own store.
export function settingsForSave(working: LauncherSettings, assistant: AiSettings): LauncherSettings {
  const { geminiApiKey: _gemini, claudeApiKey: _claude, openaiApiKey: _openai, ...withoutKeys } = assistant;
  return { ...working, aiSettings: withoutKeys };
}

// The trimmed display name when it would change the account's, else null.
export function changedDisplayName(field: string, user: CurrentUser | null): string | null {
  const name = field.trim();
  return name !== '' && name !== (user?.displayName ?? '') ? name : null;
}

export function displayNameProblem(name: string): string | null {
  return name.length < 2 ? 'Display name must be at least 2 characters.' : null;
}

export function avatarUpdatedText(sizeBytes: number): string {
  return `Avatar updated! (${Math.round(sizeBytes / 1024)} KB auto-scaled)`;
}

export type BadgeTone = 'red' | 'purple' | 'blue';

export function studioRole(globalRole: string | null | undefined): { label: string; tone: BadgeTone } {
  if (globalRole === 'admin') return { label: 'Orvel Manager', tone: 'red' };
  const label = globalRole ? globalRole.charAt(0).toUpperCase() + globalRole.slice(1) : 'Playtester';
  return { label, tone: globalRole === 'user' ? 'purple' : 'blue' };
}

export const SCALE_PRESETS: readonly { label: string; value: number }[] = [
  { label: 'Compact', value: 90 },
  { label: 'Default', value: 100 },
  { label: 'Cozy', value: 108 },
  { label: 'Large', value: 115 },
  { label: 'Extra Large', value: 125 },
];

export const shownScale = (uiScale: unknown): number => (typeof uiScale === 'number' && Number.isFinite(uiScale) && uiScale !== 0 ? uiScale : 100);

export function sliderScale(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && value !== 0 ? value : 100;
}

export const KVSC_NOT_FOUND: KvscStatus = { isCliInstalled: false, cliPath: null, cliVersion: null, isGuiInstalled: false, guiPath: null };

export function kvscStatusLines(status: KvscStatus): { cli: string; cliFound: boolean; gui: string; guiFound: boolean } {
  return {
    cli: `CLI: ${status.isCliInstalled ? status.cliVersion || 'Available' : 'Not Detected'}`,
    cliFound: status.isCliInstalled,
    gui: `GUI App: ${status.isGuiInstalled ? 'Available' : 'Not Found'}`,
    guiFound: status.isGuiInstalled,
  };
}

// The web API address the field shows and the connection test probes.
export const apiAddress = (apiUrl: string | null | undefined): string => (apiUrl ? apiUrl : DEFAULT_API_BASE_URL);

export function connectionResultText(result: { success: boolean; message?: string }): string {
  return result.message || (result.success ? 'Connected successfully' : 'Connection failed');
}

export const versionText = (currentVersion: string): string => `v${currentVersion || '0.1.0'}`;

export function updateStatusText(availableUpdate: LauncherRelease | null, checkError: string | null): string {
  if (availableUpdate) return `Update v${availableUpdate.version} is available!`;
  return checkError ?? 'Running the latest desktop build';
}

export type UpdateButton = { kind: 'install'; label: string } | { kind: 'check' } | { kind: 'none' };

export function updateButton(availableUpdate: LauncherRelease | null, canInstall: boolean, canCheck: boolean): UpdateButton {
  if (availableUpdate && canInstall) return { kind: 'install', label: `Install v${availableUpdate.version}` };
  return canCheck ? { kind: 'check' } : { kind: 'none' };
}

export const TEST_NOTIFICATION = {
  title: '🎮 Test Notification: Tovren Launcher',
  body: 'Desktop OS notifications are active! You will receive match alerts and incoming messages.',
};

// The success text names where the system shows the notification.
export function notificationSentText(userAgent: string): string {
  return /Windows/.test(userAgent)
    ? 'Notification sent! Check your Windows desktop & Action Center.'
    : 'Notification sent! Check your Linux desktop notifications.';
}

export function notificationErrorText(error: unknown): string {
  const message = error !== null && typeof error === 'object' ? (error as { message?: unknown }).message : undefined;
  return `Notification error: ${typeof message === 'string' && message !== '' ? message : String(error)}`;
}
