import { describe, expect, it } from 'vitest';
import type { DeveloperTask } from '../../frame/api/types';
import { boardCategory, boardPriority, filterBoardTasks, findBoardTask } from './task_tools';
import { executeAgentTool } from './execute_tool';
import { call, context, fakeSide, VANTREL } from './testing/tool_fakes';

const task = (fields: Partial<DeveloperTask>): DeveloperTask => ({ id: 'id', appId: 'vantrel', title: 't', status: 'todo', priority: 'medium', category: 'bug', ...fields });

const BOARD = [
  task({ id: 't-a', taskKey: 'VANT-1', taskNumber: 1, title: 'Grapple recoil', status: 'todo', priority: 'high', category: 'feature' }),
  task({ id: 't-b', taskKey: 'VANT-2', taskNumber: 2, title: 'Ball clips', status: 'in_progress', priority: 'critical', category: 'bug' }),
  task({ id: 'T-C', taskKey: 'VANT-3', taskNumber: 3, title: 'Menu polish', status: 'done', priority: 'low', category: 'polish' }),
];

describe('task rules', () => {
  it.each([
    ['no filter', { status: '', priority: '', category: '' }, ['t-a', 't-b', 'T-C']],
    ['status all', { status: 'all', priority: '', category: '' }, ['t-a', 't-b', 'T-C']],
    ['one status', { status: 'in_progress', priority: '', category: '' }, ['t-b']],
    ['priority and category together', { status: '', priority: 'high', category: 'feature' }, ['t-a']],
    ['category all matches no task', { status: '', priority: '', category: 'all' }, []],
    ['no partial matches', { status: 'in', priority: '', category: '' }, []],
  ])('filters: %s', (_name, filter, ids) => expect(filterBoardTasks(BOARD, filter).map((t) => t.id)).toEqual(ids));

  it.each([
    ['audio', 'urgent', 'bug', 'medium'],
    ['sound', 'critical', 'sound', 'critical'],
    ['', '', 'bug', 'medium'],
    ['Feature', 'High', 'bug', 'medium'],
  ])('category %j and priority %j become %s / %s', (category, priority, c, p) => {
    expect([boardCategory(category), boardPriority(priority)]).toEqual([c, p]);
  });

  it.each([
    ['a key in lower case', 'vant-1', 't-a'],
    ['a key with spaces', '  VANT-2 ', 't-b'],
    ['"#" and a number', '#3', 'T-C'],
    ['an upper-case id', 'T-C', 'T-C'],
    ['an id with lower-case letters never matches', 't-a', undefined],
    ['a number without "#"', '3', undefined],
  ])('finds %s', (_name, text, id) => expect(findBoardTask(BOARD, text)?.id).toBe(id));
});

describe('the task tools against the web API client', () => {
  const signedIn = async (reply: Parameters<ReturnType<typeof fakeSide>['web']['reply']>[0]) => {
    const side = fakeSide();
    await side.web.signIn();
    side.web.reply(reply);
    return side;
  };

  it('lists at most 15 matches with their total, reduced to five fields', async () => {
    const many = Array.from({ length: 40 }, (_, i) => task({ id: `t${i}`, taskKey: `VANT-${i + 1}`, description: 'secret', status: i < 38 ? 'todo' : 'done' }));
    const side = await signedIn(() => ({ body: { tasks: many } }));
    const result = await executeAgentTool(call('list_kanban_tasks', { gameId: 'vantrel', status: 'todo' }), context(), side.services);
    expect(side.web.calls.map((c) => `${c.method} ${c.path}`)).toEqual(['GET /developer/tasks?appId=vantrel']);
    expect(result).toMatchObject({ success: true, message: 'Found 38 tasks for Vantrel.' });
    const data = result.data as { total: number; tasks: Record<string, unknown>[] };
    expect(data.total).toBe(38);
    expect(data.tasks).toHaveLength(15);
    expect(data.tasks[0]).toEqual({ taskKey: 'VANT-1', title: 't', status: 'todo', priority: 'medium', category: 'bug' });
  });

  it('lists the selected title\'s tasks when the game id matches nothing', async () => {
    const side = await signedIn(() => ({ body: { tasks: [] } }));
    const result = await executeAgentTool(call('list_kanban_tasks', { gameId: 'no-such-game' }), context({ selectedApp: VANTREL }), side.services);
    expect(side.web.calls[0].path).toBe('/developer/tasks?appId=vantrel');
    expect(result.message).toBe('Found 0 tasks for Vantrel.');
  });

  it('creates a task in todo with an unknown category and priority replaced', async () => {
    const side = await signedIn((request) => ({ status: 201, body: { task: { ...(request.body as object), id: 'srv-9', taskKey: 'VANT-9', taskNumber: 9 } } }));
    const result = await executeAgentTool(call('create_kanban_task', { title: 'Fix lobby audio', category: 'audio', priority: 'urgent', gameId: 'vantrel' }), context(), side.services);
    expect(side.web.calls[0]).toMatchObject({ method: 'POST', path: '/developer/tasks' });
    expect(side.web.calls[0].body).toEqual({ appId: 'vantrel', title: 'Fix lobby audio', category: 'bug', priority: 'medium', description: null, status: 'todo' });
    expect(result).toEqual({
      id: 'call_1',
      tool: 'create_kanban_task',
      success: true,
      message: 'Created Kanban task [VANT-9]: "Fix lobby audio" with priority medium.',
      data: { taskKey: 'VANT-9', id: 'srv-9', title: 'Fix lobby audio' },
    });
  });

  it('reports a refused creation as the tool\'s failure', async () => {
    const side = await signedIn(() => ({ status: 400, body: { error: 'Title is required' } }));
    const result = await executeAgentTool(call('create_kanban_task', { category: 'bug', priority: 'low' }), context(), side.services);
    expect(result).toMatchObject({ success: false, error: 'Failed to execute tool create_kanban_task: Title is required' });
  });

  it('moves the task found by its key and sends only the status', async () => {
    const side = await signedIn((request) =>
      request.method === 'GET' ? { body: { tasks: BOARD } } : { body: { task: { ...BOARD[0], status: 'review' } } },
    );
    const result = await executeAgentTool(call('update_kanban_task', { taskKeyOrId: 'vant-1', status: 'review', gameId: 'vantrel' }), context(), side.services);
    expect(side.web.calls.map((c) => `${c.method} ${c.path}`)).toEqual(['GET /developer/tasks?appId=vantrel', 'PATCH /developer/tasks/t-a']);
    expect(side.web.calls[1].body).toEqual({ status: 'review' });
    expect(result).toMatchObject({ success: true, message: 'Updated task [VANT-1] status to "review".', data: { taskKey: 'VANT-1', status: 'review' } });
  });

  it.each([
    ['a status the board has no column for', { taskKeyOrId: 'VANT-1', status: 'blocked' }, 'Invalid status "blocked". Use one of: todo, in_progress, review, done.', 0],
    ['no status at all', { taskKeyOrId: 'VANT-1' }, 'Invalid status "". Use one of: todo, in_progress, review, done.', 0],
    ['a task that is not there', { taskKeyOrId: 'vant-99', status: 'done' }, 'Could not find task matching "vant-99" in Vantrel.', 1],
  ])('refuses %s and changes nothing', async (_name, parameters, error, requests) => {
    const side = await signedIn(() => ({ body: { tasks: BOARD } }));
    const result = await executeAgentTool(call('update_kanban_task', { ...parameters, gameId: 'vantrel' }), context(), side.services);
    expect(result).toMatchObject({ success: false, error });
    expect(side.web.calls).toHaveLength(requests);
    expect(side.web.calls.every((c) => c.method === 'GET')).toBe(true);
  });

  it('fails every task tool without any title', async () => {
    const side = await signedIn(() => ({ body: { tasks: [] } }));
    for (const tool of ['list_kanban_tasks', 'create_kanban_task', 'update_kanban_task', 'list_feedback']) {
      const result = await executeAgentTool(call(tool, { status: 'done' }), context({ apps: [], selectedApp: null }), side.services);
      expect(result).toMatchObject({ success: false, error: 'No active game selected.' });
    }
    expect(side.web.calls).toEqual([]);
  });
});
