import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiService, type ChatSummary } from '../../frame/ai/ai_service';
import { ChatSummaryModal, type ChatSummaryModalProps } from './ChatSummaryModal';

const summary = (fields: Partial<ChatSummary> = {}): ChatSummary => ({
  executiveSummary: 'The squad agreed on <b>Friday</b>.',
  timeRange: '10:00 - 10:30',
  analyzedMessageCount: 12,
  topics: [
    { title: 'Raid night', summary: 'Planning.', sentiment: 'positive', keyParticipants: ['Ann', 'Bo'] },
    { title: 'Lag', summary: 'Servers.', sentiment: 'neutral', keyParticipants: [] },
  ],
  actionItemsOrDecisions: ['Raid on Friday 20:00'],
  bugsOrIssuesMentioned: ['Crash on load'],
  activeContributors: ['Ann', 'Bo', 'Cy', 'Di', 'Ed', 'Flo'],
  ...fields,
});

const MESSAGES = [
  { id: 'm1', senderName: 'Ann', content: 'raid friday?', createdAt: '2026-03-03T10:00:00Z' },
  { id: 'm2', senderName: 'Bo', content: 'yes, but it crashes on load', createdAt: '2026-03-03T10:30:00Z' },
];

async function flush() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

async function renderModal(extra: Partial<ChatSummaryModalProps> = {}) {
  const props: ChatSummaryModalProps = { isOpen: true, onClose: vi.fn(), contextName: '#general', messages: MESSAGES, gameTitle: 'Vantrel', onOpenAiAssistant: vi.fn(), ...extra };
  const view = render(<ChatSummaryModal {...props} />);
  await flush();
  return { props, view };
}

let summarize: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  summarize = vi.spyOn(aiService, 'summarizeChatMessages').mockResolvedValue(summary());
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const refresh = () => screen.getByText('Refresh Summary').closest('button') as HTMLButtonElement;

describe('Catch Me Up', () => {
  it('with no messages asks nothing and cannot refresh', async () => {
    await renderModal({ messages: [] });
    expect(summarize).not.toHaveBeenCalled();
    expect(screen.getByText('No messages in this channel yet')).toBeTruthy();
    expect(screen.getByText('Send a few messages first, then click "Catch Me Up" to generate an executive recap.')).toBeTruthy();
    expect(refresh().disabled).toBe(true);
  });

  it('summarizes the conversation on opening and shows the recap as text', async () => {
    await renderModal();
    expect(summarize).toHaveBeenCalledWith({ messages: MESSAGES, contextName: '#general', isDirectMessage: false, gameTitle: 'Vantrel' });
    expect(screen.getByTestId('summary-context').textContent).toBe('#general');
    expect(screen.getByTestId('recap-stats').textContent).toBe('12 Messages Analyzed10:00 - 10:306 Participants: Ann, Bo, Cy, Di +2');
    expect(screen.getByText('The squad agreed on <b>Friday</b>.')).toBeTruthy();
    expect(screen.getByText('Positive')).toBeTruthy();
    expect(screen.getByText('General')).toBeTruthy();
    expect(screen.getByText('Contributors: Ann, Bo')).toBeTruthy();
    expect(screen.getByText('Raid on Friday 20:00')).toBeTruthy();
  });

  it('shows the reading panel while it works', async () => {
    summarize.mockReturnValueOnce(new Promise(() => undefined));
    await renderModal();
    expect(screen.getByText('Orvel AI is reading through 2 messages...')).toBeTruthy();
    expect(refresh().disabled).toBe(true);
  });

  it('a failed refresh keeps the earlier recap under the error', async () => {
    await renderModal();
    summarize.mockRejectedValueOnce(new Error('Provider quota exceeded'));
    fireEvent.click(refresh());
    await flush();
    expect(screen.getByRole('alert').textContent).toBe('Provider quota exceeded');
    expect(screen.getByText('Raid on Friday 20:00')).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith('Failed to summarize chat messages:', expect.any(Error));
    summarize.mockRejectedValueOnce('odd');
    fireEvent.click(refresh());
    await flush();
    expect(screen.getByRole('alert').textContent).toBe('Failed to generate chat summary. Please try again.');
  });

  it('hands the bugs or the conversation to the assistant and closes', async () => {
    const { props } = await renderModal();
    fireEvent.click(screen.getByText('Triage in Copilot →'));
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith('Here are the bugs mentioned in the #general chat:\n- Crash on load\n\nHelp me analyze reproduction steps and triage these.');
    fireEvent.click(screen.getByText('Discuss in Copilot'));
    expect(props.onOpenAiAssistant).toHaveBeenLastCalledWith("I'm catching up on chat in #general. Can you give me more context on what people are saying or help me draft a reply?");
  });

  it('without the assistant, or decisions and bugs, those parts are hidden', async () => {
    summarize.mockResolvedValue(summary({ actionItemsOrDecisions: [], bugsOrIssuesMentioned: [], activeContributors: [] }));
    await renderModal({ onOpenAiAssistant: undefined });
    expect(screen.queryByText('Decisions & Scheduled Events')).toBeNull();
    expect(screen.queryByText('Game Issues / Bugs Mentioned')).toBeNull();
    expect(screen.queryByText('Discuss in Copilot')).toBeNull();
    expect(screen.getByTestId('recap-stats').textContent).toBe('12 Messages Analyzed10:00 - 10:30');
  });

  it('a direct conversation is summarized as one', async () => {
    await renderModal({ contextName: '@Ann', isDirectMessage: true, gameTitle: undefined });
    expect(summarize).toHaveBeenCalledWith({ messages: MESSAGES, contextName: '@Ann', isDirectMessage: true, gameTitle: undefined });
  });

  it('a reply after closing is dropped and the next opening asks again', async () => {
    let answer: (value: ChatSummary) => void = () => undefined;
    summarize.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const { props, view } = await renderModal();
    view.rerender(<ChatSummaryModal {...props} isOpen={false} />);
    await act(async () => answer(summary({ executiveSummary: 'late' })));
    view.rerender(<ChatSummaryModal {...props} isOpen />);
    await flush();
    expect(summarize).toHaveBeenCalledTimes(2);
    expect(screen.queryByText('late')).toBeNull();
    expect(screen.getByText('The squad agreed on <b>Friday</b>.')).toBeTruthy();
  });
});

describe('keys', () => {
  it('Escape closes the dialog, before a panel under it that also closes on Escape; other keys do not', async () => {
    const under = vi.fn();
    window.addEventListener('keydown', under);
    try {
      const { props } = await renderModal();
      fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Enter' });
      expect(props.onClose).not.toHaveBeenCalled();
      fireEvent.keyDown(document.body, { key: 'Escape' });
      expect(props.onClose).toHaveBeenCalledTimes(1);
      // The panel under it heard the other key, not the Escape.
      expect(under.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(['Enter']);
    } finally {
      window.removeEventListener('keydown', under);
    }
  });

  it('a closed dialog leaves Escape alone', async () => {
    const { props } = await renderModal({ isOpen: false });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(props.onClose).not.toHaveBeenCalled();
  });
});
