import { describe, expect, it, vi } from 'vitest';
import { providerApi } from './ai_providers';
import { readStreamedReply } from './ai_stream';
import { jsonReply, pacedReply, streamedReply, textReply } from './testing/ai_fakes';

const gemini = (text: string) => `data: ${JSON.stringify({ candidates: [{ content: { parts: [{ text }], role: 'model' } }] })}\n\n`;
const claude = (event: unknown) => `event: x\ndata: ${JSON.stringify(event)}\n\n`;
const claudeText = (text: string) => claude({ type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text } });
const openai = (delta: unknown) => `data: ${JSON.stringify({ choices: [{ index: 0, delta }] })}\n\n`;

// Cuts one text into pieces at the given offsets, as a network might.
const cut = (text: string, ...offsets: number[]) => [0, ...offsets].map((start, i) => text.slice(start, [...offsets, text.length][i]));

async function read(provider: 'gemini' | 'claude' | 'openai', response: Response) {
  const api = providerApi(provider)!;
  const pieces: string[] = [];
  const reply = await readStreamedReply(response, { label: api.label, pieceOf: api.pieceOf, onChunk: (p) => pieces.push(p) });
  return { reply, pieces };
}

describe('reading a streamed reply', () => {
  const geminiBody = gemini('Hello') + gemini(', world');
  const claudeBody =
    claude({ type: 'message_start', message: { id: 'm' } }) +
    claudeText('Sure') +
    claude({ type: 'ping' }) +
    claude({ type: 'content_block_delta', delta: { type: 'input_json_delta', partial_json: '{"a"' } }) +
    claudeText(' thing') +
    claude({ type: 'message_stop' });
  const openaiBody = openai({ role: 'assistant', content: '' }) + openai({ content: 'o' }) + openai({ content: 'k' }) + openai({}) + 'data: [DONE]\n\n';

  it.each([
    ['Gemini, whole events', 'gemini', [geminiBody], ['Hello', ', world']],
    ['Gemini, split inside a JSON line and between events', 'gemini', cut(geminiBody, 30, gemini('Hello').length + 1), ['Hello', ', world']],
    ['Claude, text deltas only', 'claude', cut(claudeBody, 7, 90, 200), ['Sure', ' thing']],
    ['Claude, an error event at the end', 'claude', [claudeText('Partial') + claude({ type: 'error', error: { type: 'overloaded_error', message: 'Overloaded' } })], ['Partial']],
    ['OpenAI, empty and missing content skipped, [DONE] ignored', 'openai', cut(openaiBody, 5, 61), ['o', 'k']],
    ['lines ending in CRLF', 'openai', [openai({ content: 'a' }).replaceAll('\n', '\r\n')], ['a']],
    ['comments, other fields and unparsable data skipped', 'openai', [': keep-alive\nid: 4\ndata: {not json\ndata:{"choices":[{"delta":{"content":"no space"}}]}\n' + openai({ content: 'b' })], ['b']],
    ['only the first candidate and part of a Gemini event', 'gemini', [`data: ${JSON.stringify({ candidates: [{ content: { parts: [{ text: 'one' }, { text: 'two' }] } }, { content: { parts: [{ text: 'three' }] } }] })}\n`], ['one']],
    ['a last line without its newline dropped', 'gemini', [gemini('kept') + gemini('lost').trimEnd()], ['kept']],
  ] as const)('%s', async (_name, provider, pieces, expected) => {
    const { reply, pieces: received } = await read(provider, streamedReply([...pieces]));
    expect(received).toEqual(expected);
    expect(reply).toBe(expected.join(''));
  });

  it('decodes a character split across two chunks whole', async () => {
    const bytes = new TextEncoder().encode(openai({ content: 'Déjà vu ✓' }));
    const split = bytes.indexOf(0xc3) + 1;
    const { reply } = await read('openai', streamedReply([bytes.slice(0, split), bytes.slice(split)]));
    expect(reply).toBe('Déjà vu ✓');
  });

  it('hands each piece on as its line completes, before the reply ends', async () => {
    const paced = pacedReply();
    const onChunk = vi.fn();
    const api = providerApi('gemini')!;
    const done = readStreamedReply(paced.response, { label: api.label, pieceOf: api.pieceOf, onChunk });
    const line = gemini('Hi');
    paced.push(line.slice(0, 20));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onChunk).not.toHaveBeenCalled();
    paced.push(line.slice(20));
    await vi.waitFor(() => expect(onChunk).toHaveBeenCalledWith('Hi'));
    paced.push(gemini(' there'));
    paced.end();
    expect(await done).toBe('Hi there');
    expect(onChunk).toHaveBeenCalledTimes(2);
  });

  it('passes a reader failure on unchanged, after the pieces already given', async () => {
    const paced = pacedReply();
    const onChunk = vi.fn();
    const api = providerApi('claude')!;
    const done = readStreamedReply(paced.response, { label: api.label, pieceOf: api.pieceOf, onChunk });
    paced.push(claudeText('Half'));
    await vi.waitFor(() => expect(onChunk).toHaveBeenCalledWith('Half'));
    const abort = new DOMException('The user aborted a request.', 'AbortError');
    paced.fail(abort);
    await expect(done).rejects.toBe(abort);
  });
});

describe('a refused or empty streamed reply', () => {
  it.each([
    ['the provider message of a JSON error', 'gemini', () => jsonReply({ error: { code: 400, message: 'API key not valid.', status: 'INVALID_ARGUMENT' } }, 400, 'Bad Request'), 'API key not valid.'],
    ['the status of a plain error page', 'claude', () => textReply('<html>busy</html>', 529, 'Overloaded'), 'Claude API returned error 529: Overloaded'],
    ['the status of a JSON error without a message', 'openai', () => jsonReply({ error: { code: 'x' } }, 500, 'Internal Server Error'), 'OpenAI API returned error 500: Internal Server Error'],
    ['no body', 'gemini', () => new Response(null, { status: 200 }), 'Gemini response has no body stream'],
  ] as const)('throws %s', async (_name, provider, reply, message) => {
    await expect(read(provider, reply())).rejects.toThrow(message);
  });
});
