import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppLocalState, LauncherSettings, P4SyncProgressPayload } from '../frame/native/types';
import type { CatalogApp } from '../frame/catalog/types';
import type { CurrentUser } from '../frame/api/types';
import { DeveloperHub, type DeveloperHubProps } from './DeveloperHub';
import { resetHubCaches, STATUS_CACHE_TTL_MS } from './hub/status_cache';

const native = vi.hoisted(() => ({
  p4: { testConnection: vi.fn(), listWorkspaces: vi.fn(), getChangelists: vi.fn(), login: vi.fn(), syncProject: vi.fn() },
  engines: {
    detectUnreal: vi.fn(),
    detectGodot: vi.fn(),
    scanWorkspaceProjects: vi.fn(),
    getUprojectEngine: vi.fn(),
    launchUnreal: vi.fn(),
    launchGodot: vi.fn(),
    launchCustom: vi.fn(),
  },
  kvsc: { checkStatus: vi.fn(), getWorkspaceInfo: vi.fn(), getChanges: vi.fn(), sync: vi.fn(), launchGui: vi.fn() },
  settings: { saveSettings: vi.fn() },
  api: { getDeveloperFeedback: vi.fn(), getDeveloperTasks: vi.fn() },
  listen: vi.fn(),
  handlers: [] as ((payload: unknown) => void)[],
}));

vi.mock('../frame/native/wrappers', async (original) => ({
  ...(await original<object>()),
  nativeP4: native.p4,
  nativeEngines: native.engines,
  nativeKvsc: native.kvsc,
  nativeSettings: native.settings,
}));
vi.mock('../frame/native/bridge', async (original) => ({ ...(await original<object>()), listenNative: native.listen }));
vi.mock('../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: native.api }));
// The board shows which task the hub selected.
vi.mock('./board/KanbanBoard', () => ({
  KanbanBoard: ({ selectedTaskId }: { selectedTaskId: string | null }) => <div data-testid="board">{selectedTaskId ?? 'none'}</div>,
}));

const workspace = { client: 'build_ombertide_ws', owner: 'pat', host: 'h', root: 'D:\\ws\\omb', stream: '//Omb/Main', description: '' };
const reachable = { isInstalled: true, isReachable: true, isLoggedIn: true, serverVersion: '2024.1', message: 'ok' };
const info = { workspaceId: 'ws-9', depotId: 'depot-1', serverUrl: 'http://kv:8080', lastSyncRev: 7, root: 'D:/kv', isGodotProject: true, godotProjectName: 'V', trackedFilesCount: 120 };

function title(id: string, config: Record<string, unknown>): CatalogApp {
  return { id, name: id === 'vantrel' ? 'Vantrel' : 'Ombertide', defaultAccess: 'invite_only', developmentConfig: { enabled: true, engineVersion: '', ...config } } as unknown as CatalogApp;
}
const unrealTitle = (config: Record<string, unknown> = {}) => title('ombertide', { engine: 'unreal', engineVersion: '5.3', depotPath: '//depot/omb/...', ...config });
const godotTitle = (config: Record<string, unknown> = {}) => title('vantrel', { engine: 'godot', engineVersion: '4.3', ...config });
const settings: LauncherSettings = { p4Port: 'ssl:p4.test:1666', p4User: 'pat', defaultInstallDir: '', theme: 'dark', godotExecutablePath: '', kvscExecutablePath: 'C:/kv/kvsc.exe', kvscGuiExecutablePath: '' };
const user = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;

function hubProps(fields: Partial<DeveloperHubProps> = {}): DeveloperHubProps {
  const app = fields.app ?? unrealTitle();
  return {
    app,
    settings,
    appState: { appId: app.id },
    onUpdateAppState: vi.fn(async () => undefined),
    onUpdateSettings: vi.fn(async () => undefined),
    currentUser: user,
    onSetActivity: vi.fn(),
    initialHubTab: 'engine',
    onOpenAiAssistant: vi.fn(),
    ...fields,
  };
}

async function renderHub(fields: Partial<DeveloperHubProps> = {}) {
  const props = hubProps(fields);
  const view = render(<DeveloperHub {...props} />);
  await settle();
  return { props, ...view };
}

async function settle() {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

function emit(payload: Partial<P4SyncProgressPayload>) {
  act(() => native.handlers.forEach((handler) => handler({ appId: 'ombertide', line: '', filesCompleted: 0, isDone: false, error: null, ...payload })));
}

const lastSaved = (props: DeveloperHubProps) => (props.onUpdateAppState as ReturnType<typeof vi.fn>).mock.calls.at(-1)?.[0] as AppLocalState;

beforeEach(() => {
  resetHubCaches();
  vi.clearAllMocks();
  native.handlers.length = 0;
  native.listen.mockImplementation(async (_event: string, handler: (payload: unknown) => void) => {
    native.handlers.push(handler);
    return () => native.handlers.splice(native.handlers.indexOf(handler), 1);
  });
  native.p4.testConnection.mockResolvedValue(reachable);
  native.p4.listWorkspaces.mockResolvedValue([workspace]);
  native.p4.getChangelists.mockResolvedValue([]);
  native.p4.syncProject.mockResolvedValue(null);
  native.p4.login.mockResolvedValue('ok');
  native.engines.detectUnreal.mockResolvedValue([]);
  native.engines.detectGodot.mockResolvedValue([]);
  native.engines.scanWorkspaceProjects.mockResolvedValue([]);
  native.engines.getUprojectEngine.mockResolvedValue(null);
  native.engines.launchUnreal.mockResolvedValue(1);
  native.engines.launchGodot.mockResolvedValue(1);
  native.engines.launchCustom.mockResolvedValue(1);
  native.kvsc.checkStatus.mockResolvedValue({ isCliInstalled: true, cliPath: 'kvsc', cliVersion: '1', isGuiInstalled: false, guiPath: null });
  native.kvsc.getWorkspaceInfo.mockResolvedValue(info);
  native.kvsc.getChanges.mockResolvedValue([]);
  native.kvsc.sync.mockResolvedValue({ depotId: 'depot-1', fromRevision: 7, toRevision: 9, downloads: [{ path: 'a', revision: 9, sizeBytes: 1 }, { path: 'b', revision: 9, sizeBytes: 1 }], deletes: [] });
  native.kvsc.launchGui.mockResolvedValue(null);
  native.api.getDeveloperFeedback.mockResolvedValue([]);
  native.api.getDeveloperTasks.mockResolvedValue([]);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('opening a hub', () => {
  it('tests Perforce, detects engines, scans the workspace, loads changelists, kvsc and feedback', async () => {
    native.api.getDeveloperFeedback.mockResolvedValue([
      // As the decoder hands them over: every text field is text.
      { id: 'f1', appId: 'ombertide', category: 'bug', title: 'Crash', content: 'It crashed.', status: 'open' },
      { id: 'f2', appId: 'ombertide', category: 'bug', title: 'Old', content: 'Fixed.', status: 'archived' },
      { id: 'f3', appId: 'ombertide', category: 'idea', title: 'Idea', content: 'More maps.', status: 'open' },
    ]);
    const { props } = await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws', localPathOverride: 'D:/kv' } });
    expect(native.p4.testConnection).toHaveBeenCalledWith('ssl:p4.test:1666', 'pat');
    expect(native.p4.listWorkspaces).toHaveBeenCalledWith('ssl:p4.test:1666', 'pat');
    expect(native.engines.detectUnreal).toHaveBeenCalled();
    expect(native.engines.detectGodot).not.toHaveBeenCalled();
    expect(native.engines.scanWorkspaceProjects).toHaveBeenCalledWith('D:\\ws\\omb', 'unreal');
    // Before the workspace list is in, the title's depot path; once it is, the workspace's stream.
    expect(native.p4.getChangelists).toHaveBeenCalledWith('ssl:p4.test:1666', 'pat', 'build_ombertide_ws', '//depot/omb/...', 10);
    fireEvent.click(screen.getByRole('button', { name: /Refresh/ }));
    await settle();
    expect(native.p4.getChangelists).toHaveBeenLastCalledWith('ssl:p4.test:1666', 'pat', 'build_ombertide_ws', '//Omb/Main/...', 10);
    expect(native.kvsc.checkStatus).toHaveBeenCalledWith('C:/kv/kvsc.exe', '');
    expect(native.kvsc.getWorkspaceInfo).toHaveBeenCalledWith('D:/kv', 'C:/kv/kvsc.exe');
    expect(native.api.getDeveloperFeedback).toHaveBeenCalledWith('ombertide');
    expect(native.listen).toHaveBeenCalledWith('p4-sync-progress', expect.any(Function));
    expect(screen.getByLabelText('2 open')).toBeTruthy();
    expect(screen.getByText('Root: D:\\ws\\omb (//Omb/Main)')).toBeTruthy();
    expect(lastSaved(props)).toMatchObject({ appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws', localPathOverride: 'D:\\ws\\omb' });
  });

  it('a title without developer mode shows only the notice but still runs its checks', async () => {
    await renderHub({ app: { ...unrealTitle(), developmentConfig: { enabled: false, engine: 'unreal', engineVersion: '' } } });
    expect(screen.getByText('Developer Mode Not Configured')).toBeTruthy();
    expect(screen.queryByText('Sync Only')).toBeNull();
    expect(screen.getByText('Copy AI SDK Prompt')).toBeTruthy();
    expect(native.p4.testConnection).toHaveBeenCalled();
    expect(native.kvsc.checkStatus).toHaveBeenCalled();
  });

  it('a listener registered after the hub is gone is removed at once and delivers nothing', async () => {
    let finish: (remove: () => void) => void = () => undefined;
    native.listen.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    const { unmount } = await renderHub();
    unmount();
    const remove = vi.fn();
    await act(async () => finish(remove));
    expect(remove).toHaveBeenCalledTimes(1);
  });
});

describe('status caches across hubs', () => {
  it('a second hub within five minutes shows the cached status and workspaces; later it tests again', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    native.engines.detectUnreal.mockResolvedValue([{ engineType: 'unreal', version: '5.3', executablePath: 'E:/UE/UnrealEditor.exe', rootDir: '' }]);
    const first = await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    first.unmount();
    expect(native.p4.testConnection).toHaveBeenCalledTimes(1);
    expect(native.kvsc.checkStatus).toHaveBeenCalledTimes(1);

    await renderHub({ app: title('peskwin', { engine: 'unreal' }), appState: { appId: 'peskwin', selectedWorkspace: 'build_ombertide_ws' } });
    expect(native.p4.testConnection).toHaveBeenCalledTimes(1);
    expect(native.p4.listWorkspaces).toHaveBeenCalledTimes(1);
    expect(native.kvsc.checkStatus).toHaveBeenCalledTimes(1);
    expect(native.engines.detectUnreal).toHaveBeenCalledTimes(1);
    expect(screen.getByText('pat')).toBeTruthy();
    cleanup();

    vi.setSystemTime(Date.now() + STATUS_CACHE_TTL_MS);
    await renderHub();
    expect(native.p4.testConnection).toHaveBeenCalledTimes(2);
    expect(native.kvsc.checkStatus).toHaveBeenCalledTimes(2);
  });

  it('a changed Perforce user misses the cache; a changed kvsc path keeps the status but reloads the information', async () => {
    const { props, rerender } = await renderHub({ appState: { appId: 'ombertide', kvscWorkspacePath: 'D:/kv' } });
    expect(native.kvsc.getWorkspaceInfo).toHaveBeenCalledTimes(1);
    rerender(<DeveloperHub {...props} settings={{ ...settings, p4User: 'alex' }} />);
    await settle();
    expect(native.p4.testConnection).toHaveBeenLastCalledWith('ssl:p4.test:1666', 'alex');
    rerender(<DeveloperHub {...props} settings={{ ...settings, p4User: 'alex', kvscExecutablePath: 'C:/new/kvsc.exe' }} />);
    await settle();
    expect(native.kvsc.checkStatus).toHaveBeenCalledTimes(1);
    expect(native.kvsc.getWorkspaceInfo).toHaveBeenLastCalledWith('D:/kv', 'C:/new/kvsc.exe');
  });
});

describe('the provider', () => {
  it('a Godot title starts on kvsc with the block open; picking Perforce saves it and switches the layout', async () => {
    const { props } = await renderHub({ app: title('peskwin', { engine: 'godot' }), appState: { appId: 'peskwin', customLaunchCommand: 'x' } });
    expect(screen.getByText('Launch Project in Godot')).toBeTruthy();
    expect(screen.getByText('No local KVSC workspace path configured yet — expand settings below.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Perforce Helix Core' }));
    await settle();
    expect(lastSaved(props)).toMatchObject({ appId: 'peskwin', sourceControlOverride: 'perforce', customLaunchCommand: 'x' });
    expect(screen.getByText('Launch Project in GODOT')).toBeTruthy();
    // The status tested at opening is still fresh, so the switch shows it without a new test.
    expect(screen.getByText('pat')).toBeTruthy();
    expect(native.p4.testConnection).toHaveBeenCalledTimes(1);
  });

  it('picking the active provider still saves it and checks its status', async () => {
    const { props } = await renderHub({ app: title('peskwin', { engine: 'godot' }), appState: { appId: 'peskwin' } });
    fireEvent.click(screen.getByRole('button', { name: 'TovrenSourceControl (KVSC)' }));
    await settle();
    expect(lastSaved(props)).toMatchObject({ sourceControlOverride: 'kvsc' });
    expect(screen.getByText('Launch Project in Godot')).toBeTruthy();
  });
});

describe('sub-tabs', () => {
  it('follow the shell only when its request changes', async () => {
    const { props, rerender } = await renderHub({ initialHubTab: 'tasks' });
    const hub = () => screen.getByTestId('developer-hub').getAttribute('data-hub-tab');
    expect(hub()).toBe('tasks');
    fireEvent.click(screen.getByRole('tab', { name: 'Workspace & Engine' }));
    rerender(<DeveloperHub {...props} initialHubTab="tasks" />);
    expect(hub()).toBe('engine');
    rerender(<DeveloperHub {...props} initialHubTab="feedback" />);
    expect(hub()).toBe('feedback');
    expect(screen.queryByText('Copy AI SDK Prompt')).toBeNull();
  });
});

describe('a Perforce sync', () => {
  it('fills the console from its own title events and ends with the final event', async () => {
    await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    native.p4.getChangelists.mockClear();
    fireEvent.click(screen.getByRole('button', { name: /Sync Only/ }));
    await settle();
    expect(native.p4.syncProject).toHaveBeenCalledWith('ombertide', 'ssl:p4.test:1666', 'pat', 'build_ombertide_ws', '//depot/omb/...');
    expect(screen.getByText('Starting sync for client build_ombertide_ws...')).toBeTruthy();
    expect(screen.getByText('Syncing in progress...')).toBeTruthy();
    expect((screen.getByRole('button', { name: /Sync Only/ }) as HTMLButtonElement).disabled).toBe(true);

    emit({ appId: 'peskwin', line: 'other title', filesCompleted: 99 });
    emit({ line: '//depot/omb/a.uasset#3 - updating', filesCompleted: 3 });
    expect(screen.queryByText('other title')).toBeNull();
    expect(screen.getByText('Sync Console (3 files processed)')).toBeTruthy();
    emit({ line: "Can't clobber writable file D:/ws/b.txt", filesCompleted: 4 });
    expect(screen.getByRole('button', { name: 'Diagnose' })).toBeTruthy();
    expect(screen.getByText('Explain & Fix with Copilot')).toBeTruthy();

    emit({ line: 'Sync finished: 4 files', filesCompleted: 4, isDone: true });
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Sync complete! Workspace is up to date.');
    expect(screen.queryByText('Syncing in progress...')).toBeNull();
    expect(native.p4.getChangelists).toHaveBeenCalledTimes(1);
  });

  it('reports a final error and a failed call in the status line', async () => {
    await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    fireEvent.click(screen.getByRole('button', { name: /Sync Only/ }));
    await settle();
    emit({ line: 'done', isDone: true, error: 'exit code 1' });
    expect(screen.getByRole('status').textContent).toContain('Sync completed with errors: exit code 1');

    native.p4.syncProject.mockRejectedValue('Failed to execute p4 sync: not found');
    fireEvent.click(screen.getByRole('button', { name: /Sync Only/ }));
    await settle();
    expect(screen.getByRole('status').textContent).toContain('Sync error: Failed to execute p4 sync: not found');
    expect(screen.getByText('Starting sync for client build_ombertide_ws...')).toBeTruthy();
  });
});

describe('Perforce login', () => {
  it('refuses a blank user, then signs in, saves the settings and tests the new user', async () => {
    native.p4.testConnection.mockResolvedValue({ ...reachable, isLoggedIn: false });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { props } = await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    fireEvent.click(screen.getByRole('button', { name: /Login to P4/ }));
    const dialog = within(await screen.findByRole('dialog', { name: 'Perforce Authentication' }));
    const userField = dialog.getByPlaceholderText('e.g. alex.rivera or sam.okafor');
    expect((userField as HTMLInputElement).value).toBe('pat');
    fireEvent.change(userField, { target: { value: '   ' } });
    fireEvent.click(dialog.getByRole('button', { name: 'Authenticate' }));
    await settle();
    expect(dialog.getByRole('alert').textContent).toBe('Please enter your Perforce username.');
    expect(native.p4.login).not.toHaveBeenCalled();

    native.p4.login.mockRejectedValueOnce('Login failed: Password invalid.');
    fireEvent.change(userField, { target: { value: ' alex ' } });
    fireEvent.change(dialog.getByPlaceholderText('Perforce Password'), { target: { value: 's3cret' } });
    fireEvent.click(dialog.getByRole('button', { name: 'Authenticate' }));
    await settle();
    expect(dialog.getByRole('alert').textContent).toBe('Login failed: Password invalid.');
    expect(props.onUpdateSettings).not.toHaveBeenCalled();

    fireEvent.click(dialog.getByRole('button', { name: 'Authenticate' }));
    await settle();
    expect(native.p4.login).toHaveBeenLastCalledWith('ssl:p4.test:1666', 'alex', 's3cret');
    expect(props.onUpdateSettings).toHaveBeenCalledWith({ ...settings, p4User: 'alex' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(native.p4.testConnection).toHaveBeenLastCalledWith('ssl:p4.test:1666', 'alex');
    expect(native.p4.listWorkspaces).toHaveBeenLastCalledWith('ssl:p4.test:1666', 'alex');
    expect(JSON.stringify(log.mock.calls)).not.toContain('s3cret');
    expect(JSON.stringify((props.onUpdateAppState as ReturnType<typeof vi.fn>).mock.calls)).not.toContain('s3cret');
    log.mockRestore();
  });
});

describe('a Perforce server that cannot be used', () => {
  it('says why beside "Login to P4" until a test reaches the server', async () => {
    native.p4.testConnection.mockResolvedValue({
      isInstalled: true,
      isReachable: false,
      isLoggedIn: false,
      serverVersion: null,
      message: 'Failed to connect to Perforce server: TCP connect to ssl:p4.test:1666 failed.',
    });
    await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    screen.getByRole('button', { name: /Login to P4/ });
    expect(screen.getByTestId('p4-connection-problem').textContent).toBe(
      'No Perforce server answered at ssl:p4.test:1666. Failed to connect to Perforce server: TCP connect to ssl:p4.test:1666 failed.',
    );

    native.p4.testConnection.mockResolvedValue({ ...reachable, isLoggedIn: false });
    fireEvent.click(screen.getByRole('button', { name: /Configure/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Refresh Perforce connection' }));
    await settle();
    expect(screen.queryByTestId('p4-connection-problem')).toBeNull();
    screen.getByRole('button', { name: /Login to P4/ });
  });
});

describe('engines and launches', () => {
  it('an Unreal project opens in the editor its association names', async () => {
    native.engines.detectUnreal.mockResolvedValue([
      { engineType: 'unreal', version: '5.3', executablePath: 'E:/UE_5.3/UnrealEditor.exe', rootDir: '' },
      { engineType: 'unreal', version: '5.4', executablePath: 'E:/UE_5.4/UnrealEditor.exe', rootDir: '' },
    ]);
    native.engines.scanWorkspaceProjects.mockResolvedValue(['Tools/Tool.uproject', 'Game/Game.uproject']);
    native.engines.getUprojectEngine.mockResolvedValue('5.4');
    const { props } = await renderHub({ app: unrealTitle({ projectRelativePath: 'Game/Game.uproject' }), appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    expect(native.engines.getUprojectEngine).toHaveBeenCalledWith('D:/ws/omb/Game/Game.uproject');
    expect(lastSaved(props)).toMatchObject({ projectFileOverride: 'Game/Game.uproject' });
    fireEvent.click(screen.getByRole('button', { name: /Launch Only/ }));
    await settle();
    expect(native.engines.launchUnreal).toHaveBeenCalledWith('E:/UE_5.4/UnrealEditor.exe', 'D:/ws/omb/Game/Game.uproject', [], 'ombertide');
    expect(screen.getByRole('status').textContent).toBe('Unreal Editor launched successfully with Game/Game.uproject!');
    expect(props.onSetActivity).toHaveBeenCalledWith({ type: 'developing', text: 'In Unreal Editor (Ombertide)', appId: 'ombertide' });
  });

  it('an Unreal launch without any editor fails with its message and reports no activity', async () => {
    const { props } = await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    fireEvent.click(screen.getByRole('button', { name: /Launch Only/ }));
    await settle();
    expect(screen.getByRole('status').textContent).toContain('Launch failed: No Unreal Editor executable found. Check settings or engine installs.');
    expect(screen.getByRole('button', { name: 'Explain & Fix' })).toBeTruthy();
    expect(props.onSetActivity).not.toHaveBeenCalled();
  });

  it('a custom project runs with an auto-detected command', async () => {
    const { props } = await renderHub({ app: unrealTitle({ engine: 'custom', engineVersion: '' }), appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    fireEvent.click(screen.getByRole('button', { name: /^Run Project/ }));
    await settle();
    expect(native.engines.launchCustom).toHaveBeenCalledWith('D:/ws/omb', '', [], 'ombertide', 'u1', 'Pat');
    expect(screen.getByRole('status').textContent).toBe('Custom project launched (auto-detected manifest) with Orvel IPC on port 27088!');
    expect(props.onSetActivity).toHaveBeenCalledWith({ type: 'developing', text: 'Building Ombertide (Custom Engine)', appId: 'ombertide' });
  });

  it('the kvsc bar opens the Godot editor the version picks, and refuses without one', async () => {
    native.engines.detectGodot.mockResolvedValue([
      { engineType: 'godot', version: 'Godot 4.2.2', executablePath: 'C:/g42/godot.exe', rootDir: '' },
      { engineType: 'godot', version: 'Godot 4.3.0', executablePath: 'C:/g43/godot.exe', rootDir: '' },
    ]);
    const { props } = await renderHub({ app: godotTitle(), appState: { appId: 'vantrel' } });
    expect(native.engines.detectGodot).toHaveBeenCalledWith(null);
    fireEvent.click(screen.getByRole('button', { name: /Open Godot/ }));
    await settle();
    expect(native.engines.launchGodot).toHaveBeenCalledWith('C:/g43/godot.exe', 'C:/Data/GodotProjects/vantrel', [], 'vantrel', 'u1', 'Pat');
    expect(screen.getByRole('status').textContent).toBe('Godot editor launched successfully!');
    expect(props.onSetActivity).toHaveBeenCalledWith({ type: 'developing', text: 'In Godot Editor (Vantrel)', appId: 'vantrel' });
    cleanup();

    resetHubCaches();
    native.engines.detectGodot.mockResolvedValue([]);
    await renderHub({ app: godotTitle(), appState: { appId: 'vantrel' } });
    fireEvent.click(screen.getByRole('button', { name: /Open Godot/ }));
    await settle();
    expect(screen.getByRole('status').textContent).toContain('Failed to launch project: No Godot editor executable selected. Please select one in the Target Engine Editor dropdown.');
  });
  it('a Godot path saved in Settings is detected and selected at once, without a re-scan', async () => {
    const configured = { engineType: 'godot', version: 'Godot 3.2.3', executablePath: '/usr/bin/godot3', rootDir: '/usr/bin' };
    native.engines.detectGodot.mockImplementation(async (path: string | null) => (path ? [configured] : []));
    const props = hubProps({ app: godotTitle({ engineVersion: '' }), appState: { appId: 'vantrel', kvscWorkspacePath: '/work/v' } });
    const { rerender } = render(<DeveloperHub {...props} />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /Configure/ }));
    expect(screen.getByRole('option', { name: 'No Godot engine detected. Configure in Settings.' })).toBeTruthy();
    rerender(<DeveloperHub {...props} settings={{ ...settings, godotExecutablePath: '/usr/bin/godot3' }} />);
    await settle();
    expect(native.engines.detectGodot).toHaveBeenLastCalledWith('/usr/bin/godot3');
    expect((screen.getByRole('option', { name: 'Godot 3.2.3 (/usr/bin/godot3)' }) as HTMLOptionElement).selected).toBe(true);
    // Other settings leave the list alone.
    rerender(<DeveloperHub {...props} settings={{ ...settings, godotExecutablePath: '/usr/bin/godot3', theme: 'light' }} />);
    await settle();
    expect(native.engines.detectGodot).toHaveBeenCalledTimes(2);
  });
});

describe('kvsc', () => {
  it('loads the information, saves the trimmed folder, lists changelists and syncs', async () => {
    native.kvsc.getChanges.mockResolvedValue([{ id: 3, depotId: 'd', revision: 6, username: 'sam', description: 'Tune jump', submittedAt: '', filesCount: 2 }]);
    const { props } = await renderHub({ app: godotTitle(), appState: { appId: 'vantrel', kvscWorkspacePath: '  D:/kv  ' } });
    expect(native.kvsc.getWorkspaceInfo).toHaveBeenCalledWith('D:/kv', 'C:/kv/kvsc.exe');
    expect(props.onUpdateAppState).toHaveBeenCalledWith(expect.objectContaining({ kvscWorkspacePath: 'D:/kv', localPathOverride: 'D:/kv' }));
    expect(native.kvsc.getChanges).toHaveBeenCalledWith('D:/kv', 15, 'C:/kv/kvsc.exe');
    expect(screen.getByText('KVSC • Rev #7')).toBeTruthy();
    expect(screen.getByText('Workspace: D:/kv (120 files)')).toBeTruthy();
    expect(screen.getByText('Depot Changelists (1)')).toBeTruthy();
    expect(screen.getByText('Ready')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Sync Only/ }));
    await settle();
    expect(native.kvsc.sync).toHaveBeenCalledWith('D:/kv', null, 'C:/kv/kvsc.exe');
    expect(screen.getByText('[KVSC] Sync complete: updated from revision 7 to revision 9! (2 downloaded, 0 deleted)')).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('KVSC Sync complete: workspace is up to date at revision 9.');
    expect(native.kvsc.getWorkspaceInfo).toHaveBeenCalledTimes(2);

    native.kvsc.sync.mockRejectedValue('kvsc exited with code 2');
    fireEvent.click(screen.getByRole('button', { name: 'Sync to Rev' }));
    await settle();
    expect(native.kvsc.sync).toHaveBeenLastCalledWith('D:/kv', 6, 'C:/kv/kvsc.exe');
    expect(screen.getByText('[KVSC] Syncing workspace to revision 6...')).toBeTruthy();
    expect(screen.getByText('[KVSC Error] kvsc exited with code 2')).toBeTruthy();
    expect(screen.getByRole('status').textContent).toContain('KVSC sync failed: kvsc exited with code 2');
  });

  it('a failed information load shows its error and saves nothing', async () => {
    native.kvsc.getWorkspaceInfo.mockRejectedValue('Not a KVSC workspace');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { props } = await renderHub({ app: godotTitle(), appState: { appId: 'vantrel' } });
    fireEvent.click(screen.getByRole('button', { name: /Configure/ }));
    expect(screen.getByRole('alert').textContent).toBe('Not a KVSC workspace');
    expect(error).toHaveBeenCalledWith('Failed to load KVSC workspace info:', 'Not a KVSC workspace');
    expect(JSON.stringify((props.onUpdateAppState as ReturnType<typeof vi.fn>).mock.calls)).not.toContain('kvscWorkspacePath');
    expect(native.kvsc.getChanges).not.toHaveBeenCalled();
    error.mockRestore();
  });

  it('sync and launch reports both steps', async () => {
    native.engines.detectGodot.mockResolvedValue([{ engineType: 'godot', version: 'Godot 4.3.0', executablePath: 'C:/g43/godot.exe', rootDir: '' }]);
    await renderHub({ app: godotTitle(), appState: { appId: 'vantrel', kvscWorkspacePath: 'D:/kv' } });
    fireEvent.click(screen.getByRole('button', { name: /Sync & Launch Godot/ }));
    await settle();
    expect(screen.getByText('[KVSC] Sync complete: Rev #9 (2 downloaded, 0 deleted).')).toBeTruthy();
    expect(screen.getByText('[KVSC] Booting selected Godot editor...')).toBeTruthy();
    expect(native.engines.launchGodot).toHaveBeenCalledWith('C:/g43/godot.exe', 'D:/kv', [], 'vantrel', 'u1', 'Pat');
    expect(screen.getByRole('status').textContent).toBe('Godot editor launched successfully!');
  });
});

describe('task keys in changelists', () => {
  it('open the tasks tab and select the referenced task', async () => {
    native.p4.getChangelists.mockResolvedValue([{ changelist: 41, date: '2026/12/01', user: 'sam', client: 'build_ombertide_ws', description: 'Fixes [ABC-12] and #7' }]);
    native.api.getDeveloperTasks.mockResolvedValue([
      { id: 't12', appId: 'ombertide', title: 'a', taskKey: 'ABC-12', taskNumber: 12 },
      { id: 't7', appId: 'ombertide', title: 'b', taskKey: 'ABC-7', taskNumber: 7 },
    ]);
    await renderHub({ appState: { appId: 'ombertide', selectedWorkspace: 'build_ombertide_ws' } });
    expect(screen.getByText('CL 41')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '#7' }));
    await settle();
    expect(native.api.getDeveloperTasks).toHaveBeenCalledWith('ombertide');
    expect(screen.getByTestId('board').textContent).toBe('t7');
  });
});

describe('the integration prompt button', () => {
  it('copies the prompt and confirms for three seconds', async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await renderHub();
    vi.useFakeTimers();
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: /Copy AI SDK Prompt/ })));
    expect(writeText.mock.calls[0][0]).toContain('(appId: "ombertide")');
    expect(screen.getByText('Copied AI SDK Prompt!')).toBeTruthy();
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByText('Copy AI SDK Prompt')).toBeTruthy();
  });
});
