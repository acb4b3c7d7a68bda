// The launcher settings as the shell holds them: the page's defaults until the native store
// answers, and the rule that decides whether and how a stored record is taken over.
import * as v from 'valibot';
import { DEFAULT_API_BASE_URL } from '../api/base_url';
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { decodeOr, optionalCount, optionalDictionary, optionalFlag, optionalText, record, text, type Decoder } from '../decode/fields';
import { DEFAULT_GAMES_DIR_TEXT } from '../install/install_dir';
import type { LauncherSettings } from '../native/types';

export const DEFAULT_P4_PORT = `ssl:${__TOVREN_P4_DEFAULT_HOST__}:1666`;
export const MAINTAINER_NAME = __TOVREN_MAINTAINER_NAME__.toLowerCase();

export function defaultShellSettings(uiScale: number): LauncherSettings {
  return {
    p4Port: DEFAULT_P4_PORT,
    p4User: '',
    defaultInstallDir: DEFAULT_GAMES_DIR_TEXT,
    godotExecutablePath: '',
    unrealEnginePaths: {},
    apiUrl: DEFAULT_API_BASE_URL,
    theme: 'dark',
    uiScale,
    desktopNotificationsEnabled: true,
  };
}

export function isMaintainerAccount(user: Pick<CurrentUser, 'email' | 'displayName'>, maintainer = MAINTAINER_NAME): boolean {
  const email = typeof user.email === 'string' ? user.email.toLowerCase() : '';
  const name = typeof user.displayName === 'string' ? user.displayName.toLowerCase() : '';
  return email.includes(maintainer) || name === maintainer;
}

export function maintainerP4User(maintainer = MAINTAINER_NAME): string {
  return maintainer.charAt(0).toUpperCase() + maintainer.slice(1);
}

// The Perforce user the rule below gives an account: its display name, else its e-mail name.
function accountP4User(user: Pick<CurrentUser, 'email' | 'displayName'>): string {
  const email = typeof user.email === 'string' ? user.email : '';
  return user.displayName ? user.displayName : email.split('@')[0];
}

// A copy of the settings whose empty (or maintainer's) Perforce user is replaced by the
// signed-in account's name; `changed` tells whether it was. The name the rule gave a previous
// account (`previous`, signed in before this one or before nobody) is that account's, not this
// one's: it counts as empty.
export function withAccountP4User(
  record: LauncherSettings,
  user: CurrentUser | null,
  maintainer = MAINTAINER_NAME,
  previous: CurrentUser | null = null,
): { settings: LauncherSettings; changed: boolean } {
  let p4User = typeof record.p4User === 'string' ? record.p4User : '';
  let changed = false;
  if (previous && previous.id !== user?.id && !isMaintainerAccount(previous, maintainer) && p4User !== '' && p4User === accountP4User(previous)) {
    p4User = '';
    changed = true;
  }
  const kept = { settings: changed ? { ...record, p4User } : { ...record }, changed };
  if (!user || isMaintainerAccount(user, maintainer)) return kept;
  if (p4User !== '' && p4User !== maintainerP4User(maintainer)) return kept;
  return { settings: { ...record, p4User: accountP4User(user) }, changed: true };
}

export interface SettingsToApply {
  settings: LauncherSettings;
  // The Perforce user was defaulted from the account: the record is saved before it applies.
  save: boolean;
}

const optionalPath = () => v.fallback(v.optional(v.nullable(v.string())), undefined);

// The stored record as the page reads it: a record without a Perforce server is not one the
// store wrote, and is not taken over; every other field the page reads takes its default when it
// cannot be read, and the fields it does not read pass through to the next save.
const LauncherSettingsRecord: Decoder<LauncherSettings> = record({
  p4Port: v.pipe(v.string(), v.nonEmpty()),
  p4User: text(),
  defaultInstallDir: text(),
  godotExecutablePath: optionalPath(),
  unrealEnginePaths: optionalDictionary(v.string()),
  kvscExecutablePath: optionalPath(),
  kvscGuiExecutablePath: optionalPath(),
  kvscServerUrl: optionalPath(),
  apiUrl: optionalText(),
  theme: text('dark'),
  desktopNotificationsEnabled: optionalFlag(),
  uiScale: optionalCount(),
});

// The stored record to apply, or null when it must not replace what the shell holds.
export function settingsToApply(
  reply: unknown,
  currentScale: number | undefined,
  user: CurrentUser | null,
  maintainer = MAINTAINER_NAME,
  previousUser: CurrentUser | null = null,
): SettingsToApply | null {
  const record = decodeOr(LauncherSettingsRecord, reply, null);
  if (record === null) return null;
  const { settings, changed: save } = withAccountP4User(record, user, maintainer, previousUser);
  const ownScale = typeof record.uiScale === 'number' && record.uiScale !== 0 ? record.uiScale : undefined;
  settings.uiScale = ownScale ?? (currentScale || 100);
  return { settings, save };
}

// May the account use the developer side: the tour's and the sidebar's rule. Of the titles it
// reads only these fields (the library's first screen has only them of most titles).
export function isDevPrivileged(user: CurrentUser | null, apps: readonly Pick<CatalogApp, 'canAdmin' | 'isOwner' | 'ownerId'>[]): boolean {
  if (!user) return false;
  if (user.globalRole === 'admin') return true;
  if (apps.some((app) => app.canAdmin || app.isOwner || (app.ownerId !== undefined && app.ownerId === user.id))) return true;
  const access = user.projectAccess && typeof user.projectAccess === 'object' ? Object.values(user.projectAccess) : [];
  return access.some((level) => level === 'developer' || level === 'admin');
}

// The role a profile shows for an account.
export function memberRoleFor(user: CurrentUser): 'admin' | 'playtester' | 'developer' {
  if (user.globalRole === 'admin') return 'admin';
  if (user.globalRole === 'playtester') return 'playtester';
  return 'developer';
}
