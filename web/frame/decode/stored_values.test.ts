// The values the page keeps in storage (or takes over from the native store) as another build,
// a hand edit or a half-written record leaves them: each is read as a record of the shape its
// readers rely on, never thrown, and what the page does not know is kept for the next write.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { harness, MemoryStorage } from '../testing/api_fakes';
import { bool, dict, fields, list, nonEmpty, nul, num, oneOf, opt, problemOf, spoilt, str, type Shape } from '../testing/record_shapes';
import { loadSettings } from '../ai/ai_settings';
import { createLocalLists } from '../catalog/local_lists';
import { createMemorySecretBackend, createSecretStore } from '../secrets/secret_store';
import { settingsToApply } from '../shell/shell_settings';
import { readVoiceSettings, VOICE_SETTINGS_KEY } from '../voice/voice_settings';

const quiet = { log: () => undefined, warn: () => undefined, error: () => undefined };

const withStored = (key: string, value: unknown) => {
  const storage = new MemoryStorage();
  if (value !== undefined) storage.setItem(key, JSON.stringify(value));
  return storage;
};

interface StoredValue {
  name: string;
  wellFormed: unknown;
  read: (value: unknown) => unknown | Promise<unknown>;
  shape: Shape;
}

const TITLE = {
  id: 'vantrel',
  name: 'Vantrel',
  tagline: 't',
  description: 'd',
  iconUrl: '',
  bannerUrl: '',
  defaultAccess: 'public',
  userAccessLevel: 'developer',
  tags: ['Godot'],
  packagedConfig: { enabled: true, executableRelativePath: 'V', channels: { playtest: { version: '1', buildNumber: 1, downloadUrl: 'u', sizeBytes: 1, releaseNotes: '', updatedAt: '' } } },
};

const STORED: StoredValue[] = [
  {
    name: 'the local title list',
    wellFormed: [TITLE, { ...TITLE, id: 'sodrick' }],
    read: (value) => createLocalLists(withStored('tovren_launcher_local_apps', value), quiet).loadLocalApps(),
    shape: list(fields({ id: nonEmpty, name: str, tags: list(str), defaultAccess: oneOf('public', 'invite_only'), packagedConfig: opt(fields({ enabled: bool, channels: dict(fields({ buildNumber: num, version: str })) })) })),
  },
  {
    name: 'the followed titles',
    wellFormed: ['vantrel', 'sodrick'],
    read: (value) => createLocalLists(withStored('tovren_launcher_local_follows', value), quiet).loadLocalFollows(),
    shape: list(nonEmpty),
  },
  {
    name: 'the signed-in account',
    wellFormed: { id: 'u1', email: 'e', displayName: 'Pat', globalRole: 'user', projectAccess: { vantrel: 'developer' }, tovrenBucks: 3 },
    read: (value) => {
      const h = harness();
      h.storage.setItem('tovren_launcher_user', JSON.stringify(value));
      return h.client.getCurrentUser();
    },
    shape: nul(fields({ id: nonEmpty, email: str, displayName: str, globalRole: oneOf('admin', 'user', 'playtester'), projectAccess: dict(str), tovrenBucks: num })),
  },
  {
    name: "a channel's kept messages",
    wellFormed: [{ id: 'm1', channelId: 'c1', appId: 'vantrel', userId: 'u1', userName: 'Pat', userRole: 'admin', content: 'hi', createdAt: '2026' }],
    read: async (value) => {
      const h = harness();
      h.storage.setItem('tovren_launcher_chat_c1', JSON.stringify(value));
      h.reply(() => ({ throws: new TypeError('Failed to fetch') }));
      return h.client.getChatMessages('c1');
    },
    shape: list(fields({ id: nonEmpty, userName: str, userRole: str, content: str, createdAt: str })),
  },
  {
    name: "a title's kept tasks",
    wellFormed: [{ id: 't1', appId: 'vantrel', title: 'Fix', status: 'review', priority: 'low', category: 'bug', description: null }],
    read: async (value) => {
      const h = harness();
      h.storage.setItem('tovren_launcher_tasks_vantrel', JSON.stringify(value));
      return h.client.getDeveloperTasks('vantrel');
    },
    shape: list(fields({ id: nonEmpty, title: str, status: oneOf('todo', 'in_progress', 'review', 'done'), priority: str, category: str, description: opt(nul(str)) })),
  },
  {
    name: 'the voice settings',
    wellFormed: { inputDeviceId: 'mic', outputDeviceId: 'default', inputMode: 'push_to_talk', pttKey: 'KeyV', vadSensitivity: 60, echoCancellation: false, noiseSuppression: true, autoGainControl: true, outputVolume: 80, inputVolume: 90 },
    read: (value) => readVoiceSettings(withStored(VOICE_SETTINGS_KEY, value)),
    shape: fields({
      inputDeviceId: str,
      outputDeviceId: str,
      inputMode: oneOf('voice_activity', 'push_to_talk'),
      pttKey: str,
      vadSensitivity: num,
      echoCancellation: bool,
      noiseSuppression: bool,
      autoGainControl: bool,
      outputVolume: num,
      inputVolume: num,
    }),
  },
  {
    name: 'the assistant settings',
    wellFormed: { provider: 'claude', claudeModel: 'claude-x', customSystemPrompt: 'Be brief', temperature: 0.4, enableContextInjection: false, useCustomModel: true, customModelId: 'm' },
    read: (value) => loadSettings({ storage: withStored('tovren_launcher_ai_settings', value), secrets: createSecretStore(createMemorySecretBackend(), quiet), logger: quiet }),
    shape: fields({
      provider: oneOf('gemini', 'claude', 'openai'),
      geminiModel: str,
      claudeModel: str,
      openaiModel: str,
      customSystemPrompt: str,
      temperature: num,
      enableContextInjection: bool,
      useCustomModel: bool,
      customModelId: str,
    }),
  },
  {
    name: 'the launcher settings the shell takes over',
    wellFormed: { p4Port: 'ssl:h:1666', p4User: 'pat', defaultInstallDir: '/g', unrealEnginePaths: { '5.8': '/ue' }, apiUrl: 'https://a', theme: 'dark', desktopNotificationsEnabled: true, uiScale: 110 },
    read: (value) => settingsToApply(value, 100, null)?.settings ?? null,
    shape: nul(fields({ p4Port: nonEmpty, p4User: str, defaultInstallDir: str, theme: str, unrealEnginePaths: opt(dict(str)), desktopNotificationsEnabled: opt(bool), uiScale: num })),
  },
];

describe('stored values of the wrong shape', () => {
  it.each(STORED.map((entry) => [entry.name, entry] as const))('%s: the well-formed value reads as stored', async (_name, entry) => {
    expect(problemOf(entry.shape, await entry.read(entry.wellFormed))).toBeNull();
  });

  it.each(STORED.map((entry) => [entry.name, entry] as const))('%s: a spoilt value reads as a well-typed record', async (_name, entry) => {
    await fc.assert(
      fc.asyncProperty(spoilt(entry.wellFormed), async (value) => {
        const problem = problemOf(entry.shape, await entry.read(value));
        if (problem) throw new Error(`${problem}\nstored: ${JSON.stringify(value)}`);
      }),
      { numRuns: 80 },
    );
  });
});

describe('what a read keeps and what it mends', () => {
  it.each<[string, unknown, Record<string, unknown>]>([
    ['a volume above 100 is 100, one below 0 is 0', { outputVolume: 250, inputVolume: -3 }, { outputVolume: 100, inputVolume: 0 }],
    ['an unknown input mode is voice activity', { inputMode: 'always_on' }, { inputMode: 'voice_activity' }],
    ['a null device is the default device', { inputDeviceId: null }, { inputDeviceId: 'default' }],
    ['a key of another build is kept for the next save', { noiseGate: 12 }, { noiseGate: 12 }],
  ])('voice settings: %s', (_name, stored, expected) => {
    expect(readVoiceSettings(withStored(VOICE_SETTINGS_KEY, stored))).toMatchObject(expected);
  });

  it('a stored title without an id is left out, and a list of such titles is the built-in catalogue', () => {
    const lists = createLocalLists(withStored('tovren_launcher_local_apps', [{ ...TITLE, id: '' }, { name: 'no id' }, TITLE]), quiet);
    expect(lists.loadLocalApps().map((app) => app.id)).toEqual(['vantrel']);
    const builtIn = createLocalLists(withStored('tovren_launcher_local_apps', [{ name: 'no id' }]), quiet).loadLocalApps();
    expect(builtIn.map((app) => app.id)).toContain('ombertide');
  });

  it('a title read from storage keeps the fields the page does not know', () => {
    const [app] = createLocalLists(withStored('tovren_launcher_local_apps', [{ ...TITLE, studioNotes: { pinned: true } }]), quiet).loadLocalApps();
    expect(app.studioNotes).toEqual({ pinned: true });
  });

  it('a stored account without an id is nobody signed in', () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_user', JSON.stringify({ email: 'pat@tovren.test', displayName: 'Pat' }));
    expect(h.client.getCurrentUser()).toBeNull();
  });

  it('launcher settings without a Perforce server are not taken over; a wrong-typed theme is "dark"', () => {
    expect(settingsToApply({ p4Port: 42, theme: 'light' }, 100, null)).toBeNull();
    expect(settingsToApply({ p4Port: 'ssl:h:1666', theme: null, extra: 1 }, 100, null)?.settings).toMatchObject({ theme: 'dark', extra: 1 });
  });
});
