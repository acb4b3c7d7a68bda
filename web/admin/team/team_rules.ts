// The rules of the Team & Permissions tab: role looks, the access matrix, the saved
// assignments, the currency texts and the temporary passwords.
import type { CatalogApp } from '../../frame/catalog/types';
import type { AccessAssignment, AdminUser } from '../../frame/api/admin';

export interface RoleLook {
  badge: string;
  detailLabel: string;
  newAccountLabel: string;
  colour: 'blue' | 'purple' | 'red';
}

export const GLOBAL_ROLES: { value: string; look: RoleLook }[] = [
  {
    value: 'playtester',
    look: {
      badge: 'playtester',
      detailLabel: 'Playtester (Non-developer playtest access)',
      newAccountLabel: 'Playtester (Default - Non-developer playtest access)',
      colour: 'blue',
    },
  },
  {
    value: 'user',
    look: {
      badge: 'user',
      detailLabel: 'Studio Member / Developer (Project-specific permissions)',
      newAccountLabel: 'Studio Member / Developer (Project-specific)',
      colour: 'purple',
    },
  },
  {
    value: 'admin',
    look: {
      badge: 'Orvel Manager',
      detailLabel: 'Orvel Manager (Full access to all games & settings)',
      newAccountLabel: 'Administrator (Full Access)',
      colour: 'red',
    },
  },
];

// A stored role outside the table is shown as its raw text, coloured like "user".
export function roleLook(role: string): RoleLook {
  const known = GLOBAL_ROLES.find((entry) => entry.value === role);
  return known ? known.look : { badge: role, detailLabel: role, newAccountLabel: role, colour: 'purple' };
}

export const ROLE_CLASSES: Record<RoleLook['colour'], string> = {
  blue: 'border-sky-500/40 bg-sky-500/15 text-sky-300',
  purple: 'border-purple-500/40 bg-purple-500/15 text-purple-300',
  red: 'border-rose-500/40 bg-rose-500/15 text-rose-300',
};

export const MATRIX_BUTTONS: { label: string; level: string; litFor: string[]; tooltip: string }[] = [
  { label: 'Developer', level: 'developer', litFor: ['developer', 'admin'], tooltip: 'Full access to Perforce depot/stream sync and game engine launch' },
  { label: 'Playtester', level: 'playtester', litFor: ['playtester'], tooltip: 'Access only to packaged builds and play (Developer Hub is hidden)' },
  { label: 'No Access', level: 'none', litFor: ['none'], tooltip: "Game is completely hidden from user's launcher library" },
];

export type AccessMap = Record<string, string>;

// A global administrator without an entry for a title has full access to it.
export function buildAccessMap(account: Pick<AdminUser, 'globalRole' | 'projectAccess'>, apps: CatalogApp[]): AccessMap {
  const map: AccessMap = {};
  for (const app of apps) {
    const stored = account.projectAccess?.[app.id];
    map[app.id] = stored ? stored : account.globalRole === 'admin' ? 'admin' : 'none';
  }
  return map;
}

export function matrixLevel(map: AccessMap, appId: string, editedRole: string): string {
  return map[appId] ?? (editedRole === 'admin' ? 'admin' : 'none');
}

// Every title is sent, "none" included, so that a removed access is removed on the server too.
export function accessAssignments(map: AccessMap): AccessAssignment[] {
  return Object.entries(map).map(([appId, accessLevel]) => ({ appId, accessLevel }));
}

export const ADJUSTMENT_PRESETS = [50, 100, 250, 500, 1000, -50, -100];
export const BOUNTY_PRESETS = [25, 50, 100, 250];

// Number fields give 0 for text that is not a whole number.
export function parseWholeNumber(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : 0;
}

export function signedAmount(amount: number): string {
  return amount > 0 ? `+${amount}` : String(amount);
}

export function formatBucks(value: number | undefined): string {
  return (value ?? 0).toLocaleString();
}

export function adjustmentMessage(newBalance: number, amount: number): string {
  return `Success! New balance: ${formatBucks(newBalance)} XQ (${signedAmount(amount)})`;
}

export function adjustmentReason(memo: string): string {
  return memo === '' ? 'Admin adjustment' : memo;
}

const FIRST_WORDS = ['Amber', 'Brisk', 'Cobalt', 'Dusky', 'Ember', 'Frosty', 'Golden', 'Hollow'];
const SECOND_WORDS = ['Falcon', 'Harbor', 'Lantern', 'Meadow', 'Otter', 'Quarry', 'Summit', 'Willow'];

// Uniform in [0, n) from the system's generator, rejecting the top slice that would bias it.
type RandomFill = (values: Uint32Array<ArrayBuffer>) => void;

function randomBelow(n: number, random: RandomFill): number {
  const limit = Math.floor(0x1_0000_0000 / n) * n;
  const draw = new Uint32Array(1);
  for (;;) {
    random(draw);
    if (draw[0] < limit) return draw[0] % n;
  }
}

export function generateTemporaryPassword(random: RandomFill = (values) => void crypto.getRandomValues(values)): string {
  const first = FIRST_WORDS[randomBelow(FIRST_WORDS.length, random)];
  const second = SECOND_WORDS[randomBelow(SECOND_WORDS.length, random)];
  const digits = 1000 + randomBelow(9000, random);
  return `${first}-${second}-${digits}!`;
}

// Shown when the account list cannot be loaded; operations on them still go to the web API.
export function sampleAccounts(apps: CatalogApp[]): AdminUser[] {
  const [first, second] = apps;
  const access = (entries: [CatalogApp | undefined, string][]) =>
    Object.fromEntries(entries.filter((entry): entry is [CatalogApp, string] => Boolean(entry[0])).map(([app, level]) => [app.id, level]));
  return [
    { id: 'sample_admin', email: 'studio.lead@tovren.example', displayName: 'Studio Lead', globalRole: 'admin', projectAccess: {}, tovrenBucks: 0 },
    { id: 'sample_developer', email: 'dev.member@tovren.example', displayName: 'Dev Member', globalRole: 'user', projectAccess: access([[first, 'developer'], [second, 'playtester']]), tovrenBucks: 0 },
    { id: 'sample_playtester', email: 'playtester@tovren.example', displayName: 'Guest Playtester', globalRole: 'user', projectAccess: access([[first, 'playtester']]), tovrenBucks: 0 },
  ];
}
