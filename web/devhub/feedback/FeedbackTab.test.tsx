import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../../frame/api/client';
import type { CatalogApp } from '../../frame/catalog/types';
import type { DeveloperTask, FeedbackItem } from '../../frame/api/types';
import { aiService } from '../../frame/ai/ai_service';
import { FeedbackTab, type FeedbackTabProps } from './FeedbackTab';
import { buildTriagePrompt } from './triage_rules';
import { scrollToBottom, viewportWrapper } from '../../frame/testing/viewport';

const app = { id: 'ombertide', name: 'Ombertide' } as CatalogApp;

const fog: FeedbackItem = {
  id: 'fb-fog',
  appId: 'ombertide',
  category: 'balance',
  title: 'Fog is too thick',
  content: 'Cannot see <b>anything</b>\nat dusk.',
  status: 'open',
  userName: 'mara',
  userEmail: 'mara@test.example',
  source: 'godot_sdk',
  metadata: { build_id: 41, gpu: { vendor: 'x' } },
  createdAt: '2026-03-04T10:00:00Z',
};
const crash: FeedbackItem = { id: 'fb-crash', appId: 'ombertide', category: 'bug', title: 'Crash on load', content: 'Boom', status: 'reviewed', devNotes: 'see [abc-7] and [XYZ-1]', metadata: 'segfault in loader' };

const createdTask = { id: 't-4', appId: 'ombertide', taskKey: 'OMBE-4', title: 'Thin the dusk fog' } as DeveloperTask;
const linkLine = '[Auto-Triaged] Linked to Kanban task [OMBE-4]: "Thin the dusk fog"';

type Extra = Partial<FeedbackTabProps> & { withSetter?: boolean };

// Holds the list as the hub does, handing its setter down unless told not to.
function Host({ initial, withSetter = true, ...rest }: Extra & { initial: FeedbackItem[] }) {
  const [feedback, setFeedback] = useState(initial);
  return (
    <>
      <button type="button" onClick={() => setFeedback((items) => items.map((item) => ({ ...item })))}>
        reload
      </button>
      <span data-testid="open-count">{feedback.filter((item) => item.status === 'open').length}</span>
      <FeedbackTab app={app} feedback={feedback} loading={false} message={null} onOpenDigest={vi.fn()} onOpenTask={vi.fn()} onFeedbackChange={withSetter ? setFeedback : undefined} {...rest} />
    </>
  );
}

async function settle() {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

async function renderTab(initial: FeedbackItem[] = [fog, crash], extra: Extra = {}) {
  const props = { onOpenDigest: vi.fn(), onOpenTask: vi.fn(), onOpenAiAssistant: vi.fn(), ...extra };
  render(<Host initial={initial} {...props} />);
  await settle();
  return props;
}

const list = () => within(screen.getByTestId('feedback-list'));
const detail = () => within(screen.getByTestId('feedback-detail'));
const notesField = () => screen.getByLabelText('Internal Developer Notes') as HTMLTextAreaElement;
const statusChoice = () => detail().getByLabelText('Status:') as HTMLSelectElement;
const shownTitle = () => detail().getByRole('heading', { level: 3 }).textContent;
const message = () => detail().queryByRole('status')?.textContent ?? null;

function configureAi(reply: string[] | Error) {
  vi.spyOn(aiService, 'isConfigured').mockReturnValue(true);
  return vi.spyOn(aiService, 'streamChat').mockImplementation(async ({ onChunk }) => {
    if (reply instanceof Error) throw reply;
    reply.forEach(onChunk);
    return reply.join('');
  });
}

async function triage() {
  fireEvent.click(detail().getByRole('button', { name: 'AI Triage to Kanban' }));
  await settle();
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('FeedbackTab list and detail', () => {
  it('shows the first item with its notes, its report as text and its telemetry tiles', async () => {
    await renderTab();
    expect(list().getByText('Submissions (2)')).toBeTruthy();
    expect(shownTitle()).toBe('Fog is too thick');
    expect(detail().getByText('Source: godot_sdk')).toBeTruthy();
    expect(detail().getByText('(mara@test.example)')).toBeTruthy();
    expect(detail().getByText('M')).toBeTruthy();
    const content = detail().getByText(/Cannot see/);
    expect(content.textContent).toBe('Cannot see <b>anything</b>\nat dusk.');
    expect(content.querySelector('b')).toBeNull();
    expect(detail().getByText('build id').nextElementSibling?.textContent).toBe('41');
    expect(detail().getByText('gpu').nextElementSibling?.textContent).toBe('{"vendor":"x"}');
    expect(notesField().value).toBe('');
  });

  it('draws a long report in part, with its line breaks, and whole on request', async () => {
    const content = 'Steps to reproduce, once more\n'.repeat(1_000);
    await renderTab([{ ...fog, content }]);
    const report = screen.getByTestId('feedback-content');
    expect(report.className).toContain('whitespace-pre-wrap');
    expect(report.firstElementChild?.textContent).toBe(content.slice(0, 20_000));
    fireEvent.click(within(report).getByRole('button', { name: 'Show the whole text' }));
    expect(report.firstElementChild?.textContent).toBe(content);
  });

  it('shows a text telemetry as preformatted text and fills the notes on selection', async () => {
    await renderTab();
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    expect(shownTitle()).toBe('Crash on load');
    expect(detail().getByText('segfault in loader').tagName).toBe('PRE');
    expect(notesField().value).toBe('see [abc-7] and [XYZ-1]');
    expect(list().getByRole('button', { name: /Crash on load/ }).getAttribute('aria-current')).toBe('true');
  });

  it('shows the empty texts without items, and no empty text while loading', async () => {
    await renderTab([]);
    expect(screen.getByText('No playtester feedback yet')).toBeTruthy();
    expect(screen.getByText('Playtester Feedback & Sentiment')).toBeTruthy();
    cleanup();
    await renderTab([], { loading: true });
    expect(screen.queryByText('No playtester feedback yet')).toBeNull();
  });

  it('keeps showing the selected item when a filter hides it', async () => {
    await renderTab();
    fireEvent.click(list().getByRole('button', { name: 'Archived' }));
    expect(list().queryByRole('button', { name: /Fog is too thick/ })).toBeNull();
    expect(shownTitle()).toBe('Fog is too thick');
    fireEvent.click(list().getByRole('button', { name: 'All' }));
    fireEvent.change(list().getByLabelText('Category filter'), { target: { value: 'bug' } });
    expect(list().queryByRole('button', { name: /Fog is too thick/ })).toBeNull();
    expect(list().getByRole('button', { name: /Crash on load/ })).toBeTruthy();
  });

  it('keeps the selection and the notes being edited across a reload', async () => {
    await renderTab();
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    fireEvent.change(notesField(), { target: { value: 'half typed' } });
    fireEvent.click(screen.getByRole('button', { name: 'reload' }));
    await settle();
    expect(shownTitle()).toBe('Crash on load');
    expect(notesField().value).toBe('half typed');
  });

  it('opens the first task matching the linked key, compared in capitals', async () => {
    const tasks = [{ id: 't1', appId: 'ombertide', taskKey: 'XYZ-1', title: 'x' }, { id: 't7', appId: 'ombertide', taskKey: 'ABC-7', title: 'y' }] as DeveloperTask[];
    const getTasks = vi.spyOn(apiClient, 'getDeveloperTasks').mockResolvedValue(tasks);
    const props = await renderTab([crash]);
    fireEvent.click(detail().getByRole('button', { name: 'Linked Task: abc-7 →' }));
    await settle();
    expect(getTasks).toHaveBeenCalledWith('ombertide');
    expect(props.onOpenTask).toHaveBeenCalledWith(tasks[1]);
  });

  it("shows the hub's message in the message slot", async () => {
    await renderTab([fog], { message: 'Created task [OMBE-2] on Kanban!' });
    expect(message()).toBe('Created task [OMBE-2] on Kanban!');
  });
});

describe('FeedbackTab status and notes', () => {
  it.each([
    ['with the hub holding the list', true],
    ['with its own copy of the list', false],
  ])('a status change is sent, applied and announced for 3 s %s', async (_case, withSetter) => {
    const update = vi.spyOn(apiClient, 'updateDeveloperFeedback').mockResolvedValue(undefined);
    await renderTab([fog, crash], { withSetter });
    vi.useFakeTimers();
    fireEvent.change(statusChoice(), { target: { value: 'in_progress' } });
    expect(statusChoice().disabled).toBe(true);
    await settle();
    expect(update).toHaveBeenCalledWith('fb-fog', { status: 'in_progress' });
    expect(statusChoice().value).toBe('in_progress');
    expect(statusChoice().disabled).toBe(false);
    expect(list().getAllByText('in progress')).toHaveLength(1);
    if (withSetter) expect(screen.getByTestId('open-count').textContent).toBe('0');
    expect(message()).toBe('Status updated to "in_progress"');
    act(() => vi.advanceTimersByTime(2_999));
    expect(message()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(message()).toBeNull();
  });

  it.each([
    ['the server text', new Error('Not a developer of this title'), 'Not a developer of this title'],
    ['the fallback', new Error(''), 'Failed to update status'],
  ])('a refused status change shows %s and keeps the status', async (_case, failure, shown) => {
    vi.spyOn(apiClient, 'updateDeveloperFeedback').mockRejectedValue(failure);
    await renderTab();
    fireEvent.change(statusChoice(), { target: { value: 'archived' } });
    await settle();
    expect(statusChoice().value).toBe('open');
    expect(message()).toBe(shown);
    // An error stays until the next selection.
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    expect(message()).toBeNull();
  });

  it('saves the notes untrimmed and keeps them in the list', async () => {
    const update = vi.spyOn(apiClient, 'updateDeveloperFeedback').mockResolvedValue(undefined);
    await renderTab();
    fireEvent.change(notesField(), { target: { value: '  repro on [OMBE-9]\n' } });
    fireEvent.click(detail().getByRole('button', { name: 'Save Notes' }));
    await settle();
    expect(update).toHaveBeenCalledWith('fb-fog', { devNotes: '  repro on [OMBE-9]\n' });
    expect(message()).toBe('Developer notes saved!');
    expect(detail().getByRole('button', { name: 'Linked Task: OMBE-9 →' })).toBeTruthy();
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    fireEvent.click(list().getByRole('button', { name: /Fog is too thick/ }));
    expect(notesField().value).toBe('  repro on [OMBE-9]\n');
  });

  it.each([
    ['the server text', new Error('Authentication required'), 'Authentication required'],
    ['the fallback', 'nope' as unknown as Error, 'nope'],
    ['the fallback for an empty error', new Error(''), 'Failed to save notes'],
  ])('a refused notes save shows %s and keeps the field', async (_case, failure, shown) => {
    vi.spyOn(apiClient, 'updateDeveloperFeedback').mockRejectedValue(failure);
    await renderTab();
    fireEvent.change(notesField(), { target: { value: 'keep me' } });
    fireEvent.click(detail().getByRole('button', { name: 'Save Notes' }));
    await settle();
    expect(message()).toBe(shown);
    expect(notesField().value).toBe('keep me');
  });
});

describe('FeedbackTab AI triage', () => {
  it('opens the assistant instead when no provider is configured', async () => {
    vi.spyOn(aiService, 'isConfigured').mockReturnValue(false);
    const stream = vi.spyOn(aiService, 'streamChat');
    const props = await renderTab();
    await triage();
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith();
    expect(stream).not.toHaveBeenCalled();
  });

  it('sends one user message with the prompt and proposes the streamed task', async () => {
    const stream = configureAi(['```json\n{"title": "Thin the dusk fog", "category": "ux",', ' "description": "### Summary\\nFog."}\n```']);
    await renderTab();
    await triage();
    const { messages } = stream.mock.calls[0][0];
    expect(messages).toHaveLength(1);
    expect(messages[0]).toMatchObject({ role: 'user', content: buildTriagePrompt('Ombertide', fog) });
    expect(messages[0].id).toMatch(/^triage-\d+$/);
    expect(Number.isNaN(Date.parse(messages[0].timestamp))).toBe(false);
    const panel = within(screen.getByRole('region', { name: 'Proposed Kanban Engineering Task' }));
    expect((panel.getByLabelText('Task Title') as HTMLInputElement).value).toBe('Thin the dusk fog');
    expect((panel.getByLabelText('Category') as HTMLSelectElement).value).toBe('design');
    expect((panel.getByLabelText('Priority') as HTMLSelectElement).value).toBe('medium');
    expect((panel.getByLabelText('Task Description (Repro & Acceptance Criteria)') as HTMLTextAreaElement).value).toBe('### Summary\nFog.');
  });

  it.each([
    ['a provider error', new Error('Claude API Error: overloaded'), 'AI Triage failed: Claude API Error: overloaded'],
    ['a reply that is not JSON', ['Here you go: a task!'], /^AI Triage failed: .+/],
  ])('shows %s in the detail', async (_case, reply, shown) => {
    configureAi(reply);
    await renderTab();
    await triage();
    expect(detail().getByRole('alert').textContent).toMatch(shown);
    expect(screen.queryByRole('region', { name: 'Proposed Kanban Engineering Task' })).toBeNull();
    expect(console.error).toHaveBeenCalledWith('Failed to triage feedback:', expect.anything());
    expect(detail().getByRole('button', { name: 'AI Triage to Kanban' })).toHaveProperty('disabled', false);
  });

  it('keeps a proposal with its item across selections and drops it on Cancel', async () => {
    configureAi(['{"title": "Thin the dusk fog"}']);
    await renderTab();
    await triage();
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    expect(screen.queryByRole('region', { name: 'Proposed Kanban Engineering Task' })).toBeNull();
    fireEvent.click(list().getByRole('button', { name: /Fog is too thick/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('region', { name: 'Proposed Kanban Engineering Task' })).toBeNull();
  });

  it('disables approval while the title is blank', async () => {
    configureAi(['{"title": "Thin the dusk fog"}']);
    await renderTab();
    await triage();
    fireEvent.change(screen.getByLabelText('Task Title'), { target: { value: '   ' } });
    expect(screen.getByRole('button', { name: 'Approve & Create Task on Kanban' })).toHaveProperty('disabled', true);
  });
});

describe('FeedbackTab task creation', () => {
  it.each([
    ['empty notes', '', linkLine],
    ['written notes', 'Seen on build 41.', `Seen on build 41.\n\n${linkLine}`],
  ])('with %s creates the task, links it in the notes and moves the item to in progress', async (_case, notes, expected) => {
    configureAi(['{"title": "Thin the dusk fog", "category": "polish", "priority": "high", "description": "D"}']);
    const create = vi.spyOn(apiClient, 'createDeveloperTask').mockResolvedValue(createdTask);
    const update = vi.spyOn(apiClient, 'updateDeveloperFeedback').mockResolvedValue(undefined);
    await renderTab();
    fireEvent.change(notesField(), { target: { value: notes } });
    await triage();
    fireEvent.change(screen.getByLabelText('Priority'), { target: { value: 'critical' } });
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole('button', { name: 'Approve & Create Task on Kanban' }));
    expect(screen.getByRole('button', { name: 'Creating Task...' })).toHaveProperty('disabled', true);
    await settle();
    expect(create).toHaveBeenCalledWith({ appId: 'ombertide', title: 'Thin the dusk fog', category: 'polish', priority: 'critical', description: 'D', status: 'todo' });
    expect(update).toHaveBeenCalledWith('fb-fog', { status: 'in_progress', devNotes: expected });
    expect(notesField().value).toBe(expected);
    expect(statusChoice().value).toBe('in_progress');
    expect(screen.queryByRole('region', { name: 'Proposed Kanban Engineering Task' })).toBeNull();
    expect(detail().getByRole('button', { name: 'Linked Task: OMBE-4 →' })).toBeTruthy();
    expect(message()).toBe('Created task [OMBE-4] on Kanban!');
    act(() => vi.advanceTimersByTime(4_999));
    expect(message()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(message()).toBeNull();
  });

  it('keeps the proposal and shows the error when the task is refused', async () => {
    configureAi(['{"title": "Thin the dusk fog"}']);
    vi.spyOn(apiClient, 'createDeveloperTask').mockRejectedValue(new Error('Forbidden'));
    const update = vi.spyOn(apiClient, 'updateDeveloperFeedback');
    await renderTab();
    await triage();
    fireEvent.click(screen.getByRole('button', { name: 'Approve & Create Task on Kanban' }));
    await settle();
    const panel = within(screen.getByRole('region', { name: 'Proposed Kanban Engineering Task' }));
    expect(panel.getByRole('alert').textContent).toBe('Failed to create task: Forbidden');
    expect(update).not.toHaveBeenCalled();
    expect(notesField().value).toBe('');
    expect(console.error).toHaveBeenCalledWith('Failed to create task from triage:', expect.anything());
  });

  it('keeps the link line in the field but not the status when the item update fails', async () => {
    configureAi(['{"title": "Thin the dusk fog"}']);
    vi.spyOn(apiClient, 'createDeveloperTask').mockResolvedValue(createdTask);
    vi.spyOn(apiClient, 'updateDeveloperFeedback').mockRejectedValue(new Error('Failed to update feedback'));
    await renderTab();
    await triage();
    fireEvent.click(screen.getByRole('button', { name: 'Approve & Create Task on Kanban' }));
    await settle();
    expect(screen.getByRole('region', { name: 'Proposed Kanban Engineering Task' })).toBeTruthy();
    expect(screen.getByText('Failed to create task: Failed to update feedback')).toBeTruthy();
    expect(notesField().value).toBe(linkLine);
    expect(statusChoice().value).toBe('open');
  });

  it("does not write the item's notes into another item's field", async () => {
    configureAi(['{"title": "Thin the dusk fog"}']);
    let finish!: (task: DeveloperTask) => void;
    vi.spyOn(apiClient, 'createDeveloperTask').mockReturnValue(new Promise((resolve) => (finish = resolve)));
    const update = vi.spyOn(apiClient, 'updateDeveloperFeedback').mockResolvedValue(undefined);
    await renderTab();
    await triage();
    fireEvent.click(screen.getByRole('button', { name: 'Approve & Create Task on Kanban' }));
    fireEvent.click(list().getByRole('button', { name: /Crash on load/ }));
    await act(async () => finish(createdTask));
    await settle();
    expect(update).toHaveBeenCalledWith('fb-fog', { status: 'in_progress', devNotes: linkLine });
    expect(notesField().value).toBe('see [abc-7] and [XYZ-1]');
    fireEvent.click(list().getByRole('button', { name: /Fog is too thick/ }));
    expect(notesField().value).toBe(linkLine);
  });
});

describe('a long feedback list', () => {
  const STATUSES = ['open', 'reviewed', 'in_progress', 'archived'] as const;
  const many: FeedbackItem[] = Array.from({ length: 5_000 }, (_, i) => ({ ...crash, id: `fb-${i}`, title: `Report ${i}`, status: STATUSES[i % 4], devNotes: undefined }));
  const drawnTitles = () => [...screen.getByTestId('feedback-rows').querySelectorAll('button')].map((row) => row.querySelector('.truncate')?.textContent);

  it('draws the rows in view, follows a filter and a scroll to its end, and shows the row clicked there', async () => {
    render(<Host initial={many} />, { wrapper: viewportWrapper({ width: 1280, height: 800 }) });
    await settle();
    expect(list().getByText('Submissions (5000)')).toBeTruthy();
    expect(drawnTitles().length).toBeLessThan(40);
    expect(drawnTitles()[0]).toBe('Report 0');

    fireEvent.click(list().getByRole('button', { name: 'Archived' }));
    await settle();
    const archived = drawnTitles();
    expect(archived.length).toBeLessThan(40);
    expect(archived.slice(0, 2)).toEqual(['Report 3', 'Report 7']);

    scrollToBottom(document.documentElement);
    await settle();
    expect(drawnTitles()).toContain('Report 4999');
    expect(drawnTitles()).not.toContain('Report 3');
    fireEvent.click(list().getByText('Report 4999'));
    await settle();
    expect(detail().getByRole('heading', { name: 'Report 4999' })).toBeTruthy();
  });
});
