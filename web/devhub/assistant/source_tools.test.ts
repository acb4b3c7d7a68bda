import { describe, expect, it } from 'vitest';
import { executeAgentTool } from './execute_tool';
import { checksKvsc, p4UserFor, syncProviderFor } from './source_tools';
import { call, context, fakeSide, OMBERTIDE, SETTINGS, title, USER, VANTREL } from './testing/tool_fakes';

const GODOT_UNSET = title('mossgrove', 'Mossgrove', { engine: 'godot' });
const KVSC_TITLE = title('stoneway', 'Stoneway', { engine: 'unreal', sourceControl: 'kvsc' });

describe('source-control rules', () => {
  it.each([
    ['kvsc asked for', 'kvsc', OMBERTIDE, true],
    ['perforce asked for, even for the built-in kvsc title', 'perforce', VANTREL, false],
    ['auto for the built-in kvsc title', 'auto', VANTREL, true],
    ['auto for a title configured for kvsc', 'auto', KVSC_TITLE, true],
    ['auto for a Godot title without a source control', 'auto', GODOT_UNSET, false],
    ['no provider and no title', '', null, false],
  ])('check: %s', (_name, provider, app, kvsc) => expect(checksKvsc(provider, app)).toBe(kvsc));

  it.each([
    ['the saved override wins', OMBERTIDE, { appId: 'ombertide', sourceControlOverride: 'kvsc' }, 'kvsc'],
    ['then the title\'s configuration', KVSC_TITLE, { appId: 'stoneway' }, 'kvsc'],
    ['the built-in title uses kvsc', title('vantrel', 'Vantrel'), { appId: 'vantrel' }, 'kvsc'],
    ['any other title Perforce, Godot ones too', GODOT_UNSET, { appId: 'mossgrove' }, 'perforce'],
  ])('sync: %s', (_name, app, state, provider) => expect(syncProviderFor(app, state)).toBe(provider));

  it.each([
    ['the setting', SETTINGS, USER, 'perforce', 'pat'],
    ['the display name', { ...SETTINGS, p4User: '' }, USER, 'perforce', 'Pat'],
    ['the fallback', { ...SETTINGS, p4User: '' }, null, 'perforce', 'perforce'],
  ])('Perforce user from %s', (_name, settings, user, fallback, expected) => expect(p4UserFor(settings, user, fallback)).toBe(expected));
});

describe('check_source_control', () => {
  it('reports an installed kvsc CLI with its version and hands back the whole status', async () => {
    const side = fakeSide();
    const result = await executeAgentTool(call('check_source_control', { provider: 'auto' }), context({ selectedApp: VANTREL }), side.services);
    expect(side.native.checkStatus).toHaveBeenCalledWith('/opt/kvsc/kvsc', '/opt/kvsc/gui');
    expect(result).toMatchObject({ success: true, message: 'TovrenSourceControl (KVSC) CLI is active (kvsc 0.3.1).', data: { cliPath: '/opt/kvsc/kvsc' } });
  });

  it('reports a missing kvsc CLI through its message as a failure', async () => {
    const side = fakeSide();
    side.native.checkStatus.mockResolvedValue({ isCliInstalled: false, cliPath: null, cliVersion: null, isGuiInstalled: false, guiPath: null });
    const result = await executeAgentTool(call('check_source_control', { provider: 'kvsc' }), context(), side.services);
    expect(result).toMatchObject({ success: false, message: 'KVSC CLI is not detected in path or settings.' });
    expect(result.error).toBeUndefined();
  });

  it.each([
    ['the status\'s own message', 'Server unreachable: timeout', false, 'Server unreachable: timeout'],
    ['a made-up line when the status has none', '', false, 'Perforce connection to ssl:p4.test:1666: Unreachable.'],
    ['a reachable server', '', true, 'Perforce connection to ssl:p4.test:1666: Reachable.'],
  ])('tests Perforce and reports %s', async (_name, message, isReachable, expected) => {
    const side = fakeSide();
    side.native.testConnection.mockResolvedValue({ isInstalled: true, isReachable, isLoggedIn: false, serverVersion: null, message });
    const result = await executeAgentTool(call('check_source_control', {}), context({ apps: [], selectedApp: null }), side.services);
    expect(side.native.testConnection).toHaveBeenCalledWith('ssl:p4.test:1666', 'pat');
    expect(result).toMatchObject({ success: isReachable, message: expected });
  });
});

describe('sync_workspace', () => {
  it('syncs the built-in kvsc title at its usual folder to the latest revision', async () => {
    const side = fakeSide();
    const result = await executeAgentTool(call('sync_workspace', { gameId: 'vantrel' }), context(), side.services);
    expect(side.native.kvscSync).toHaveBeenCalledWith('C:/Data/GodotProjects/vantrel', null, '/opt/kvsc/kvsc');
    expect(result).toMatchObject({ success: true, message: 'KVSC Sync complete! Updated from Rev #4 to Rev #7 (1 files downloaded).', data: { toRevision: 7 } });
  });

  it('syncs the kvsc folder the hub saved', async () => {
    const side = fakeSide();
    const states = { stoneway: { appId: 'stoneway', kvscWorkspacePath: '/srv/kv/stone', localPathOverride: '/srv/other' } };
    await executeAgentTool(call('sync_workspace', {}), context({ apps: [KVSC_TITLE], selectedApp: KVSC_TITLE, appStates: states }), side.services);
    expect(side.native.kvscSync).toHaveBeenCalledWith('/srv/kv/stone', null, '/opt/kvsc/kvsc');
  });

  it('passes a kvsc error on as the tool\'s failure', async () => {
    const side = fakeSide();
    side.native.kvscSync.mockRejectedValue('kvsc exited with code 2: depot locked');
    const result = await executeAgentTool(call('sync_workspace', { gameId: 'vantrel' }), context(), side.services);
    expect(result).toMatchObject({ success: false, error: 'Failed to execute tool sync_workspace: kvsc exited with code 2: depot locked' });
  });

  it.each([
    ['kvsc without a folder', KVSC_TITLE, 'No KVSC workspace directory configured for this game. Select or clone a workspace in Developer Hub first.'],
    ['Perforce without a workspace', OMBERTIDE, 'No Perforce workspace selected for Ombertide. Please select a workspace in Developer Hub first.'],
  ])('refuses %s', async (_name, app, error) => {
    const side = fakeSide();
    const result = await executeAgentTool(call('sync_workspace', {}), context({ apps: [app], selectedApp: app }), side.services);
    expect(result).toMatchObject({ success: false, error });
    expect(side.native.kvscSync).not.toHaveBeenCalled();
    expect(side.native.syncProject).not.toHaveBeenCalled();
  });

  it('syncs the whole Perforce workspace with the account name when no user is set', async () => {
    const side = fakeSide();
    side.native.syncProject.mockImplementation(async () => side.emitP4({ isDone: true }));
    const states = { ombertide: { appId: 'ombertide', selectedWorkspace: 'omb_ws' } };
    const result = await executeAgentTool(call('sync_workspace', {}), context({ appStates: states, settings: { ...SETTINGS, p4Port: '', p4User: '' } }), side.services);
    expect(side.native.syncProject).toHaveBeenCalledWith('ombertide', 'ssl:203.0.113.10:1666', 'Pat', 'omb_ws', undefined);
    expect(result).toEqual({ id: 'call_1', tool: 'sync_workspace', success: true, message: 'Perforce sync completed for Ombertide (workspace: omb_ws).' });
    expect(side.listening()).toBe(0);
  });

  it('reports a Perforce sync whose last progress event carries errors as failed', async () => {
    const side = fakeSide();
    side.native.syncProject.mockImplementation(async () => {
      side.emitP4({ appId: 'vantrel', isDone: true, error: 'another title' });
      side.emitP4({ line: '//depot/a#3 - must resolve', isDone: false });
      side.emitP4({ isDone: true, error: 'Merges still pending -- use p4 resolve' });
    });
    const states = { ombertide: { appId: 'ombertide', selectedWorkspace: 'omb_ws' } };
    const result = await executeAgentTool(call('sync_workspace', {}), context({ appStates: states }), side.services);
    expect(result).toMatchObject({ success: false, error: 'Perforce sync for Ombertide ended with errors: Merges still pending -- use p4 resolve' });
    expect(side.listening()).toBe(0);
  });

  it('waits for the last progress event when it comes after the sync\'s reply', async () => {
    const side = fakeSide();
    side.native.syncProject.mockImplementation(async () => {
      setTimeout(() => side.emitP4({ isDone: true, error: 'Connect to server failed' }), 0);
    });
    const states = { ombertide: { appId: 'ombertide', selectedWorkspace: 'omb_ws' } };
    const result = await executeAgentTool(call('sync_workspace', {}), context({ appStates: states }), side.services);
    expect(result.error).toBe('Perforce sync for Ombertide ended with errors: Connect to server failed');
  });
});
