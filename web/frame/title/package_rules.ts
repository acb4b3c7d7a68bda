// Rules of a title's packaged build: which channel is chosen, sizes, and what the title view
// lists when the title brings nothing of its own.
import type { FriendsReply, FriendUser } from '../api/types';
import type { CatalogApp, Keybinding, ReleaseChannel } from '../catalog/types';
import type { InstalledGameInfo } from '../native/types';
import { shortDateText } from '../ui/locale_text';

export function initialChannelName(names: string[], saved: string | null | undefined): string {
  if (saved && names.includes(saved)) return saved;
  return names[0] ?? 'release';
}

// The choice after the title or its saved channel changed.
export function channelAfterChange(names: string[], saved: string | null | undefined, chosen: string): string {
  if (saved && names.includes(saved)) return saved;
  if (names.length > 0 && !names.includes(chosen)) return names[0];
  return chosen;
}

export function formatDownloadSize(bytes: number | null | undefined): string {
  if (typeof bytes !== 'number' || !(bytes > 0)) return '0 B';
  const units = ['B', 'KB', 'MB', 'GB', 'TB'];
  const index = Math.min(4, Math.floor(Math.log(bytes) / Math.log(1024)));
  return `${(bytes / 1024 ** index).toFixed(1)} ${units[Math.max(0, index)]}`;
}

export function executableTarget(app: CatalogApp): string {
  const relative = app.packagedConfig?.executableRelativePath;
  return relative ? relative : `${app.name}.exe`;
}

export type InstallStatus = 'Installed & Up to Date' | 'Installed (Update Ready)' | 'Not Installed Locally';

export function installStatus(isInstalled: boolean, isUpToDate: boolean): InstallStatus {
  if (!isInstalled) return 'Not Installed Locally';
  return isUpToDate ? 'Installed & Up to Date' : 'Installed (Update Ready)';
}

export function friendsPlaying(reply: FriendsReply | null | undefined, app: Pick<CatalogApp, 'id' | 'name'>): FriendUser[] {
  const entries = Array.isArray(reply?.friends) ? reply.friends : [];
  const id = app.id.toLowerCase();
  const name = app.name.toLowerCase();
  return entries
    .map((entry) => entry.user)
    .filter((user) => {
      const activity = user?.activity;
      if (!user?.isOnline || !activity || activity.type !== 'playing') return false;
      const sameId = typeof activity.appId === 'string' && activity.appId.toLowerCase() === id;
      const namesIt = typeof activity.text === 'string' && activity.text.toLowerCase().includes(name);
      return sameId || namesIt;
    });
}

export interface Objective {
  id: string;
  icon: string;
  title: string;
  reward: number;
}

const OBJECTIVE_ICONS = ['🎮', '⚡', '🏆', '🎯', '🔥'];

export function testingObjectives(app: CatalogApp): Objective[] {
  const own = Array.isArray(app.playtestObjectives) ? app.playtestObjectives : [];
  if (own.length > 0) {
    return own.map((title, i) => ({
      id: String(i + 1),
      icon: OBJECTIVE_ICONS[i % OBJECTIVE_ICONS.length],
      title,
      reward: i === 0 ? 25 : i === 1 ? 15 : 20,
    }));
  }
  return [
    { id: '1', icon: '🎮', title: 'Test 4-Player Matchmaking', reward: 25 },
    { id: '2', icon: '⚡', title: 'Verify Grapple & Physics', reward: 15 },
    { id: '3', icon: '🏆', title: 'Complete 1 Full Match', reward: 20 },
  ];
}

export function knownIssues(app: CatalogApp): string[] {
  if (Array.isArray(app.knownIssues) && app.knownIssues.length > 0) return app.knownIssues;
  return [
    'Occasional frame-drop during first-time map shader compilation.',
    'Audio mix balance between ambient music and sound effects is undergoing final tuning.',
  ];
}

export function keybindings(app: CatalogApp): Keybinding[] {
  if (Array.isArray(app.keybindings) && app.keybindings.length > 0) return app.keybindings;
  return [
    { action: 'Movement', key: 'WASD / Left Stick' },
    { action: 'Primary Action / Fire', key: 'LMB / Right Trigger' },
    { action: 'Jump / Evade', key: 'Space / A Button' },
    { action: 'Reload / Special', key: 'R / X Button' },
    { action: 'In-Game Feedback', key: 'F8' },
    { action: 'Pause / Menu', key: 'ESC / Start' },
  ];
}

export function screenshotList(app: CatalogApp): string[] {
  if (Array.isArray(app.screenshots) && app.screenshots.length > 0) return app.screenshots;
  return app.bannerUrl ? [app.bannerUrl] : [];
}

export function copilotPrompt(name: string, error: string): string {
  return `I received this error when trying to launch or install the game "${name}":\n\`\`\`\n${error}\n\`\`\`\nCan you explain what caused this and how to resolve it?`;
}

export function channelOf(channels: Record<string, ReleaseChannel>, name: string): ReleaseChannel | null {
  return Object.prototype.hasOwnProperty.call(channels, name) ? channels[name] : null;
}

export function localDate(iso: string | null | undefined): string {
  if (!iso) return '';
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '' : shortDateText(date);
}

// A reply that is not an install record (the development stand-in answers an empty object)
// counts as nothing installed.
export function installedRecord(reply: unknown): InstalledGameInfo | null {
  if (reply === null || typeof reply !== 'object') return null;
  const record = reply as Partial<InstalledGameInfo>;
  return typeof record.appId === 'string' && typeof record.buildNumber === 'number' ? (record as InstalledGameInfo) : null;
}

// What a title's install folder holds for it: its own install, or another title's (a folder
// shared with an older launcher's naming, say), which is no install of this title.
export interface FolderInstall {
  installed: InstalledGameInfo | null;
  otherTitle: string | null;
}

export function folderInstall(reply: unknown, appId: string): FolderInstall {
  const record = installedRecord(reply);
  if (!record) return { installed: null, otherTitle: null };
  return record.appId === appId ? { installed: record, otherTitle: null } : { installed: null, otherTitle: record.appId };
}

export function foreignFolderText(titleName: string, installDir: string, otherTitle: string): string {
  return `Cannot install ${titleName}: its install folder "${installDir}" holds the install of another title ("${otherTitle}"), which is left as it is.`;
}
