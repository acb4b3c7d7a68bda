// Which stored entries are the page's durable data, kept in the page store rather than in local
// storage: the signed-in account, the catalogue copies and followed titles, kept chat messages,
// task lists and pitch votes, each with the keys of every account (the base, "@" and an id),
// and the mark that the copies of earlier builds were handed to an account. The names are
// written out here, so that the page's first module needs none of the modules that use them.
const USER = 'tovren_launcher_user';
const APPS = 'tovren_launcher_local_apps';
const FOLLOWS = 'tovren_launcher_local_follows';
const CHAT = 'tovren_launcher_chat_';
const TASKS = 'tovren_launcher_tasks_';
const VOTES = 'tovren_launcher_local_pitch_votes';

const DURABLE_KEYS = [USER, APPS, FOLLOWS, 'tovren_launcher_shared_copies_adopted'];
const DURABLE_PREFIXES = [CHAT, TASKS, VOTES];

// Read after the rest, without holding up the first screen.
export const LARGE_PREFIXES = [APPS];

const baseOf = (key: string) => key.split('@', 1)[0];

export function isDurableKey(key: string): boolean {
  return DURABLE_KEYS.includes(baseOf(key)) || DURABLE_PREFIXES.some((prefix) => key.startsWith(prefix));
}

export function isLargeKey(key: string): boolean {
  return LARGE_PREFIXES.some((prefix) => key.startsWith(prefix));
}

const NAMES: [(key: string) => boolean, string][] = [
  [(key) => baseOf(key) === USER, 'Your sign-in'],
  [(key) => baseOf(key) === APPS, 'The offline copy of the catalogue'],
  [(key) => baseOf(key) === FOLLOWS, 'Your followed games'],
  [(key) => key.startsWith(CHAT), 'Chat messages kept for Retry'],
  [(key) => key.startsWith(TASKS), 'Your task list'],
  [(key) => key.startsWith(VOTES), 'Your Greenlight votes'],
];

// What the window's notice calls the data whose write failed.
export function durableDataName(key: string): string {
  return NAMES.find(([matches]) => matches(key))?.[1] ?? 'Data of this page';
}
