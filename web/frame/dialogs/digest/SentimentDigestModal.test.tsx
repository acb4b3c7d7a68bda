import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../catalog/types';
import type { DeveloperTask, FeedbackItem, PitchVote } from '../../api/types';
import { aiService, type SentimentDigest } from '../../ai/ai_service';
import { SentimentDigestModal, type SentimentDigestModalProps } from './SentimentDigestModal';

const fakes = vi.hoisted(() => ({ api: { fetchAppPitchVersions: vi.fn(), getDeveloperFeedback: vi.fn(), createDeveloperTask: vi.fn() } }));
vi.mock('../../api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const app = { id: 'vantrel', name: 'Vantrel', tagline: 'Swing through the ruins.' } as CatalogApp;
const item = (id: string, category: FeedbackItem['category']): FeedbackItem => ({ id, appId: 'vantrel', category, title: `Report ${id}`, content: 'text', status: 'open' });
const vote = (id: string, choice: PitchVote['choice']): PitchVote => ({ id, choice, feedbackText: '', userDisplayName: id });

const digest = (fields: Partial<SentimentDigest> = {}): SentimentDigest => ({
  overallScore: 82,
  sentimentRating: 'mostly_positive',
  executiveSummary: 'Players love the tether.',
  positivePercentage: 70,
  neutralPercentage: 20,
  negativePercentage: 10,
  strengths: ['Tether', 'Art', 'Music'],
  painPoints: ['Fog'],
  topRequestedFeatures: [
    { feature: 'Co-op mode', requestCountEstimate: 'High', suggestedCategory: '' },
    { feature: 'Photo mode', requestCountEstimate: 'Low', suggestedCategory: 'art' },
    { feature: 'Co-op mode', requestCountEstimate: 'High', suggestedCategory: 'feature' },
  ],
  recommendedActions: ['Fix fog', 'Add co-op'],
  analyzedVotesCount: 10,
  analyzedFeedbackCount: 4,
  ...fields,
});

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

async function renderDialog(extra: Partial<SentimentDigestModalProps> = {}) {
  const props: SentimentDigestModalProps = { isOpen: true, onClose: vi.fn(), app, onOpenAiAssistant: vi.fn(), ...extra };
  const view = render(<SentimentDigestModal {...props} />);
  await settle();
  return { props, view };
}

const rows = () => screen.getAllByTestId('requested-feature');

let generate: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  generate = vi.spyOn(aiService, 'generateSentimentDigest').mockResolvedValue(digest());
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  fakes.api.fetchAppPitchVersions.mockReset().mockResolvedValue([]);
  fakes.api.getDeveloperFeedback.mockReset().mockResolvedValue([]);
  fakes.api.createDeveloperTask.mockReset();
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('what is analysed', () => {
  it('without votes reads the active pitch version’s votes, and names the pitch by the tagline', async () => {
    const active = [vote('a1', 'would_play')];
    fakes.api.fetchAppPitchVersions.mockResolvedValue([
      { pitch: { id: 'p1', appId: 'vantrel', title: 'v1', status: 'archived' }, recentVotes: [vote('old', 'might_play')] },
      { pitch: { id: 'p2', appId: 'vantrel', title: 'v2', status: 'active' }, recentVotes: active },
    ]);
    const feedbacks = [item('f1', 'bug')];
    await renderDialog({ feedbacks });
    expect(fakes.api.fetchAppPitchVersions).toHaveBeenCalledWith('vantrel');
    expect(fakes.api.getDeveloperFeedback).not.toHaveBeenCalled();
    expect(generate).toHaveBeenCalledWith({ appName: 'Vantrel', pitchTitle: 'Swing through the ruins.', votes: active, feedbacks });
  });

  it('given votes fetches no versions, and without feedback loads it', async () => {
    const votes = [vote('v', 'would_not_play')];
    const loaded = [item('f9', 'feature')];
    fakes.api.getDeveloperFeedback.mockResolvedValue(loaded);
    await renderDialog({ votes, pitchTitle: 'v3: Tether' });
    expect(fakes.api.fetchAppPitchVersions).not.toHaveBeenCalled();
    expect(generate).toHaveBeenCalledWith({ appName: 'Vantrel', pitchTitle: 'v3: Tether', votes, feedbacks: loaded });
  });

  it('failed fetches leave their inputs empty', async () => {
    fakes.api.fetchAppPitchVersions.mockRejectedValue(new Error('Developer authorization required'));
    fakes.api.getDeveloperFeedback.mockRejectedValue(new Error('offline'));
    await renderDialog();
    expect(generate).toHaveBeenCalledWith(expect.objectContaining({ votes: [], feedbacks: [] }));
    expect(screen.getByTestId('sentiment-digest')).toBeTruthy();
  });

  it('without a provider shows the digest made without AI', async () => {
    generate.mockRestore();
    vi.spyOn(aiService, 'isConfigured').mockReturnValue(false);
    await renderDialog({ feedbacks: [item('f1', 'bug'), item('f2', 'gameplay')] });
    expect(screen.getByTestId('digest-score').textContent).toBe('75');
    expect(screen.getByText('Mostly Positive')).toBeTruthy();
    expect(screen.getByText(/0 Community Votes/).textContent).toBe('0 Community Votes · 2 Playtester Reports');
    expect(rows().map((row) => row.textContent)).toEqual(['designReport f2Demand: MediumAdd to Kanban']);
  });
});

describe('showing the digest', () => {
  it('shows the breakdown with its hover texts and the chips', async () => {
    await renderDialog();
    expect(screen.getByText('Mostly Positive')).toBeTruthy();
    expect(screen.getByText('Community Reception: Vantrel')).toBeTruthy();
    expect(screen.getByTitle('Would Play: 70%')).toBeTruthy();
    expect(screen.getByTitle('Might Play: 20%')).toBeTruthy();
    expect(screen.getByTitle('Would Not Play: 10%')).toBeTruthy();
    expect(rows().map((row) => within(row).getAllByText(/./)[0].textContent)).toEqual(['feature', 'art', 'feature']);
    expect(screen.getByText('1. Fix fog')).toBeTruthy();
  });

  it('a failing analysis offers Retry, and a failing repeat shows its error above the previous digest', async () => {
    generate.mockRejectedValueOnce(new Error('Claude API Error: overloaded'));
    await renderDialog();
    expect(screen.getByRole('alert').textContent).toContain('Claude API Error: overloaded');
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('sentiment-digest')).toBeTruthy();
    generate.mockRejectedValueOnce('???');
    fireEvent.click(screen.getByRole('button', { name: 'Re-analyze Feedback' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Failed to analyze community sentiment.');
    expect(screen.getByTestId('sentiment-digest')).toBeTruthy();
  });

  it('hides the digest while an analysis runs', async () => {
    await renderDialog();
    let finish!: (value: SentimentDigest) => void;
    generate.mockImplementationOnce(() => new Promise((resolve) => (finish = resolve)));
    fireEvent.click(screen.getByRole('button', { name: 'Re-analyze Feedback' }));
    await settle();
    expect(screen.getByText('Synthesizing Community Reception...')).toBeTruthy();
    expect(screen.queryByTestId('sentiment-digest')).toBeNull();
    finish(digest({ overallScore: 40 }));
    await settle();
    expect(screen.getByTestId('digest-score').textContent).toBe('40');
  });
});

describe('requested features', () => {
  it('one click puts a feature on the board; rows with the same text share the task, after a new analysis too', async () => {
    fakes.api.createDeveloperTask.mockResolvedValueOnce({ id: 't1', taskKey: 'VANT-9' } as DeveloperTask);
    const onTaskCreated = vi.fn();
    await renderDialog({ onTaskCreated });
    fireEvent.click(within(rows()[0]).getByRole('button', { name: 'Add to Kanban' }));
    await settle();
    expect(fakes.api.createDeveloperTask).toHaveBeenCalledWith(
      expect.objectContaining({ appId: 'vantrel', title: '[Community Request] Co-op mode', category: 'feature', priority: 'high', status: 'todo' }),
    );
    expect(fakes.api.createDeveloperTask.mock.calls[0][0].description).toContain('### Requirement\nCo-op mode');
    expect(onTaskCreated).toHaveBeenCalledWith('VANT-9');
    expect(rows().map((row) => row.textContent?.includes('Task [VANT-9] Created'))).toEqual([true, false, true]);
    fireEvent.click(screen.getByRole('button', { name: 'Re-analyze Feedback' }));
    await settle();
    expect(rows()[0].textContent).toContain('Task [VANT-9] Created');
  });

  it('creates one row at a time, and a failure offers the button again', async () => {
    let fail!: (error: Error) => void;
    fakes.api.createDeveloperTask.mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)));
    await renderDialog();
    fireEvent.click(within(rows()[1]).getByRole('button', { name: 'Add to Kanban' }));
    await settle();
    expect((within(rows()[1]).getByRole('button') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(rows()[0]).getByRole('button', { name: 'Add to Kanban' }));
    expect(fakes.api.createDeveloperTask).toHaveBeenCalledTimes(1);
    expect(fakes.api.createDeveloperTask.mock.calls[0][0].category).toBe('art');
    fail(new Error('Forbidden'));
    await settle();
    expect(console.error).toHaveBeenCalledWith('Failed to create task:', expect.any(Error));
    expect((within(rows()[1]).getByRole('button', { name: 'Add to Kanban' }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

it('hands the digest to the assistant after closing', async () => {
  const order: string[] = [];
  const onOpenAiAssistant = vi.fn(() => order.push('assistant'));
  await renderDialog({ onClose: vi.fn(() => order.push('close')), onOpenAiAssistant });
  fireEvent.click(screen.getByRole('button', { name: 'Brainstorm Next Milestone in Copilot →' }));
  expect(order).toEqual(['close', 'assistant']);
  expect(onOpenAiAssistant).toHaveBeenCalledWith(
    "Let's review the community sentiment digest for Vantrel (Score: 82/100, Rating: mostly_positive).\nPlayers love: Tether; Art.\nMain complaints: Fog.\nHow should we prioritize game design updates and patch milestones to address this?",
  );
});
