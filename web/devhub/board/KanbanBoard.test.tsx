import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import type { CurrentUser, DeveloperTask } from '../../frame/api/types';
import type { KanbanBoardProps } from './KanbanBoard';
import { KanbanBoard } from './KanbanBoard';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import type { TaskBreakdownModalProps } from '../dialogs/breakdown/TaskBreakdownModal';
// The detail dialog loads on first use; imported here, its first opening does not wait for the
// module to be transformed, which a loaded machine makes slower than findBy's wait.
import './TaskDetailDialog';

const fakes = vi.hoisted(() => ({
  api: {
    getDeveloperTasks: vi.fn(),
    getAppAccess: vi.fn(),
    createDeveloperTask: vi.fn(),
    updateDeveloperTask: vi.fn(),
    deleteDeveloperTask: vi.fn(),
  },
  breakdown: [] as unknown[],
}));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));
// The breakdown dialog is built elsewhere; here it only shows what the board hands it.
vi.mock('../dialogs/breakdown/TaskBreakdownModal', () => ({
  TaskBreakdownModal: (props: unknown) => {
    fakes.breakdown.push(props);
    return <div data-testid="breakdown" />;
  },
}));

const app = { id: 'vantrel', name: 'Vantrel', developmentConfig: { enabled: true, engine: 'godot' } } as unknown as CatalogApp;
const me = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const task = (id: string, n: number, fields: Partial<DeveloperTask> = {}): DeveloperTask => ({
  id,
  appId: 'vantrel',
  taskNumber: n,
  taskKey: `VANT-${n}`,
  title: `Task ${n}`,
  description: null,
  category: 'feature',
  priority: 'medium',
  status: 'todo',
  assignedToUserId: null,
  createdAt: '2026-01-05T10:00:00Z',
  updatedAt: '2026-01-05T10:00:00Z',
  ...fields,
});
const serverTasks = () => [
  task('t1', 1, { title: 'Grapple hook recoil', assignedToUserId: 'u1', assignedToName: 'Pat' }),
  task('t2', 2, { title: 'Menu music', category: 'sound', status: 'review', assignedToUserId: 'u2', assignedToName: 'kai' }),
  // A status no decoder hands over (this fake skips it) still takes no column.
  task('t3', 3, { title: 'Odd status', status: 'blocked' as DeveloperTask['status'] }),
];

async function settle() {
  for (let i = 0; i < 4; i += 1) await act(async () => undefined);
}

async function renderBoard(fields: Partial<KanbanBoardProps> = {}) {
  const props: KanbanBoardProps = {
    app,
    currentUser: me,
    activeProvider: 'kvsc',
    kvscChangelists: [],
    p4Changelists: [],
    selectedTaskId: null,
    onSelectTask: vi.fn(),
    onOpenAiAssistant: vi.fn(),
    onSyncToRev: vi.fn(),
    ...fields,
  };
  const view = render(<KanbanBoard {...props} />);
  await settle();
  const rerender = async (more: Partial<KanbanBoardProps>) => {
    Object.assign(props, more);
    view.rerender(<KanbanBoard {...props} />);
    await settle();
  };
  return { props, rerender };
}

const column = (id: string) => screen.getByTestId(`column-${id}`);
const cardTitles = (id: string) => within(column(id)).queryAllByText(/^(Task \d+|Grapple hook recoil|Menu music|Odd status|New one)$/).map((node) => node.textContent);
const dialog = () => screen.getByRole('dialog');

beforeEach(() => {
  vi.clearAllMocks();
  fakes.breakdown = [];
  fakes.api.getDeveloperTasks.mockImplementation(async () => serverTasks());
  fakes.api.getAppAccess.mockResolvedValue([{ userId: 'u2', displayName: 'kai', avatarUrl: 'kai.png' }]);
  fakes.api.updateDeveloperTask.mockResolvedValue({});
  fakes.api.deleteDeveloperTask.mockResolvedValue(undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('KanbanBoard loading and filters', () => {
  it('shows four empty columns for a title without tasks', async () => {
    fakes.api.getDeveloperTasks.mockResolvedValue([]);
    await renderBoard();
    expect(fakes.api.getDeveloperTasks).toHaveBeenCalledWith('vantrel');
    expect(fakes.api.getAppAccess).toHaveBeenCalledWith('vantrel');
    for (const [id, label] of [['todo', 'to do'], ['in_progress', 'in progress'], ['review', 'review & test'], ['done', 'done']]) {
      expect(within(column(id)).getByTestId('column-count').textContent).toBe('0');
      expect(within(column(id)).getByText(`No tasks in ${label}`)).toBeTruthy();
      expect(within(column(id)).getByText('Drag tasks here')).toBeTruthy();
    }
  });

  it('puts tasks in their columns and narrows them by search and assignee', async () => {
    await renderBoard();
    expect(cardTitles('todo')).toEqual(['Grapple hook recoil']);
    expect(cardTitles('review')).toEqual(['Menu music']);
    expect(screen.queryByText('Odd status')).toBeNull();

    fireEvent.change(screen.getByLabelText('Assignee filter'), { target: { value: 'u2' } });
    expect(cardTitles('todo')).toEqual([]);
    expect(within(column('todo')).getByTestId('column-count').textContent).toBe('0');
    fireEvent.change(screen.getByLabelText('Assignee filter'), { target: { value: 'me' } });
    expect(cardTitles('todo')).toEqual(['Grapple hook recoil']);
    fireEvent.change(screen.getByLabelText('Assignee filter'), { target: { value: 'all' } });
    fireEvent.change(screen.getByLabelText('Search tasks'), { target: { value: 'vant-2' } });
    expect([...cardTitles('todo'), ...cardTitles('review')]).toEqual(['Menu music']);
  });

  it('keeps the list and logs when a load fails; the refresh button loads again', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await renderBoard();
    fakes.api.getDeveloperTasks.mockRejectedValueOnce(new Error('down'));
    fireEvent.click(screen.getByTitle('Refresh Kanban Board'));
    await settle();
    expect(warn).toHaveBeenCalledWith('Failed to load tasks:', expect.any(Error));
    expect(cardTitles('todo')).toEqual(['Grapple hook recoil']);
    expect((screen.getByTitle('Refresh Kanban Board') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows the new title when the old title load answers late', async () => {
    let answerOld: (tasks: DeveloperTask[]) => void = () => undefined;
    fakes.api.getDeveloperTasks.mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)));
    const { rerender } = await renderBoard();
    fakes.api.getDeveloperTasks.mockResolvedValueOnce([task('o1', 1, { appId: 'ombertide', title: 'Task 1' })]);
    await rerender({ app: { ...app, id: 'ombertide' } });
    expect(fakes.api.getDeveloperTasks).toHaveBeenLastCalledWith('ombertide');
    await act(async () => answerOld(serverTasks()));
    expect(cardTitles('todo')).toEqual(['Task 1']);
  });
});

describe('KanbanBoard moves', () => {
  it('moves a card with the hover buttons without selecting it', async () => {
    const { props } = await renderBoard();
    const card = screen.getByTestId('task-card-t1');
    expect(within(card).queryByTitle('Move left')).toBeNull();
    fireEvent.click(within(card).getByTitle('Move right'));
    expect(cardTitles('in_progress')).toEqual(['Grapple hook recoil']);
    expect(fakes.api.updateDeveloperTask).toHaveBeenCalledWith('t1', 'vantrel', { status: 'in_progress' });
    fireEvent.click(within(screen.getByTestId('task-card-t2')).getByTitle('Move right'));
    expect(within(screen.getByTestId('task-card-t2')).queryByTitle('Move right')).toBeNull();
    expect(cardTitles('done')).toEqual(['Menu music']);
    expect(props.onSelectTask).not.toHaveBeenCalled();
  });

  it('moves a dropped card by its drag data, else by the card whose drag started', async () => {
    await renderBoard();
    const data = new Map<string, string>();
    const dataTransfer = { setData: (type: string, value: string) => data.set(type, value), getData: (type: string) => data.get(type) ?? '' };
    fireEvent.dragStart(screen.getByTestId('task-card-t1'), { dataTransfer });
    expect(data.get('text/plain')).toBe('t1');
    fireEvent.drop(column('done'), { dataTransfer });
    expect(cardTitles('done')).toEqual(['Grapple hook recoil']);
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t1', 'vantrel', { status: 'done' });

    const empty = { setData: () => undefined, getData: () => '' };
    fireEvent.dragStart(screen.getByTestId('task-card-t2'), { dataTransfer: empty });
    fireEvent.drop(column('review'), { dataTransfer: empty });
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t2', 'vantrel', { status: 'review' });
    // The remembered card is forgotten after a drop.
    fireEvent.drop(column('todo'), { dataTransfer: empty });
    expect(fakes.api.updateDeveloperTask).toHaveBeenCalledTimes(2);
  });

  it('shows a move at once and reloads the list when it fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let reject: (error: Error) => void = () => undefined;
    fakes.api.updateDeveloperTask.mockImplementationOnce(() => new Promise((_resolve, fail) => (reject = fail)));
    await renderBoard();
    fireEvent.click(within(screen.getByTestId('task-card-t1')).getByTitle('Move right'));
    expect(cardTitles('in_progress')).toEqual(['Grapple hook recoil']);
    await act(async () => reject(new Error('refused')));
    await settle();
    expect(warn).toHaveBeenCalledWith('Failed to update task status:', expect.any(Error));
    expect(fakes.api.getDeveloperTasks).toHaveBeenCalledTimes(2);
    expect(cardTitles('todo')).toEqual(['Grapple hook recoil']);
  });
});

describe('KanbanBoard create', () => {
  const created = task('t9', 9, { title: 'New one', status: 'review', category: 'bug', priority: 'high', assignedToUserId: 'u2' });

  it('creates in the column whose + opened the form, selects the task and keeps the choices', async () => {
    fakes.api.createDeveloperTask.mockResolvedValue(created);
    const { props } = await renderBoard();
    fireEvent.click(screen.getByTitle('Add task to Review & Test'));
    const submit = screen.getByRole('button', { name: 'Create Task' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('e.g. Implement player grapple hook recoil'), { target: { value: '  New one  ' } });
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'bug' } });
    fireEvent.change(screen.getByLabelText('Priority'), { target: { value: 'high' } });
    fireEvent.change(screen.getByLabelText('Assignee'), { target: { value: 'u2' } });
    fireEvent.change(screen.getByPlaceholderText('Details, acceptance criteria, or relevant file paths...'), { target: { value: '   ' } });
    fireEvent.click(submit);
    await settle();
    expect(fakes.api.createDeveloperTask).toHaveBeenCalledWith({
      appId: 'vantrel',
      title: 'New one',
      description: null,
      category: 'bug',
      priority: 'high',
      status: 'review',
      assignedToUserId: 'u2',
    });
    expect(cardTitles('review')).toEqual(['Menu music', 'New one']);
    // The reply names the assignee by id only: the card shows whom it chose.
    expect(within(screen.getByTestId('task-card-t9')).getByText('kai')).toBeTruthy();
    expect(within(screen.getByTestId('task-card-t9')).queryByText('Unassigned')).toBeNull();
    expect(props.onSelectTask).toHaveBeenCalledWith('t9');
    expect(screen.queryByText('Create Development Task')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'New Task' }));
    expect((screen.getByPlaceholderText('e.g. Implement player grapple hook recoil') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Category') as HTMLSelectElement).value).toBe('bug');
    expect((screen.getByLabelText('Initial Column') as HTMLSelectElement).value).toBe('review');
    expect((screen.getByLabelText('Assignee') as HTMLSelectElement).value).toBe('u2');
  });

  it.each([
    ['the refusal in its own words', new Error('Title taken'), 'Failed to create task: Title taken.'],
    ['no connection', networkFailure(new TypeError('Failed to fetch')), 'Failed to create task: the web service cannot be reached.'],
    ['a failing service', replyFailure(503, 'Failed to create task'), 'Failed to create task: the web service failed to handle the request (HTTP 503).'],
    ['a fault of the page', new TypeError("Cannot read properties of null (reading 'id')"), 'Failed to create task: something went wrong on this page.'],
  ])('a failed create shows %s in the form, which keeps its values', async (_name, failure, text) => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fakes.api.createDeveloperTask.mockRejectedValue(failure);
    const { props } = await renderBoard();
    fireEvent.click(screen.getByRole('button', { name: 'New Task' }));
    fireEvent.change(screen.getByPlaceholderText('e.g. Implement player grapple hook recoil'), { target: { value: 'Dup' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create Task' }));
    await settle();
    expect(within(dialog()).getByRole('alert').textContent).toBe(text);
    expect(alert).not.toHaveBeenCalled();
    expect(document.body.textContent).not.toMatch(/Failed to fetch|Cannot read properties/);
    expect((screen.getByPlaceholderText('e.g. Implement player grapple hook recoil') as HTMLInputElement).value).toBe('Dup');
    expect(screen.getByRole('button', { name: 'Create Task' })).toBeTruthy();
    expect(props.onSelectTask).not.toHaveBeenCalled();

    // Opened again, the form starts without the old failure.
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'New Task' }));
    expect(within(dialog()).queryByRole('alert')).toBeNull();
  });

  it('Cancel stays usable while a create is under way', async () => {
    fakes.api.createDeveloperTask.mockImplementation(() => new Promise(() => undefined));
    await renderBoard();
    fireEvent.click(screen.getByRole('button', { name: 'New Task' }));
    fireEvent.change(screen.getByPlaceholderText('e.g. Implement player grapple hook recoil'), { target: { value: 'Slow' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create Task' }));
    await settle();
    expect(within(dialog()).getByRole('button', { name: 'Creating...' })).toHaveProperty('disabled', true);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByText('Create Development Task')).toBeNull();
  });

  it('keeps a cancelled draft for the next opening', async () => {
    await renderBoard();
    fireEvent.click(screen.getByRole('button', { name: 'New Task' }));
    fireEvent.change(screen.getByPlaceholderText('e.g. Implement player grapple hook recoil'), { target: { value: 'Half' } });
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByTitle('Add task to Done'));
    expect((screen.getByPlaceholderText('e.g. Implement player grapple hook recoil') as HTMLInputElement).value).toBe('Half');
    expect((screen.getByLabelText('Initial Column') as HTMLSelectElement).value).toBe('done');
    expect(fakes.api.createDeveloperTask).not.toHaveBeenCalled();
  });
});

describe('KanbanBoard detail dialog', () => {
  it('opens the task the hub selects, even one in no column, and closes to no selection', async () => {
    const { props, rerender } = await renderBoard();
    expect(screen.queryByRole('dialog')).toBeNull();
    await rerender({ selectedTaskId: 't3' });
    await screen.findByRole('dialog');
    expect((within(dialog()).getByLabelText('Task title') as HTMLInputElement).value).toBe('Odd status');
    for (const close of within(dialog()).getAllByRole('button', { name: 'Close' })) fireEvent.click(close);
    expect(props.onSelectTask).toHaveBeenCalledTimes(2);
    expect(props.onSelectTask).toHaveBeenLastCalledWith(null);
    fireEvent.click(screen.getByText('Grapple hook recoil'));
    expect(props.onSelectTask).toHaveBeenLastCalledWith('t1');
  });

  it('edits fields in the list at once and saves each as its own patch', async () => {
    await renderBoard({ selectedTaskId: 't1' });
    await screen.findByRole('dialog');
    const title = within(dialog()).getByLabelText('Task title');
    fireEvent.change(title, { target: { value: '' } });
    fireEvent.blur(title);
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t1', 'vantrel', { title: '' });

    fireEvent.change(within(dialog()).getByLabelText('Priority'), { target: { value: 'critical' } });
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t1', 'vantrel', { priority: 'critical' });
    expect(within(screen.getByTestId('task-card-t1')).getByTitle('Priority: Critical')).toBeTruthy();

    fireEvent.change(within(dialog()).getByLabelText('Assignee'), { target: { value: '' } });
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t1', 'vantrel', { assignedToUserId: null });
    const card = screen.getByTestId('task-card-t1');
    expect(within(card).getByText('Unassigned')).toBeTruthy();
    expect(within(card).getByTestId('unassigned-icon')).toBeTruthy();

    fireEvent.change(within(dialog()).getByLabelText('Assignee'), { target: { value: 'u2' } });
    expect((within(screen.getByTestId('task-card-t1')).getByAltText('Assignee') as HTMLImageElement).src).toContain('kai.png');

    fireEvent.change(within(dialog()).getByLabelText('Status'), { target: { value: 'done' } });
    expect(fakes.api.updateDeveloperTask).toHaveBeenLastCalledWith('t1', 'vantrel', { status: 'done' });
    expect(screen.getByTestId('column-done').contains(screen.getByTestId('task-card-t1'))).toBe(true);
  });

  it('deletes only after confirmation and reloads when the delete fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValue(true);
    const { props } = await renderBoard({ selectedTaskId: 't1' });
    fireEvent.click(within(dialog()).getByTitle('Delete Task'));
    expect(confirm).toHaveBeenCalledWith('Are you sure you want to delete this task?');
    expect(fakes.api.deleteDeveloperTask).not.toHaveBeenCalled();
    expect(screen.getByTestId('task-card-t1')).toBeTruthy();

    fakes.api.deleteDeveloperTask.mockRejectedValueOnce(new Error('gone wrong'));
    fireEvent.click(within(dialog()).getByTitle('Delete Task'));
    expect(screen.queryByTestId('task-card-t1')).toBeNull();
    expect(props.onSelectTask).toHaveBeenCalledWith(null);
    expect(fakes.api.deleteDeveloperTask).toHaveBeenCalledWith('t1', 'vantrel');
    await settle();
    expect(warn).toHaveBeenCalledWith('Failed to delete task:', expect.any(Error));
    expect(screen.getByTestId('task-card-t1')).toBeTruthy();
  });

  it('copies the checkin tag and shows the mark for two seconds', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await renderBoard({ selectedTaskId: 't1' });
    vi.useFakeTimers();
    await act(async () => void fireEvent.click(within(dialog()).getByTitle('Copy checkin tag e.g. [VANT-1]')));
    expect(writeText).toHaveBeenCalledWith('[VANT-1]');
    expect(within(dialog()).getAllByText('Tag Copied!').length).toBeGreaterThan(0);
    act(() => vi.advanceTimersByTime(1_999));
    expect(within(dialog()).queryAllByText('Tag Copied!').length).toBeGreaterThan(0);
    act(() => vi.advanceTimersByTime(1));
    expect(within(dialog()).queryAllByText('Tag Copied!')).toEqual([]);
  });
});

describe('KanbanBoard checkin links', () => {
  const kvscChangelists = [
    { id: 1, depotId: null, revision: 41, username: 'kai', description: 'Fix [VANT-1] hook\nsecond line', submittedAt: '2026-01-02T10:00:00Z', filesCount: 2 },
    { id: 2, depotId: null, revision: 42, username: 'kai', description: 'unrelated', submittedAt: '', filesCount: 1 },
  ];
  const p4Changelists = [{ changelist: 900, date: '2026/01/03', user: 'pat', client: 'ws', description: 'follow-up for #1' }];

  it('counts linked checkins on the card and lists them with a sync button', async () => {
    const { props } = await renderBoard({ kvscChangelists, p4Changelists, selectedTaskId: 't1', activeProvider: 'perforce' });
    expect(within(screen.getByTestId('task-card-t1')).getByTitle('2 Source Control checkin(s) linked').textContent).toBe('2');
    expect(within(screen.getByTestId('task-card-t2')).getByText('#2')).toBeTruthy();
    const box = within(screen.getByTestId('linked-checkins'));
    expect(box.getByText('Provider: Perforce')).toBeTruthy();
    expect(box.getByText('Rev #41')).toBeTruthy();
    expect(box.getByText('(TovrenSourceControl)')).toBeTruthy();
    expect(box.getByText('Rev #900')).toBeTruthy();
    expect(box.getByText('Fix [VANT-1] hook second line', { normalizer: (text) => text.replace(/\s+/g, ' ') })).toBeTruthy();
    expect(box.queryByText('Rev #42')).toBeNull();
    fireEvent.click(box.getAllByRole('button', { name: 'Sync to Rev' })[1]);
    expect(props.onSyncToRev).toHaveBeenCalledWith(900);
  });

  it('explains the tag when nothing is linked', async () => {
    await renderBoard({ selectedTaskId: 't2' });
    const box = within(screen.getByTestId('linked-checkins'));
    expect(box.getByText('Provider: TovrenSourceControl')).toBeTruthy();
    expect(box.getByText('No checkins currently linked to this task.')).toBeTruthy();
    expect(box.getByText('[VANT-2]')).toBeTruthy();
  });
});

describe('KanbanBoard breakdown dialog', () => {
  const last = () => fakes.breakdown[fakes.breakdown.length - 1] as TaskBreakdownModalProps;

  it('opens for sprint planning or a task and applies what the dialog hands back', async () => {
    const { props } = await renderBoard();
    fireEvent.click(screen.getByTitle('Plan feature sprints or decompose tasks with AI'));
    await screen.findByTestId('breakdown');
    expect(last()).toMatchObject({ isOpen: true, appId: 'vantrel', appName: 'Vantrel', engine: 'godot', initialTask: null, onOpenAiAssistant: props.onOpenAiAssistant });
    act(() => last().onTasksCreated([task('n1', 4, { title: 'Task 4' }), task('n2', 5, { title: 'Task 5' })]));
    expect(cardTitles('todo')).toEqual(['Grapple hook recoil', 'Task 4', 'Task 5']);
    act(() => last().onUpdateParentTask('t1', { title: 'Grapple hook recoil', description: 'Split up' }));
    expect(within(screen.getByTestId('task-card-t1')).getByText('Split up')).toBeTruthy();
    act(() => last().onClose());
    expect(screen.queryByTestId('breakdown')).toBeNull();

    fireEvent.click(within(screen.getByTestId('task-card-t2')).getByTitle('Break Down Task with AI'));
    expect(last().initialTask?.id).toBe('t2');
    expect(props.onSelectTask).not.toHaveBeenCalled();
  });
});
