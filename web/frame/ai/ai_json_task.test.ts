import { describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../catalog/types';
import type { AiService } from './ai_service';
import { runJsonTask, stripCodeFences, type JsonTask, type JsonTaskDeps } from './ai_json_task';
import { harness, streamedReply } from './testing/ai_fakes';
import { fenced, taskHarness } from './testing/ai_task_fakes';

describe('stripping code fences', () => {
  it.each([
    ['a bare object', '{"a":1}', '{"a":1}'],
    ['a json fence', '```json\n{"a":1}\n```', '{"a":1}'],
    ['a fence in capitals', '```JSON\n{"a":1}```', '{"a":1}'],
    ['a fence of another language keeps its tag', '```ts\n{"a":1}\n```', 'ts\n{"a":1}'],
    ['bare fences and blanks', '  ```\n[1, 2]\n```  \n', '[1, 2]'],
    ['text around the fence stays', 'Here it is:\n```json\n{"a":1}\n```\nEnjoy', 'Here it is:\n\n{"a":1}\n\nEnjoy'],
    ['two fenced blocks', '```json\n{}\n``` and ```Json\n[]\n```', '{}\n and \n[]'],
  ])('%s', (_name, reply, cleaned) => {
    expect(stripCodeFences(reply)).toBe(cleaned);
  });
});

function deps(reply: string | Error): JsonTaskDeps & { warnings: unknown[][]; streamChat: ReturnType<typeof vi.fn> } {
  const warnings: unknown[][] = [];
  const streamChat = vi.fn(async ({ onChunk }: { onChunk: (piece: string) => void }) => {
    if (reply instanceof Error) throw reply;
    onChunk(reply.slice(0, 3));
    onChunk(reply.slice(3));
    return reply;
  });
  return { streamChat, isConfigured: () => true, logger: { warn: (...args: unknown[]) => void warnings.push(args) }, warnings };
}

type Outcome = { from: string; parsed?: unknown; cleaned?: string };

const task = (extra: Partial<JsonTask<Outcome>> = {}): JsonTask<Outcome> => ({
  method: 'demoTask',
  prefix: 'demo-',
  prompt: 'Give JSON',
  accept: (parsed) => (Array.isArray((parsed as { items?: unknown }).items) ? { from: 'reply', parsed } : undefined),
  fallback: (cleaned) => ({ from: 'fallback', cleaned }),
  ...extra,
});

describe('one JSON task', () => {
  it('sends one user message with tools off and no context, and passes every piece on', async () => {
    const d = deps(fenced({ items: [] }));
    const pieces: string[] = [];
    const signal = new AbortController().signal;
    const before = Date.now();
    const result = await runJsonTask(d, task({ onChunk: (piece: string) => pieces.push(piece), signal }));
    expect(result).toEqual({ from: 'reply', parsed: { items: [] } });
    expect(pieces.join('')).toBe(fenced({ items: [] }));
    const request = d.streamChat.mock.calls[0][0];
    expect(request.includeTools).toBe(false);
    expect(request.context).toBeUndefined();
    expect(request.signal).toBe(signal);
    expect(request.messages).toHaveLength(1);
    const [message] = request.messages;
    expect(message).toMatchObject({ role: 'user', content: 'Give JSON' });
    expect(message.id).toMatch(/^demo-\d+$/);
    expect(Number(message.id.slice(5))).toBeGreaterThanOrEqual(before);
    expect(Date.parse(message.timestamp)).toBeGreaterThanOrEqual(before - 1000);
    expect(d.warnings).toEqual([]);
  });

  it.each([
    ['a reply that is not JSON', 'Sure, here you go', 'Sure, here you go', 'SyntaxError'],
    ['a reply that fails the test', '{"items": 3}', '{"items": 3}', 'UnusableReplyError'],
    ['a failed request', new Error('offline'), '', 'Error'],
  ])('%s gives the fallback with the console warning', async (_name, reply, cleaned, errorName) => {
    const d = deps(reply);
    expect(await runJsonTask(d, task())).toEqual({ from: 'fallback', cleaned });
    expect(d.warnings).toHaveLength(1);
    expect(d.warnings[0][0]).toBe('AI demoTask fallback:');
    expect((d.warnings[0][1] as Error).name).toBe(errorName);
  });

  it('passes a request failure on when the method rejects, and warns of nothing when told', async () => {
    await expect(runJsonTask(deps(new Error('401 bad key')), task({ rejectOnRequestFailure: true }))).rejects.toThrow('401 bad key');
    const quiet = deps('not json');
    expect(await runJsonTask(quiet, task({ warn: false }))).toEqual({ from: 'fallback', cleaned: 'not json' });
    expect(quiet.warnings).toEqual([]);
  });
});

const app = { id: 'vantrel', name: 'Vantrel', tagline: '', description: '', tags: [] } as unknown as CatalogApp;

const METHODS: [string, (s: AiService) => Promise<unknown>, string][] = [
  ['diagnoseError', (s) => s.diagnoseError({ errorText: 'boom' }), 'diag-'],
  ['generateSentimentDigest', (s) => s.generateSentimentDigest({ appName: 'Vantrel', votes: [] }), 'sentiment-'],
  ['generatePitchDeck', (s) => s.generatePitchDeck({ appName: 'Vantrel' }), 'pitch-'],
  ['breakdownTask', (s) => s.breakdownTask({ appName: 'Vantrel', taskTitle: 'Hook' }), 'task-breakdown-'],
  ['planSprintFeature', (s) => s.planSprintFeature({ appName: 'Vantrel', featureIdea: 'Repair bench' }), 'sprint-plan-'],
  ['recommendGames', (s) => s.recommendGames({ apps: [app] }), 'rec-'],
  ['semanticSearch', (s) => s.semanticSearch({ apps: [app], query: 'tether' }), 'sem-'],
  ['summarizeChatMessages', (s) => s.summarizeChatMessages({ messages: [{ createdAt: '2026-01-01T10:00:00Z', senderName: 'A', content: 'hi' }], contextName: 'general' }), 'chat-sum-'],
  ['generateStoreListing', (s) => s.generateStoreListing({ appName: 'Vantrel' }), 'store-'],
  ['generateAnnouncement', (s) => s.generateAnnouncement({ appName: 'Vantrel', channel: 'discord', announcementType: 'new_build' }), 'ann-'],
  ['generatePlaytestObjectives', (s) => s.generatePlaytestObjectives({ appName: 'Vantrel' }), 'obj-'],
];

describe('the structured tasks on the service', () => {
  it.each(METHODS)('%s sends one tool-less, context-free message with its id prefix', async (_name, call, prefix) => {
    const h = taskHarness('{}');
    await call(h.service);
    expect(h.requests).toHaveLength(1);
    expect(h.requests[0].includeTools).toBe(false);
    expect(h.requests[0].context).toBeUndefined();
    expect(h.requests[0].messages.map((m) => m.id.replace(/\d+$/, ''))).toEqual([prefix]);
  });

  it('reaches the provider with the plain system prompt: no launcher context, no tools', async () => {
    const h = harness(() => streamedReply([`data: ${JSON.stringify({ type: 'content_block_delta', delta: { type: 'text_delta', text: '["Beat wave 3"]' } })}\n\n`]));
    h.service.updateSettings({ provider: 'claude', claudeApiKey: 'sk-ant-k', customSystemPrompt: 'Studio rule.' });
    expect(await h.service.generatePlaytestObjectives({ appName: 'Vantrel' })).toEqual(['Beat wave 3']);
    const body = JSON.parse(h.sent[0].body ?? '{}');
    expect(body.messages).toHaveLength(1);
    expect(body.messages[0].role).toBe('user');
    expect(body.system).toBe(h.service.buildSystemPrompt(undefined, false));
    expect(body.system).toContain('Studio Custom Directives:\nStudio rule.');
    expect(body.system).not.toContain('CURRENT LAUNCHER CONTEXT');
    expect(body.system).not.toContain('switch_game');
  });
});
