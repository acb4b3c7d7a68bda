import { describe, expect, it } from 'vitest';
import { clockTime, type SummaryMessage } from './ai_chat_summary';
import { fenced, taskHarness } from './testing/ai_task_fakes';

const SENDERS = ['Ada', 'Bo', 'Cy', 'Di', 'Ed'];
const start = new Date(2026, 2, 4, 9, 0).getTime();
// 120 messages one minute apart, handed over newest first.
const messages: SummaryMessage[] = Array.from({ length: 120 }, (_, i) => ({
  createdAt: new Date(start + i * 60_000).toISOString(),
  senderName: SENDERS[i % 5],
  content: `message ${i}`,
})).reverse();

describe('summarizeChatMessages', () => {
  it('without a key covers the last 80 of 120 messages, oldest first, naming three of five contributors', async () => {
    const h = taskHarness(new Error('No API key configured for GEMINI.'));
    const summary = await h.service.summarizeChatMessages({ messages, contextName: 'general' });
    expect(summary).toEqual({
      executiveSummary: 'Discussion between Ada, Bo, Cy and 2 others covering 80 messages.',
      timeRange: '09:40 - 10:59',
      analyzedMessageCount: 80,
      topics: [{ title: 'Recent Activity', summary: 'Players chatting in general.', sentiment: 'neutral', keyParticipants: ['Ada', 'Bo', 'Cy'] }],
      actionItemsOrDecisions: [],
      bugsOrIssuesMentioned: [],
      activeContributors: ['Ada', 'Bo', 'Cy', 'Di', 'Ed'],
    });
    expect(h.warnings()[0][0]).toBe('AI summarizeChatMessages fallback:');
  });

  it('names up to three contributors without counting others', async () => {
    const few = messages.slice(0, 2).map((m, i) => ({ ...m, senderName: i === 0 ? '' : 'Kai' }));
    const summary = await taskHarness('not json').service.summarizeChatMessages({ messages: few, contextName: 'general' });
    expect(summary.executiveSummary).toBe('Discussion between Kai covering 2 messages.');
    expect(summary.activeContributors).toEqual(['Kai']);
  });

  it('sends the kept transcript in time order', async () => {
    const h = taskHarness('{}');
    await h.service.summarizeChatMessages({ messages, contextName: 'general', gameTitle: 'Vantrel' });
    const prompt = h.prompt();
    expect(prompt).toContain('Generate a concise "Catch Me Up" summary for the user who was away from the channel "general" for the game "Vantrel".');
    const lines = prompt.slice(prompt.indexOf('MESSAGES TRANSCRIPT (80 messages):\n')).split('\n');
    expect(lines[1]).toBe('[09:40] Ada: message 40');
    expect(lines[80]).toBe('[10:59] Ed: message 119');
    expect(lines[81]).toBe('');
    expect(prompt).toContain('no extra text or markdown outside the JSON:');
  });

  it('speaks of a direct conversation without naming it', async () => {
    const h = taskHarness('{}');
    await h.service.summarizeChatMessages({ messages: messages.slice(0, 1), contextName: 'Kai', isDirectMessage: true });
    expect(h.prompt()).toContain('who was away from this direct message conversation.');
  });

  it('answers no messages at once', async () => {
    const h = taskHarness('{}');
    expect(await h.service.summarizeChatMessages({ messages: [], contextName: 'general' })).toEqual({
      executiveSummary: 'No recent messages to summarize.',
      timeRange: 'N/A',
      analyzedMessageCount: 0,
      topics: [],
      actionItemsOrDecisions: [],
      bugsOrIssuesMentioned: [],
      activeContributors: [],
    });
    expect(h.requests).toEqual([]);
  });

  it('keeps its own counts over the answer and fills its gaps', async () => {
    const reply = fenced({ executiveSummary: 'Raid at 8.', topics: [{ title: 'Raid', keyParticipants: ['Bo'] }], analyzedMessageCount: 3, bugsOrIssuesMentioned: ['Lag'] });
    const summary = await taskHarness(reply).service.summarizeChatMessages({ messages: messages.slice(0, 5), contextName: 'general' });
    expect(summary).toEqual({
      executiveSummary: 'Raid at 8.',
      timeRange: '10:55 - 10:59',
      analyzedMessageCount: 5,
      topics: [{ title: 'Raid', summary: '', sentiment: 'neutral', keyParticipants: ['Bo'] }],
      actionItemsOrDecisions: [],
      bugsOrIssuesMentioned: ['Lag'],
      activeContributors: ['Ada', 'Bo', 'Cy', 'Di', 'Ed'],
    });
    expect((await taskHarness('{}').service.summarizeChatMessages({ messages: messages.slice(0, 1), contextName: 'g' })).executiveSummary).toBe('Summary of recent discussion.');
  });

  it.each([
    [new Date(2026, 0, 1, 7, 5).toISOString(), '07:05'],
    [new Date(2026, 0, 1, 23, 59).toISOString(), '23:59'],
    ['not a time', '--:--'],
  ])('shows %s as %s', (iso, shown) => {
    expect(clockTime(iso)).toBe(shown);
  });
});
