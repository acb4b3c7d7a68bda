import { describe, expect, it } from 'vitest';
import { combinedStepMessage, unrealEditorFor, unrealProjectFileFor } from './editor_tools';
import { executeAgentTool } from './execute_tool';
import { call, context, fakeSide, SETTINGS, title } from './testing/tool_fakes';

const project = (config: Record<string, unknown>) => title('omb', 'Omb', { engine: 'unreal', ...config });

describe('Unreal project file', () => {
  it.each([
    ['a relative saved file joins the saved root', { projectRelativePath: 'X/X.uproject' }, { localPathOverride: '/srv/ws/omb/', projectFileOverride: 'Omb/Omb.uproject' }, '/srv/ws/omb/Omb/Omb.uproject'],
    ['a saved file with a leading separator is absolute', {}, { localPathOverride: '/srv/ws', projectFileOverride: '/mnt/Omb.uproject' }, '/mnt/Omb.uproject'],
    ['a drive-letter saved file stays as saved', {}, { localPathOverride: 'D:\\ws', projectFileOverride: 'D:\\ws\\Omb.uproject' }, 'D:\\ws\\Omb.uproject'],
    ['a saved file without a root stays relative', {}, { projectFileOverride: 'Omb.uproject' }, 'Omb.uproject'],
    ['the title\'s path joins the root, separators trimmed', { projectRelativePath: '\\Omb\\Omb.uproject' }, { localPathOverride: 'D:\\ws\\' }, 'D:\\ws/Omb\\Omb.uproject'],
    ['the title\'s path alone without a root', { projectRelativePath: 'Omb/Omb.uproject' }, {}, 'Omb/Omb.uproject'],
    ['nothing configured', {}, { localPathOverride: '/srv/ws' }, ''],
  ])('%s', (_name, config, state, expected) => expect(unrealProjectFileFor(project(config), { appId: 'omb', ...state })).toBe(expected));

  it.each([
    ['the path for the title\'s version', { engineVersion: '5.3' }, { '5.3': '/opt/ue53/UnrealEditor', '5.4': '/opt/ue54/UnrealEditor' }, '/opt/ue53/UnrealEditor'],
    ['version 5.4 when the title has none', { engineVersion: '' }, { '5.4': '/opt/ue54/UnrealEditor' }, '/opt/ue54/UnrealEditor'],
    ['the bare name when none is configured', { engineVersion: '5.3' }, undefined, 'UnrealEditor'],
  ])('editor: %s', (_name, config, paths, expected) => expect(unrealEditorFor(project(config), { ...SETTINGS, unrealEnginePaths: paths })).toBe(expected));

  it('joins the steps\' texts, a failed step by its error', () => {
    expect(
      combinedStepMessage([
        { id: 'a', tool: 'sync_workspace', success: true, message: 'Synced.' },
        { id: 'b', tool: 'launch_editor', success: false, error: 'No editor.' },
      ]),
    ).toBe('Synced. -> No editor.');
  });
});

describe('launch_editor', () => {
  it('opens the built-in title in the selected Godot editor and reports the activity', async () => {
    const side = fakeSide();
    const ctx = context({ appStates: { vantrel: { appId: 'vantrel', localPathOverride: '/srv/kv/vantrel', selectedGodotPath: '/opt/godot43/godot' } } });
    const result = await executeAgentTool(call('launch_editor', { gameId: 'Vantrel' }), ctx, side.services);
    expect(side.native.launchGodot).toHaveBeenCalledWith('/opt/godot43/godot', '/srv/kv/vantrel', [], 'vantrel', 'u1', 'Pat');
    expect(ctx.onSetActivity).toHaveBeenCalledWith({ type: 'developing', text: 'Editing Vantrel (Godot)', appId: 'vantrel', joinable: false });
    expect(result).toMatchObject({ success: true, message: 'Godot Editor launched for Vantrel (Process PID 4242).', data: { pid: 4242, engine: 'Godot' } });
  });

  it.each([
    ['the setting', { ...SETTINGS, godotExecutablePath: '/usr/local/bin/godot4' }, '/usr/local/bin/godot4'],
    ['the program name', SETTINGS, 'godot'],
  ])('falls back to %s for the Godot editor', async (_name, settings, editor) => {
    const side = fakeSide();
    await executeAgentTool(call('launch_editor', { gameId: 'vantrel' }), context({ settings }), side.services);
    expect(side.native.launchGodot.mock.calls[0][0]).toBe(editor);
  });

  it('opens an Unreal title\'s saved project under its workspace root', async () => {
    const side = fakeSide();
    const ctx = context({
      settings: { ...SETTINGS, unrealEnginePaths: { '5.3': '/opt/ue53/UnrealEditor' } },
      appStates: { ombertide: { appId: 'ombertide', localPathOverride: '/srv/ws/omb', projectFileOverride: 'Omb/Omb.uproject' } },
    });
    const result = await executeAgentTool(call('launch_editor', {}), ctx, side.services);
    expect(side.native.launchUnreal).toHaveBeenCalledWith('/opt/ue53/UnrealEditor', '/srv/ws/omb/Omb/Omb.uproject', ['-log'], 'ombertide');
    expect(ctx.onSetActivity).toHaveBeenCalledWith({ type: 'developing', text: 'Editing Ombertide (Unreal)', appId: 'ombertide', joinable: false });
    expect(result.message).toBe('Unreal Engine Editor launched for Ombertide (Process PID 5151).');
  });

  it('never runs a custom title\'s command: the title takes the Unreal path', async () => {
    const side = fakeSide();
    const result = await executeAgentTool(call('launch_editor', { gameId: 'forge' }), context(), side.services);
    expect(result).toMatchObject({ success: false, error: 'No .uproject path configured for Forge Run. Configure your workspace in Developer Hub first.' });
    expect(Object.keys(side.services.engines)).toEqual(['launchGodot', 'launchUnreal']);
    expect(side.native.launchUnreal).not.toHaveBeenCalled();
  });

  it('passes the editor\'s refusal on without reporting an activity', async () => {
    const side = fakeSide();
    side.native.launchUnreal.mockRejectedValue('Descriptor file not found:\nOmb/Omb.uproject\nPlease verify your project file configuration.');
    const ctx = context();
    const result = await executeAgentTool(call('launch_editor', {}), ctx, side.services);
    expect(result.error).toBe('Failed to execute tool launch_editor: Descriptor file not found:\nOmb/Omb.uproject\nPlease verify your project file configuration.');
    expect(ctx.onSetActivity).not.toHaveBeenCalled();
  });

  it('refuses a Godot title without a folder', async () => {
    const side = fakeSide();
    const godot = title('mossgrove', 'Mossgrove', { engine: 'godot' });
    const result = await executeAgentTool(call('launch_editor', {}), context({ apps: [godot], selectedApp: godot }), side.services);
    expect(result.error).toBe('No local workspace path configured for Mossgrove. Configure your workspace root in Developer Hub first.');
  });
});

describe('sync_and_launch_editor', () => {
  it('syncs, then launches, and succeeds only with both', async () => {
    const side = fakeSide();
    const order: string[] = [];
    side.native.kvscSync.mockImplementation(async () => (order.push('sync'), { depotId: 'd', fromRevision: 1, toRevision: 2, downloads: [], deletes: [] }));
    side.native.launchGodot.mockImplementation(async () => (order.push('launch'), 77));
    const result = await executeAgentTool(call('sync_and_launch_editor', { gameId: 'vantrel' }, 'c9'), context(), side.services);
    expect(order).toEqual(['sync', 'launch']);
    expect(result).toEqual({
      id: 'c9',
      tool: 'sync_and_launch_editor',
      success: true,
      message: 'KVSC Sync complete! Updated from Rev #1 to Rev #2 (0 files downloaded). -> Godot Editor launched for Vantrel (Process PID 77).',
      data: { sync: { depotId: 'd', fromRevision: 1, toRevision: 2, downloads: [], deletes: [] }, launch: { pid: 77, engine: 'Godot' } },
    });
  });

  it('launches after a sync that threw, and fails with both texts', async () => {
    const side = fakeSide();
    side.native.kvscSync.mockRejectedValue(new Error('server down'));
    const result = await executeAgentTool(call('sync_and_launch_editor', { gameId: 'vantrel' }), context(), side.services);
    expect(side.native.launchGodot).toHaveBeenCalled();
    expect(result.success).toBe(false);
    expect(result.message).toBe('Failed to execute tool sync_workspace: server down -> Godot Editor launched for Vantrel (Process PID 4242).');
  });

  it('fails in both steps for a Godot title without a folder', async () => {
    const side = fakeSide();
    const godot = title('mossgrove', 'Mossgrove', { engine: 'godot', sourceControl: 'kvsc' });
    const result = await executeAgentTool(call('sync_and_launch_editor', {}), context({ apps: [godot], selectedApp: godot }), side.services);
    expect(result).toMatchObject({
      success: false,
      message:
        'No KVSC workspace directory configured for this game. Select or clone a workspace in Developer Hub first. -> No local workspace path configured for Mossgrove. Configure your workspace root in Developer Hub first.',
    });
  });

  it('needs a title', async () => {
    const result = await executeAgentTool(call('sync_and_launch_editor', {}), context({ apps: [], selectedApp: null }), fakeSide().services);
    expect(result).toMatchObject({ success: false, error: 'No active game selected.' });
  });
});
