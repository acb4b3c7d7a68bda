import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DeveloperTask } from '../../../frame/api/types';
import { aiService, type PlannedTask, type SprintPlan, type TaskBreakdown } from '../../../frame/ai/ai_service';
import { timeoutFailure } from '../../../frame/api/failures';
import { INJECTED_MS, TaskBreakdownModal, type TaskBreakdownModalProps } from './TaskBreakdownModal';

const fakes = vi.hoisted(() => ({ api: { createDeveloperTask: vi.fn(), updateDeveloperTask: vi.fn() } }));
vi.mock('../../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const planned = (id: string, title: string, fields: Partial<PlannedTask> = {}): PlannedTask => ({
  id,
  title,
  description: '',
  category: 'feature',
  priority: 'high',
  estimatedHours: 2,
  storyPoints: 1,
  technicalChecklist: [],
  selected: true,
  ...fields,
});

const breakdownResult: TaskBreakdown = {
  taskTitle: 'Grapple hook',
  summary: 'S',
  complexityRating: 'Epic',
  estimatedHoursRange: '12 - 20 hours',
  recommendedStoryPoints: 8,
  architecturalRisks: ['Rope jitter'],
  acceptanceCriteria: ['Swings', 'No leaks'],
  // The model gave two subtasks one id.
  subtasks: [planned('s', 'Rope physics', { technicalChecklist: ['Verlet'] }), planned('s', 'Hook art', { category: 'art' })],
};
const planResult: SprintPlan = { goal: 'Ship the bench', summary: 'Bench.', targetDisciplines: ['Design', 'QA'], estimatedTotalHours: 18, tasks: [planned('p1', 'Bench design', { category: 'design' })] };

const parent: DeveloperTask = { id: 't1', appId: 'vantrel', taskKey: 'VANT-1', title: '  Grapple hook ', description: 'Swing from ledges.', status: 'todo', category: 'feature', priority: 'critical' };

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

async function renderDialog(extra: Partial<TaskBreakdownModalProps> = {}) {
  const props: TaskBreakdownModalProps = {
    isOpen: true,
    onClose: vi.fn(),
    appId: 'vantrel',
    appName: 'Vantrel',
    engine: 'godot',
    initialTask: null,
    onTasksCreated: vi.fn(),
    onUpdateParentTask: vi.fn(),
    onOpenAiAssistant: vi.fn(),
    ...extra,
  };
  render(<TaskBreakdownModal {...props} />);
  await settle();
  return props;
}

const cards = () => screen.queryAllByTestId('candidate');
const injectButton = () => screen.getByRole('button', { name: /Inject \d+ Tasks to Board|Creating Tasks on Kanban|Injected Successfully!/ }) as HTMLButtonElement;

let breakdownTask: ReturnType<typeof vi.spyOn>;
let planSprintFeature: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  breakdownTask = vi.spyOn(aiService, 'breakdownTask').mockResolvedValue(breakdownResult);
  planSprintFeature = vi.spyOn(aiService, 'planSprintFeature').mockResolvedValue(planResult);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(window, 'alert').mockImplementation(() => undefined);
  let n = 1;
  fakes.api.createDeveloperTask.mockReset().mockImplementation(async (task: { title: string }) => ({ id: `new-${n}`, appId: 'vantrel', taskKey: `VANT-${++n}`, title: task.title }));
  fakes.api.updateDeveloperTask.mockReset().mockResolvedValue({});
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opening', () => {
  it('with a task breaks it down at once and names it in the tab', async () => {
    await renderDialog({ initialTask: parent });
    expect(breakdownTask).toHaveBeenCalledTimes(1);
    expect(breakdownTask).toHaveBeenCalledWith({ appName: 'Vantrel', engine: 'godot', taskTitle: '  Grapple hook ', taskDescription: 'Swing from ledges.', category: 'feature', priority: 'critical' });
    expect(screen.getByRole('tab', { name: 'Task Decomposition (VANT-1)' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByTestId('dialog-badge').textContent).toBe('Vantrel • godot');
    expect(screen.getByText('Epic').className).toContain('text-rose-300');
    expect(screen.getByText('2 actionable cards')).toBeTruthy();
    expect(screen.getByText('Tasks Ready for Kanban Injection (2)')).toBeTruthy();
    expect(injectButton().textContent).toBe('Inject 2 Tasks to Board');
  });

  it('without a task shows the sprint planner with the next sprint and no candidates', async () => {
    await renderDialog();
    expect(breakdownTask).not.toHaveBeenCalled();
    expect(screen.getByRole('tab', { name: 'Feature Sprint Planner' }).getAttribute('aria-selected')).toBe('true');
    expect((screen.getByPlaceholderText('e.g. Alpha 0.4 Sprint') as HTMLInputElement).value).toBe('Next Sprint');
    expect((screen.getByRole('button', { name: 'Generate Sprint Tasks' }) as HTMLButtonElement).disabled).toBe(true);
    expect(cards()).toEqual([]);
    expect(screen.queryByRole('button', { name: /Inject/ })).toBeNull();
    expect(screen.queryByText('Append acceptance criteria to parent task description')).toBeNull();
  });
});

describe('reviewing candidates', () => {
  it('a click on a card flips only that card; its fields edit without flipping', async () => {
    await renderDialog({ initialTask: parent });
    fireEvent.click(cards()[1]);
    expect(screen.getByText('1 selected')).toBeTruthy();
    const title = within(cards()[0]).getByLabelText('Candidate title');
    fireEvent.click(title);
    fireEvent.change(title, { target: { value: '' } });
    fireEvent.click(within(cards()[0]).getByLabelText('Candidate priority'));
    expect(screen.getByText('1 selected')).toBeTruthy();
    fireEvent.click(within(cards()[0]).getByLabelText('Select task'));
    expect(screen.getByText('0 selected')).toBeTruthy();
    expect(injectButton().disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Select All' }));
    expect(screen.getByText('2 selected')).toBeTruthy();
  });

  it('shows a category outside its table as it is', async () => {
    breakdownTask.mockResolvedValueOnce({ ...breakdownResult, subtasks: [planned('a', 'Net', { category: 'netcode' })] });
    await renderDialog({ initialTask: parent });
    const choice = within(cards()[0]).getByLabelText('Candidate category') as HTMLSelectElement;
    expect(choice.value).toBe('netcode');
    expect([...choice.options].map((o) => o.textContent)).toEqual(['Feature', 'Bug Fix', 'Art & 3D', 'Audio', 'Design', 'Polish', 'netcode']);
  });
});

describe('creating', () => {
  it('creates the selected candidates one by one, appends the criteria, and closes after the success mark', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const props = await renderDialog({ initialTask: parent });
    fireEvent.change(within(cards()[0]).getByLabelText('Candidate title'), { target: { value: '' } });
    fireEvent.click(injectButton());
    await settle();
    expect(fakes.api.createDeveloperTask.mock.calls.map(([body]) => [body.title, body.category, body.description])).toEqual([
      ['', 'feature', '**Technical Checklist:**\n- [ ] Verlet\n\n*Subtask of [VANT-1] -   Grapple hook *'],
      ['Hook art', 'art', '*Subtask of [VANT-1] -   Grapple hook *'],
    ]);
    const patch = { description: 'Swing from ledges.\n\n### Acceptance Criteria & Verification:\n- [ ] Swings\n- [ ] No leaks' };
    expect(fakes.api.updateDeveloperTask).toHaveBeenCalledWith('t1', 'vantrel', patch);
    expect(props.onUpdateParentTask).toHaveBeenCalledWith('t1', patch);
    expect(vi.mocked(props.onTasksCreated).mock.calls[0][0].map((t) => t.taskKey)).toEqual(['VANT-2', 'VANT-3']);
    expect(injectButton().textContent).toBe('Injected Successfully!');
    expect(injectButton().disabled).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(INJECTED_MS - 100));
    expect(props.onClose).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('leaves the parent alone with the append box cleared', async () => {
    const props = await renderDialog({ initialTask: parent });
    fireEvent.click(screen.getByLabelText('Append acceptance criteria to parent task description'));
    fireEvent.click(injectButton());
    await settle();
    expect(fakes.api.createDeveloperTask).toHaveBeenCalledTimes(2);
    expect(fakes.api.updateDeveloperTask).not.toHaveBeenCalled();
    expect(props.onUpdateParentTask).not.toHaveBeenCalled();
  });

  it('a plan made after a breakdown gives each task the subtask and goal lines, and the parent the criteria', async () => {
    await renderDialog({ initialTask: parent });
    fireEvent.click(screen.getByRole('tab', { name: 'Feature Sprint Planner' }));
    fireEvent.change(screen.getByLabelText('Feature Idea / User Story'), { target: { value: ' Repair bench ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate Sprint Tasks' }));
    await settle();
    expect(planSprintFeature).toHaveBeenCalledWith({ appName: 'Vantrel', engine: 'godot', featureIdea: ' Repair bench ', targetMilestone: 'Next Sprint' });
    expect(screen.getByText('~18 Total Dev Hours')).toBeTruthy();
    expect(cards().map((card) => (within(card).getByLabelText('Candidate title') as HTMLInputElement).value)).toEqual(['Bench design']);
    fireEvent.click(injectButton());
    await settle();
    expect(fakes.api.createDeveloperTask.mock.calls[0][0].description).toBe('*Subtask of [VANT-1] -   Grapple hook *\n\n*Feature Goal: Ship the bench*');
    expect(fakes.api.updateDeveloperTask).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the refusal in its own words', new Error('Quota exceeded'), 'Failed to create some tasks: Quota exceeded.'],
    ['no answer in time', timeoutFailure(30_000), 'Failed to create some tasks: the web service did not answer within 30 seconds.'],
    ['a fault of the page', new SyntaxError("Unexpected token '<', \"<html>\" is not valid JSON"), 'Failed to create some tasks: something went wrong on this page.'],
  ])('a failure (%s) stops, is said inside the dialog and keeps the candidates selected; nothing reaches the board', async (_name, failure, text) => {
    fakes.api.createDeveloperTask.mockResolvedValueOnce({ id: 'n1', taskKey: 'VANT-2' }).mockRejectedValueOnce(failure);
    const props = await renderDialog({ initialTask: parent });
    fireEvent.click(injectButton());
    await settle();
    expect(within(screen.getByRole('dialog')).getByRole('alert').textContent).toBe(text);
    expect(window.alert).not.toHaveBeenCalled();
    expect(document.body.textContent).not.toContain('Unexpected token');
    expect(props.onTasksCreated).not.toHaveBeenCalled();
    expect(props.onClose).not.toHaveBeenCalled();
    expect(injectButton().textContent).toBe('Inject 2 Tasks to Board');
    expect(injectButton().disabled).toBe(false);

    // The next try starts without the old failure.
    fakes.api.createDeveloperTask.mockImplementation(() => new Promise(() => undefined));
    fireEvent.click(injectButton());
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    // Cancel stays usable while the tasks are being created.
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});

describe('the rest', () => {
  it('a failed breakdown is only logged and keeps what was shown', async () => {
    await renderDialog({ initialTask: parent });
    breakdownTask.mockRejectedValueOnce(new Error('boom'));
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate Breakdown' }));
    await settle();
    expect(console.error).toHaveBeenCalledWith('Failed to break down task:', expect.any(Error));
    expect(cards()).toHaveLength(2);
  });

  it('a task typed without a parent is broken down with medium priority', async () => {
    await renderDialog();
    fireEvent.click(screen.getByRole('tab', { name: 'Task Decomposition' }));
    expect(screen.getByText('Task to Break Down')).toBeTruthy();
    expect(screen.getByText('Untitled Task')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('e.g. Implement wall-running and parkour movement system'), { target: { value: 'Wall run' } });
    fireEvent.change(screen.getByLabelText('Category'), { target: { value: 'sound' } });
    fireEvent.click(screen.getByRole('button', { name: 'Break Down Task' }));
    await settle();
    expect(breakdownTask).toHaveBeenCalledWith(expect.objectContaining({ taskTitle: 'Wall run', category: 'sound', priority: 'medium', taskDescription: '' }));
  });

  it('copies the criteria as a checklist', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.assign(navigator, { clipboard: { writeText } });
    await renderDialog({ initialTask: parent });
    fireEvent.click(screen.getByTitle('Copy criteria checklist'));
    await settle();
    expect(writeText).toHaveBeenCalledWith('- [ ] Swings\n- [ ] No leaks');
    expect(screen.getByTitle('Copy criteria checklist').textContent).toBe('Copied');
  });

  it('asks the assistant about the feature idea and stays open', async () => {
    const props = await renderDialog();
    fireEvent.click(screen.getByRole('button', { name: 'Brainstorm in Copilot Drawer' }));
    expect(props.onOpenAiAssistant).toHaveBeenLastCalledWith('Help me design a feature architecture plan for Vantrel');
    fireEvent.change(screen.getByLabelText('Feature Idea / User Story'), { target: { value: 'Repair bench' } });
    fireEvent.click(screen.getByRole('button', { name: 'Brainstorm in Copilot Drawer' }));
    expect(props.onOpenAiAssistant).toHaveBeenLastCalledWith('Help me design a feature architecture plan for Repair bench');
    expect(props.onClose).not.toHaveBeenCalled();
  });
});
