// The stand-in web API's data, all in memory. Tests may read and change it directly.
import { randomBytes } from 'node:crypto';

export type Json = Record<string, unknown>;

export interface StoredUser {
  id: string;
  email: string;
  displayName: string;
  globalRole: string;
  projectAccess: Record<string, string>;
  tovrenBucks: number;
  avatarUrl?: string;
  createdAt: string;
  password: string;
}

export interface Upload {
  uploadId: string;
  key: string;
  appId: string;
  channel: string;
  fileName: string;
  totalBytes: number;
  parts: Map<number, Buffer>;
}

export class WebApiState {
  users: StoredUser[] = [];
  tokens = new Map<string, string>();
  apps: Json[] = [];
  follows = new Map<string, Set<string>>();
  releases: Json[] = [];
  channels: Json[] = [];
  messages: Json[] = [];
  friendships: Json[] = [];
  conversations: Json[] = [];
  dmMessages: Json[] = [];
  polls: Json[] = [];
  feedback: Json[] = [];
  tasks: Json[] = [];
  beacons: Json[] = [];
  pitches: Json[] = [];
  votes: Json[] = [];
  presence = new Map<string, { activity: unknown; online: boolean; at: string }>();
  voiceParticipants = new Map<string, Set<string>>();
  voiceSignals: Json[] = [];
  uploads = new Map<string, Upload>();
  builds: Json[] = [];
  private m_nextId = 1;

  nextId(prefix: string): string {
    return `${prefix}_${this.m_nextId++}`;
  }

  now(): string {
    return new Date().toISOString();
  }

  addUser(fields: Partial<StoredUser> & { email: string; password: string }): StoredUser {
    const user: StoredUser = {
      id: fields.id ?? this.nextId('user'),
      displayName: fields.displayName ?? fields.email.split('@')[0],
      globalRole: fields.globalRole ?? 'playtester',
      projectAccess: fields.projectAccess ?? {},
      tovrenBucks: fields.tovrenBucks ?? 0,
      createdAt: this.now(),
      ...fields,
    };
    this.users.push(user);
    return user;
  }

  issueToken(user: StoredUser): string {
    const token = randomBytes(18).toString('base64url');
    this.tokens.set(token, user.id);
    return token;
  }

  userForToken(token: string | null): StoredUser | null {
    if (!token) return null;
    const id = this.tokens.get(token);
    return this.users.find((user) => user.id === id) ?? null;
  }

  findUser(idOrEmail: string): StoredUser | null {
    const needle = idOrEmail.toLowerCase();
    return this.users.find((user) => user.id === idOrEmail || user.email.toLowerCase() === needle) ?? null;
  }
}

export function publicUser(user: StoredUser): Json {
  const { password: _password, ...rest } = user;
  return rest;
}

// A small starting world: an administrator, a playtester and one title.
export function seedState(state: WebApiState): void {
  state.addUser({ id: 'user_admin', email: 'admin@tovren.test', password: 'admin-password', displayName: 'Studio Admin', globalRole: 'admin', tovrenBucks: 500 });
  state.addUser({ id: 'user_player', email: 'player@tovren.test', password: 'player-password', displayName: 'Pat Player', globalRole: 'playtester', tovrenBucks: 20 });
  state.apps.push({
    id: 'standin-quest',
    name: 'Stand-in Quest',
    tagline: 'A title served by the test web API.',
    description: 'Used by the page and launcher tests.',
    iconUrl: '',
    bannerUrl: '',
    defaultAccess: 'public',
    userAccessLevel: 'playtester',
    tags: ['Test'],
    packagedConfig: { enabled: false, executableRelativePath: '', channels: {} },
  });
}
