import { describe, expect, it } from 'vitest';
import { executeAgentTool } from './execute_tool';
import { call, context, fakeSide, FORGE, VANTREL } from './testing/tool_fakes';

describe('executeAgentTool', () => {
  it('lets a player run no developer tool, and runs nothing', async () => {
    const side = fakeSide();
    const result = await executeAgentTool(call('sync_workspace', { gameId: 'vantrel' }), context({ personaMode: 'player' }), side.services);
    expect(result).toEqual({ id: 'call_1', tool: 'sync_workspace', success: false, error: 'Tool "sync_workspace" is only available in developer mode.' });
    expect(side.native.kvscSync).not.toHaveBeenCalled();
  });

  it('refuses an unknown tool in any persona', async () => {
    for (const personaMode of ['player', 'developer'] as const) {
      const result = await executeAgentTool(call('run_command', { command: 'rm -rf /' }), context({ personaMode }), fakeSide().services);
      expect(result).toMatchObject({ success: false, error: 'Unknown tool: "run_command".' });
    }
  });

  it.each([
    ['an Error by its message', new Error('socket closed'), 'Failed to execute tool check_source_control: socket closed'],
    ['a native rejection as it is', 'Failed to run p4: not found', 'Failed to execute tool check_source_control: Failed to run p4: not found'],
  ])('wraps a thrown %s', async (_name, thrown, error) => {
    const side = fakeSide();
    side.native.testConnection.mockRejectedValue(thrown);
    const result = await executeAgentTool(call('check_source_control', { provider: 'perforce' }), context(), side.services);
    expect(result).toEqual({ id: 'call_1', tool: 'check_source_control', success: false, error });
  });
});

describe('switch_game and navigate_view', () => {
  it.each([
    ['an id in upper case', 'VANTREL', 'vantrel', 'Vantrel'],
    ['a part of a name', 'forge', 'forge-run', 'Forge Run'],
    ['an empty value takes the first title', '', 'vantrel', 'Vantrel'],
    ['a missing value takes the first title', undefined, 'vantrel', 'Vantrel'],
  ])('switches by %s', async (_name, value, id, name) => {
    const ctx = context({ personaMode: 'player' });
    const result = await executeAgentTool(call('switch_game', value === undefined ? {} : { gameNameOrId: value }), ctx, fakeSide().services);
    expect(ctx.onSelectApp).toHaveBeenCalledWith(id);
    expect(result).toMatchObject({ success: true, message: `Switched active game to "${name}".`, data: { gameId: id, gameName: name } });
  });

  it('names the catalogue when no title matches', async () => {
    const ctx = context({ apps: [VANTREL, FORGE] });
    const result = await executeAgentTool(call('switch_game', { gameNameOrId: 'Halo' }), ctx, fakeSide().services);
    expect(result).toMatchObject({ success: false, error: 'Could not find a game matching "Halo". Available games: Vantrel, Forge Run.' });
    expect(ctx.onSelectApp).not.toHaveBeenCalled();
  });

  it.each([
    ['Tasks ', 'tasks'],
    ['the_moon', 'the_moon'],
  ])('hands the shell %j as %j', async (view, sent) => {
    const ctx = context({ personaMode: 'player' });
    const result = await executeAgentTool(call('navigate_view', { view }), ctx, fakeSide().services);
    expect(ctx.onNavigateView).toHaveBeenCalledWith(sent);
    expect(result).toMatchObject({ success: true, message: `Navigated to ${sent} section.`, data: { view: sent } });
  });
});

describe('list_feedback', () => {
  const items = [
    { id: 'f1', appId: 'vantrel', title: 'Ball stuck', content: 'long text', category: 'bug', status: 'open', userName: 'Ann', createdAt: '2026-01-02' },
    { id: 'f2', appId: 'vantrel', title: 'More maps', content: 'x', category: 'feature', status: 'open', userName: 'Bo', createdAt: '2026-01-03' },
    { id: 'f3', appId: 'vantrel', title: 'Old', content: 'x', category: 'bug', status: 'archived', userName: 'Cy', createdAt: '2026-01-01' },
  ];

  it.each([
    ['everything', {}, ['f1', 'f2', 'f3']],
    ['status and category all', { status: 'all', category: 'all' }, ['f1', 'f2', 'f3']],
    ['open bugs', { status: 'open', category: 'bug' }, ['f1']],
  ])('lists %s, reduced to six fields', async (_name, filters, ids) => {
    const side = fakeSide();
    await side.web.signIn();
    side.web.reply(() => ({ body: { feedback: items } }));
    const result = await executeAgentTool(call('list_feedback', { gameId: 'vantrel', ...filters }), context(), side.services);
    expect(side.web.calls[0].path).toBe('/developer/feedback?appId=vantrel');
    const data = result.data as { total: number; items: Record<string, unknown>[] };
    expect(result.message).toBe(`Retrieved ${ids.length} feedback items for Vantrel.`);
    expect(data.items.map((item) => item.id)).toEqual(ids);
    expect(Object.keys(data.items[0])).toEqual(['id', 'title', 'category', 'status', 'userName', 'createdAt']);
  });

  it('keeps the first 10 of more matches', async () => {
    const side = fakeSide();
    await side.web.signIn();
    side.web.reply(() => ({ body: { feedback: Array.from({ length: 12 }, (_, i) => ({ ...items[0], id: `f${i}` })) } }));
    const data = (await executeAgentTool(call('list_feedback', {}), context({ selectedApp: VANTREL }), side.services)).data as { total: number; items: unknown[] };
    expect([data.total, data.items.length]).toEqual([12, 10]);
  });
});
