import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../../frame/catalog/types';
import type { DeveloperTask } from '../../../frame/api/types';
import { aiService, type ErrorDiagnosis } from '../../../frame/ai/ai_service';
import { ErrorDiagnosticsModal, type ErrorDiagnosticsModalProps } from './ErrorDiagnosticsModal';

const fakes = vi.hoisted(() => ({ api: { createDeveloperTask: vi.fn() } }));
vi.mock('../../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const app = { id: 'vantrel', name: 'Vantrel', developmentConfig: { enabled: true, engine: 'godot', engineVersion: '4.3', sourceControl: 'kvsc', projectRelativePath: 'game/project.godot' } } as unknown as CatalogApp;

const diagnosis: ErrorDiagnosis = {
  errorType: 'sync_conflict',
  severity: 'critical',
  title: 'Diverged workspace head',
  summary: 'Local edits block the sync.',
  explanation: 'player.tscn differs from rev #142.',
  stepsToFix: ['Shelve the edit', 'Sync again'],
  suggestedCommand: 'kvsc sync --rev 142',
};

async function settle() {
  for (let i = 0; i < 4; i += 1) await act(async () => undefined);
}

function renderDialog(extra: Partial<ErrorDiagnosticsModalProps> = {}) {
  const props: ErrorDiagnosticsModalProps = { isOpen: true, onClose: vi.fn(), app, onOpenAiAssistant: vi.fn(), onTaskCreated: vi.fn(), ...extra };
  const view = render(<ErrorDiagnosticsModal {...props} />);
  const rerender = (more: Partial<ErrorDiagnosticsModalProps>) => {
    Object.assign(props, more);
    view.rerender(<ErrorDiagnosticsModal {...props} />);
  };
  return { props, rerender };
}

const field = () => screen.getByLabelText('Error Message, Console Output, or Crash Stack Trace') as HTMLTextAreaElement;
const diagnoseButton = () => screen.getByRole('button', { name: /Diagnose Root Cause & Fix|Diagnosing Root Cause/ });

async function diagnose() {
  fireEvent.click(diagnoseButton());
  await settle();
}

let diagnoseError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.spyOn(aiService, 'isConfigured').mockReturnValue(true);
  vi.spyOn(aiService, 'getActiveModel').mockReturnValue('claude-sonnet-4-20250514');
  diagnoseError = vi.spyOn(aiService, 'diagnoseError').mockResolvedValue(diagnosis);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  fakes.api.createDeveloperTask.mockReset();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('opening', () => {
  it('starts from the failing console lines and keeps the text across openings', () => {
    const { rerender } = renderDialog({ recentSyncLogs: ['sync 1', 'ERROR: clobber player.tscn', 'sync 3'], initialCommandOrAction: 'KVSC Sync' });
    expect(field().value).toBe('ERROR: clobber player.tscn');
    expect(screen.getByTestId('diagnosis-context').textContent).toBe('Game: VantrelEngine: GODOT 4.3VCS: KVSC');
    expect(screen.getByText('Powered by claude-sonnet-4-20250514')).toBeTruthy();
    fireEvent.change(field(), { target: { value: 'my own notes' } });
    rerender({ isOpen: false });
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender({ isOpen: true, recentSyncLogs: [] });
    expect(field().value).toBe('my own notes');
  });

  it('a preset fills the text and names the action after itself', async () => {
    renderDialog();
    fireEvent.click(screen.getByRole('button', { name: 'P4 Writable File Conflict' }));
    expect(field().value).toContain("can't clobber writable file");
    await diagnose();
    expect(diagnoseError).toHaveBeenCalledTimes(1);
    const [request] = diagnoseError.mock.calls[0] as [{ errorText: string; sourceContext: Record<string, unknown> }];
    expect(request.errorText.startsWith('p4 sync //depot/Vantrel/main/...')).toBe(true);
    expect(request.sourceContext).toMatchObject({ appName: 'Vantrel', engineType: 'godot', commandOrAction: 'P4 Writable File Conflict test', workspacePath: 'game/project.godot' });
  });
});

describe('diagnosing', () => {
  it('without a configured provider only opens the assistant', async () => {
    vi.mocked(aiService.isConfigured).mockReturnValue(false);
    const { props } = renderDialog({ initialErrorText: 'boom' });
    await diagnose();
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith();
    expect(diagnoseError).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('is off for a blank text', () => {
    renderDialog({ initialErrorText: '   ' });
    expect((diagnoseButton() as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows the diagnosis as text, with its steps, command and copy button', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.assign(navigator, { clipboard: { writeText } });
    renderDialog({ initialErrorText: '  boom  ', recentSyncLogs: ['l1'] });
    await diagnose();
    expect(diagnoseError.mock.calls[0][0]).toMatchObject({ errorText: 'boom', sourceContext: { recentLogs: ['l1'] } });
    const report = screen.getByTestId('diagnosis');
    expect(report.textContent).toContain('CRITICAL');
    expect(report.textContent).toContain('Source Control Conflict');
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual(['Shelve the edit', 'Sync again']);
    fireEvent.click(screen.getByRole('button', { name: 'Copy command' }));
    await settle();
    expect(writeText).toHaveBeenCalledWith('kvsc sync --rev 142');
    expect(screen.getByRole('button', { name: 'Copy command' }).textContent).toBe('Copied!');
  });

  it('shows the failure and leaves no diagnosis', async () => {
    diagnoseError.mockRejectedValueOnce(new Error('Claude API Error: overloaded'));
    renderDialog({ initialErrorText: 'boom' });
    await diagnose();
    expect(screen.getByRole('alert').textContent).toBe('Claude API Error: overloaded');
    expect(screen.queryByTestId('diagnosis')).toBeNull();
    diagnoseError.mockRejectedValueOnce('???');
    await diagnose();
    expect(screen.getByRole('alert').textContent).toBe('Failed to complete error diagnosis.');
    // The engine's own words are never shown.
    diagnoseError.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await diagnose();
    expect(screen.getByRole('alert').textContent).toBe('Failed to complete error diagnosis.');
  });
});

describe('after a diagnosis', () => {
  it('creates one bug task per press and reports each key', async () => {
    fakes.api.createDeveloperTask
      .mockResolvedValueOnce({ id: 't1', taskKey: 'VANT-7' } as DeveloperTask)
      .mockResolvedValueOnce({ id: 't2', taskKey: 'VANT-8' } as DeveloperTask);
    const { props } = renderDialog({ initialErrorText: 'boom' });
    await diagnose();
    fireEvent.click(screen.getByRole('button', { name: 'Create Kanban Bug Task' }));
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Created Kanban task [VANT-7] successfully!');
    fireEvent.click(screen.getByRole('button', { name: 'Create Kanban Bug Task' }));
    await settle();
    expect(fakes.api.createDeveloperTask).toHaveBeenCalledTimes(2);
    const body = fakes.api.createDeveloperTask.mock.calls[0][0];
    expect(body).toMatchObject({ appId: 'vantrel', title: '[Fix] Diverged workspace head', category: 'polish', priority: 'critical', status: 'todo' });
    expect(body).not.toHaveProperty('assignedToUserId');
    expect(body.description.endsWith('### 📋 Original Error Log\n```\nboom\n```')).toBe(true);
    expect(props.onTaskCreated).toHaveBeenNthCalledWith(1, 'VANT-7');
    expect(props.onTaskCreated).toHaveBeenNthCalledWith(2, 'VANT-8');
  });

  it('keeps the diagnosis when the task cannot be created', async () => {
    fakes.api.createDeveloperTask.mockRejectedValueOnce(new Error('Forbidden'));
    renderDialog({ initialErrorText: 'boom' });
    await diagnose();
    fireEvent.click(screen.getByRole('button', { name: 'Create Kanban Bug Task' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Failed to create task: Forbidden.');
    expect(screen.getByTestId('diagnosis')).toBeTruthy();
  });

  it('hands the error and the diagnosis to the assistant after closing', async () => {
    const order: string[] = [];
    const { props } = renderDialog({ initialErrorText: 'boom', onClose: vi.fn(() => order.push('close')), onOpenAiAssistant: vi.fn(() => order.push('assistant')) });
    await diagnose();
    fireEvent.click(screen.getByRole('button', { name: 'Discuss in Copilot Chat →' }));
    expect(order).toEqual(['close', 'assistant']);
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith(
      'I need help troubleshooting this error from Vantrel:\n```\nboom\n```\nDiagnosis indicates: "Local edits block the sync." ().\nHow should I approach resolving this step-by-step?',
    );
  });

  it('a new opening clears the diagnosis and the messages', async () => {
    fakes.api.createDeveloperTask.mockResolvedValueOnce({ id: 't1', taskKey: 'VANT-7' } as DeveloperTask);
    const { rerender } = renderDialog({ initialErrorText: 'boom' });
    await diagnose();
    fireEvent.click(screen.getByRole('button', { name: 'Create Kanban Bug Task' }));
    await settle();
    rerender({ isOpen: false });
    rerender({ isOpen: true, initialErrorText: 'another' });
    expect(field().value).toBe('another');
    expect(screen.queryByTestId('diagnosis')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
  });
});
