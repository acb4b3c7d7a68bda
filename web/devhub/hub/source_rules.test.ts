import { describe, expect, it } from 'vitest';
import type { CurrentUser } from '../../frame/api/types';
import type { EngineRecord, P4Workspace } from '../../frame/native/types';
import { chooseEngine, engineOptionLabel, projectFileAfterScan } from './engine_rules';
import { syncCounts } from './kvsc_rules';
import { changelistDepotPath, connectionProblem, defaultP4User, fallbackWorkspace, syncPath, syncStartLine } from './p4_rules';
import { buildIntegrationPrompt } from './sdk_prompt';

const ws = (client: string, stream: string | null = null): P4Workspace => ({ client, owner: '', host: '', root: `D:/${client}`, stream, description: '' });
const engine = (version: string, executablePath: string): EngineRecord => ({ engineType: 'godot', version, executablePath, rootDir: '' });
const user = (fields: Partial<CurrentUser>) => ({ id: 'u1', email: 'pat.k@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0, ...fields }) as CurrentUser;

describe('the workspace chosen when the saved one is missing', () => {
  const list = [ws('Team_Main'), ws('build_vantrel_ws')];
  it.each([
    ['vantrel', 'build_vantrel_ws'],
    ['vant-rel', 'build_vantrel_ws'],
    ['ombertide', 'Team_Main'],
  ])('title %s takes %s', (appId, expected) => {
    expect(fallbackWorkspace(list, appId)).toBe(expected);
  });
  it('an empty list chooses nothing', () => {
    expect(fallbackWorkspace([], 'vantrel')).toBeNull();
  });
});

describe('Perforce paths', () => {
  it.each([
    [ws('a', '//Stream/Main '), '//depot/game/...', '//Stream/Main/...'],
    [ws('a'), '//depot/game/...', '//depot/game/...'],
    [undefined, undefined, '...'],
  ])('changelists of %o with depot %s query %s', (workspace, depot, expected) => {
    expect(changelistDepotPath(workspace, depot)).toBe(expected);
  });

  it.each([
    ['//depot/game/...', 1234, '//depot/game/...@1234'],
    [undefined, 1234, '//...@1234'],
    ['//depot/game/...', undefined, '//depot/game/...'],
    [undefined, undefined, undefined],
  ])('syncing %s to %s uses %s', (depot, changelist, expected) => {
    expect(syncPath(depot, changelist)).toBe(expected);
  });

  it('names the changelist in the first console line', () => {
    expect(syncStartLine('ws1')).toBe('Starting sync for client ws1...');
    expect(syncStartLine('ws1', 1234)).toBe('Starting sync for client ws1 to CL @1234...');
  });
});

describe('why the connection test found no usable Perforce server', () => {
  const PORT = 'ssl:203.0.113.10:1666';
  const TIMED_OUT =
    'Failed to connect to Perforce server: Perforce client error:\n\tConnect to server failed; check $P4PORT.\n\tTCP connect to ssl:203.0.113.10:1666 failed.\n\tconnect: 203.0.113.10:1666: Connection timed out';
  const cases: [string, { isInstalled: boolean; isReachable: boolean; message: string } | null, string | null][] = [
    ['nothing tested yet', null, null],
    ['a server that answered', { isInstalled: true, isReachable: true, message: 'Connected to server, but user session is expired or not logged in.' }, null],
    ['no p4 program', { isInstalled: false, isReachable: false, message: 'Perforce command line client (p4) is not found in PATH.' }, 'Perforce command line client (p4) is not found in PATH.'],
    ['no server at the address', { isInstalled: true, isReachable: false, message: TIMED_OUT }, `No Perforce server answered at ${PORT}. ${TIMED_OUT}`],
    ['a refused connection', { isInstalled: true, isReachable: false, message: 'Failed to connect to Perforce server: connect: 127.0.0.1:1666: Connection refused' }, `No Perforce server answered at ${PORT}. Failed to connect to Perforce server: connect: 127.0.0.1:1666: Connection refused`],
    ['p4 failing without a word', { isInstalled: true, isReachable: false, message: '' }, `No Perforce server answered at ${PORT}.`],
    ['a server that answered and refused', { isInstalled: true, isReachable: false, message: 'Failed to connect to Perforce server: SSL receive failed.' }, 'Failed to connect to Perforce server: SSL receive failed.'],
    ['a test that could not run', { isInstalled: false, isReachable: false, message: '' }, `The Perforce server at ${PORT} could not be reached.`],
  ];
  it.each(cases)('%s', (_name, status, expected) => {
    expect(connectionProblem(status, PORT)).toBe(expected);
  });
});

describe('the default Perforce user', () => {
  it.each([
    ['the account name for an empty setting', user({}), '', 'Pat'],
    ['the e-mail name when the account has no display name', user({ displayName: '' }), '', 'pat.k'],
    ["the account over the maintainer's shipped name", user({}), 'Keeper', 'Pat'],
    ['the setting when it names someone else', user({}), 'alex', 'alex'],
    ["the setting for the maintainer's own account", user({ email: 'keeper@x.test' }), 'Keeper', 'Keeper'],
    ['the setting when signed out', null, 'alex', 'alex'],
    ['empty when signed out without a setting', null, '', ''],
  ])('%s', (_case, account, setting, expected) => {
    expect(defaultP4User(account, setting, 'keeper')).toBe(expected);
  });
});

describe('the editor a title opens with', () => {
  const godot = [engine('Godot 4.2.2', 'C:/Godot/4.2/godot.exe'), engine('Godot 4.3.0', 'C:/Godot/4.3/godot.exe')];
  it.each([
    ['the label holding the version', godot, { engineVersion: '4.3' }, 'C:/Godot/4.3/godot.exe'],
    ['the path holding the version without dots', [engine('Godot', 'C:/a/godot.exe'), engine('Godot', 'C:/godot43/godot.exe')], { engineVersion: '4.3' }, 'C:/godot43/godot.exe'],
    ['the saved editor in another letter case', godot, { savedGodotPath: 'c:/godot/4.2/GODOT.exe', engineVersion: '4.3' }, 'C:/Godot/4.2/godot.exe'],
    ['the configured editor', godot, { godotSetting: 'C:/Godot/4.3/godot.exe' }, 'C:/Godot/4.3/godot.exe'],
    ['else the first', godot, {}, 'C:/Godot/4.2/godot.exe'],
  ])('Godot: %s', (_case, list, input, expected) => {
    expect(chooseEngine(list, { godotLike: true, ...input })).toBe(expected);
  });

  it('Unreal takes the exact version, else the first; an empty list chooses nothing', () => {
    const unreal = [engine('5.3', 'E:/UE_5.3/UnrealEditor.exe'), engine('5.4', 'E:/UE_5.4/UnrealEditor.exe')];
    expect(chooseEngine(unreal, { godotLike: false, engineVersion: '5.4' })).toBe('E:/UE_5.4/UnrealEditor.exe');
    expect(chooseEngine(unreal, { godotLike: false, engineVersion: '5' })).toBe('E:/UE_5.3/UnrealEditor.exe');
    expect(chooseEngine([], { godotLike: true })).toBeNull();
  });

  it('names a source build "Custom Engine Build"', () => {
    expect(engineOptionLabel(engine('{A1B2}', 'E:/src/UnrealEditor.exe'))).toBe('Custom Engine Build (E:/src/UnrealEditor.exe)');
    expect(engineOptionLabel(engine('5.4', 'E:/x'))).toBe('5.4 (E:/x)');
  });
});

describe('the project file after a scan', () => {
  const found = ['Tools/Tool.uproject', 'Game/Game.uproject'];
  it.each([
    ['the configured file when nothing is saved', found, '', 'Game/Game.uproject', 'Game/Game.uproject'],
    ['the saved file when it was found', found, 'Tools/Tool.uproject', 'Game/Game.uproject', 'Tools/Tool.uproject'],
    ['the first found when the saved one is gone', found, 'Old.uproject', 'Missing.uproject', 'Tools/Tool.uproject'],
    ['the saved file when nothing is found', [], 'Old.uproject', 'Game/Game.uproject', 'Old.uproject'],
    ['the configured file when nothing is found or saved', [], '', 'Game/Game.uproject', 'Game/Game.uproject'],
    ['empty with nothing at all', [], '', undefined, ''],
  ])('%s', (_case, list, current, configured, expected) => {
    expect(projectFileAfterScan(list, current, configured)).toBe(expected);
  });
});

describe('kvsc sync counts', () => {
  it('counts missing lists as none', () => {
    expect(syncCounts({ fromRevision: 1, toRevision: 2 })).toEqual({ downloaded: 0, deleted: 0 });
    expect(syncCounts({ downloads: [{ path: 'a', revision: 2, sizeBytes: 1 }], deletes: ['b', 'c'] })).toEqual({ downloaded: 1, deleted: 2 });
  });
});

describe('the integration prompt', () => {
  it('names the title as given and the loopback routes the server serves', () => {
    const text = buildIntegrationPrompt({ id: 'vantrel', name: 'The "Best" Game' });
    const lines = text.split('\n');
    expect(lines[0]).toBe('# Orvel (Tovren Launcher) Local Loopback IPC Integration Prompt');
    expect(lines[1]).toBe('You are integrating the game "The "Best" Game" (appId: "vantrel") with Orvel\'s zero-dependency Local Loopback HTTP Server.');
    expect(lines).toContain('- `TOVREN_LAUNCHER_APP_ID=vantrel`');
    expect(lines[7]).toBe('');
    expect(text).toContain('`{ "appId": "vantrel", "sessionId": "<lobby-id>", "maxPlayers": 4, "currentPlayers": 1, "isJoinable": true, "status": "In Lobby" }`');
    expect(text).toContain('`{ "appId": "vantrel", "category": "bug", "title": "...", "content": "...", "metadata": { "fps": 60, "map": "..." } }`');
    expect(text).toContain('(`GET /api/identity`)');
    expect(text).toContain('(`GET /api/pending-join`)');
    expect(lines[lines.length - 1].startsWith('5. In-Game F8 Bug & Feedback Reporter (`POST /api/feedback`): Send `')).toBe(true);
    expect(text.length).toBeGreaterThan(1600);
    expect(text.length).toBeLessThan(2100);
  });
});
