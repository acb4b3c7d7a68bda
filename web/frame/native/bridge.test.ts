import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NativeEventEnvelope, TovrenInternals } from './framework/internals';
import { invokeNative, isNative, listenNative } from './bridge';
import { redactForLog } from './standalone_bridge';
import { nativeApp, nativeEngines, nativeKvsc, nativeLocalServer, nativeP4, nativePackages, nativeSecrets, nativeSettings, nativeUpdater } from './wrappers';

interface Sent {
  command: string;
  args: Record<string, unknown>;
}

function installInternals(overrides: Partial<TovrenInternals> = {}) {
  const sent: Sent[] = [];
  const handlers = new Map<number, (envelope: NativeEventEnvelope) => void>();
  const unlistened: number[] = [];
  let nextId = 1;
  const internals: TovrenInternals = {
    invoke: async (command, args) => {
      sent.push({ command, args });
      return 'native-reply';
    },
    listen: (_event, handler) => {
      const id = nextId++;
      handlers.set(id, handler);
      return id;
    },
    unlisten: (id) => {
      unlistened.push(id);
    },
    version: async () => '0.1.38',
    ready: () => undefined,
    ...overrides,
  };
  window.__TOVREN_INTERNALS__ = internals;
  return { sent, handlers, unlistened };
}

afterEach(() => {
  delete window.__TOVREN_INTERNALS__;
  vi.restoreAllMocks();
});

// Each wrapper call and the argument object it must send, in key order.
const NORMALISATION: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ['setProfile of empty texts', () => nativeLocalServer.setProfile('', '', ''), 'set_local_server_user_profile', { userId: null, displayName: null, email: null }],
  ['setProfile of texts', () => nativeLocalServer.setProfile('u', 'Ada', 'a@x'), 'set_local_server_user_profile', { userId: 'u', displayName: 'Ada', email: 'a@x' }],
  ['setAuth signed out', () => nativeLocalServer.setAuth(undefined, 'https://h/api'), 'set_local_server_auth', { token: null, apiUrl: 'https://h/api' }],
  ['setPendingJoin', () => nativeLocalServer.setPendingJoin('s1'), 'set_pending_join_session', { sessionId: 's1', appId: null }],
  [
    'launchGame with only a path',
    () => nativePackages.launchGame('/g/x'),
    'launch_game',
    { executablePath: '/g/x', workingDir: '', extraArgs: [], appId: null, userId: null, displayName: null, email: null, sessionId: null, installDir: null },
  ],
  [
    'launchGame with a null working folder',
    () => nativePackages.launchGame('/g/x', null, ['-a'], 'vantrel', '', null, 'e', 's', '/g'),
    'launch_game',
    { executablePath: '/g/x', workingDir: null, extraArgs: ['-a'], appId: 'vantrel', userId: null, displayName: null, email: 'e', sessionId: 's', installDir: '/g' },
  ],
  ['kvsc sync at revision 0', () => nativeKvsc.sync('/w', 0), 'kvsc_sync', { dir: '/w', revision: 0, customCliPath: null }],
  ['kvsc sync without a revision', () => nativeKvsc.sync('/w'), 'kvsc_sync', { dir: '/w', revision: null, customCliPath: null }],
  ['kvsc changes default limit', () => nativeKvsc.getChanges('/w'), 'kvsc_get_changes', { dir: '/w', limit: 20, customCliPath: null }],
  ['kvsc launchGui with an empty folder', () => nativeKvsc.launchGui('', '/gui'), 'kvsc_launch_gui', { dir: null, customGuiPath: '/gui' }],
  ['kvsc status', () => nativeKvsc.checkStatus('', undefined), 'kvsc_check_status', { customCliPath: null, customGuiPath: null }],
  ['p4 changelists default limit', () => nativeP4.getChangelists('p', 'u', 'c', '//d/...'), 'p4_get_changelists', { port: 'p', user: 'u', client: 'c', depotPath: '//d/...', limit: 10 }],
  ['p4 changelists null limit stays null', () => nativeP4.getChangelists('p', 'u', 'c', '//d/...', null), 'p4_get_changelists', { port: 'p', user: 'u', client: 'c', depotPath: '//d/...', limit: null }],
  ['p4 sync keeps a null path', () => nativeP4.syncProject('a', 'p', 'u', 'c', null), 'p4_sync_project', { appId: 'a', port: 'p', user: 'u', client: 'c', syncPath: null }],
  ['p4 check', () => nativeP4.checkInstalled(), 'p4_check_installed', {}],
  ['godot detection passes the path unchanged', () => nativeEngines.detectGodot(''), 'detect_godot_engines', { configuredPath: '' }],
  ['launchUnreal defaults', () => nativeEngines.launchUnreal('/ue', '/p.uproject'), 'launch_unreal', { editorPath: '/ue', uprojectPath: '/p.uproject', extraArgs: [], appId: null }],
  [
    'launchGodot',
    () => nativeEngines.launchGodot('/godot', '/proj', undefined, 'vantrel', 'u1'),
    'launch_godot',
    { godotExe: '/godot', projectDir: '/proj', extraArgs: [], appId: 'vantrel', userId: 'u1', displayName: null },
  ],
  [
    'downloadPackage with a checksum after the executable',
    () =>
      nativePackages.downloadPackage({ appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sha256: 'ab12' }),
    'download_package',
    { appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sha256: 'ab12', sizeBytes: null },
  ],
  [
    'downloadPackage with the catalogue size after the checksum',
    () =>
      nativePackages.downloadPackage({ appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sizeBytes: 3145728 }),
    'download_package',
    { appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sha256: null, sizeBytes: 3145728 },
  ],
  [
    'downloadPackage sends an unknown (0) or unusable size as null',
    () =>
      nativePackages.downloadPackage({ appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sizeBytes: 0 }),
    'download_package',
    { appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sha256: null, sizeBytes: null },
  ],
  [
    'applyUpdate with the release size',
    () => nativeUpdater.applyUpdate('https://u', '1.2.0', 'ab12', 2048.5),
    'apply_launcher_update',
    { downloadUrl: 'https://u', targetVersion: '1.2.0', sha256: 'ab12', sizeBytes: null },
  ],
  [
    'applyUpdate with a whole release size',
    () => nativeUpdater.applyUpdate('https://u', '1.2.0', null, 2048),
    'apply_launcher_update',
    { downloadUrl: 'https://u', targetVersion: '1.2.0', sha256: null, sizeBytes: 2048 },
  ],
  [
    'downloadPackage without a checksum',
    () => nativePackages.downloadPackage({ appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x' }),
    'download_package',
    { appId: 'a', channel: 'c', url: 'u', version: 'v', buildNumber: 2, installDir: '/d', executableRelPath: 'x', sha256: null, sizeBytes: null },
  ],
  ['saveAppState', () => nativeSettings.saveAppState('a', { appId: 'a' }), 'update_app_state', { appId: 'a', state: { appId: 'a' } }],
  ['set_secret', () => nativeSecrets.set('web_api_token', 'v'), 'set_secret', { name: 'web_api_token', value: 'v' }],
];

describe('inside the web view', () => {
  it.each(NORMALISATION)('%s', async (_name, call, command, args) => {
    const { sent } = installInternals();
    await call();
    expect(sent).toHaveLength(1);
    expect(sent[0].command).toBe(command);
    expect(JSON.stringify(sent[0].args)).toBe(JSON.stringify(args));
  });

  it('settles exactly as the native side answers', async () => {
    installInternals({ invoke: () => Promise.reject('Executable not found at: /x') });
    expect(isNative()).toBe(true);
    await expect(nativePackages.launchGame('/x')).rejects.toBe('Executable not found at: /x');
    installInternals({ invoke: async () => null });
    expect(await invokeNative('get_installed_game', { installDir: '/d' })).toBeNull();
  });

  it('hands each delivery\'s payload to the handler until unlistened', async () => {
    const { handlers, unlistened } = installInternals();
    const seen: unknown[] = [];
    const unlisten = await listenNative('package-progress', (payload) => seen.push(payload));
    const [[id, deliver]] = [...handlers.entries()];
    deliver({ event: 'package-progress', id, payload: { appId: 'a', percentage: 5 } });
    unlisten();
    unlisten();
    deliver({ event: 'package-progress', id, payload: { appId: 'a', percentage: 6 } });
    expect(seen).toEqual([{ appId: 'a', percentage: 5 }]);
    expect(unlistened).toEqual([id]);
  });

  it('answers the version query, and "0.1.0" when it fails', async () => {
    installInternals();
    expect(await nativeApp.getVersion()).toBe('0.1.38');
    installInternals({ version: () => Promise.reject(new Error('no')) });
    expect(await nativeApp.getVersion()).toBe('0.1.0');
  });
});

describe('outside the web view', () => {
  let logged: unknown[][];
  beforeEach(() => {
    logged = [];
    vi.spyOn(console, 'log').mockImplementation((...args: unknown[]) => void logged.push(args));
  });

  it.each([
    ['get_installed_game', {}],
    ['kvsc_launch_gui', undefined],
    ['p4_check_installed', [true, 'Perforce 2023.2 Mock']],
    ['unknown_command', {}],
  ])('%s gets its canned answer', async (command, expected) => {
    expect(isNative()).toBe(false);
    expect(await invokeNative(command, { installDir: '/x' })).toEqual(expected);
    expect(logged[0][0]).toBe(`[Mock Native] ${command}`);
  });

  it('kvsc info echoes the folder it was asked about', async () => {
    expect(await nativeKvsc.getWorkspaceInfo('/w/vantrel')).toMatchObject({ root: '/w/vantrel', trackedFilesCount: 657 });
  });

  it('never delivers events and unlistening does nothing', async () => {
    const handler = vi.fn();
    const unlisten = await listenNative('game-process-exited', handler);
    expect(() => unlisten()).not.toThrow();
    expect(handler).not.toHaveBeenCalled();
    expect(await nativeApp.getVersion()).toBe('0.1.0');
  });

  it('keeps credentials out of the console', async () => {
    await nativeP4.login('ssl:p:1666', 'ada', 'hunter2');
    await nativeLocalServer.setAuth('tok-abc', 'https://h/api');
    await nativeSettings.saveSettings({
      p4Port: 'p',
      p4User: 'u',
      defaultInstallDir: '/g',
      theme: 'dark',
      aiSettings: { provider: 'claude', claudeApiKey: 'sk-1', geminiApiKey: '' },
    });
    const text = JSON.stringify(logged);
    for (const secret of ['hunter2', 'tok-abc', 'sk-1']) expect(text).not.toContain(secret);
    expect(logged[0][1]).toEqual({ port: 'ssl:p:1666', user: 'ada', password: '[redacted]' });
    expect(redactForLog({ value: 'v', name: 'web_api_token' }, 'set_secret')).toEqual({ value: '[redacted]', name: 'web_api_token' });
  });
});
