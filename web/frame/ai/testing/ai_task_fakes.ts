// A service for the structured tasks' tests whose streamChat is stubbed: it records each request
// and answers with the given pieces, or fails.
import { vi } from 'vitest';
import type { StreamChatRequest } from '../ai_service';
import { harness } from './ai_fakes';

export type StubReply = string | string[] | Error;

export function taskHarness(reply: StubReply = '', { configured = true } = {}) {
  const h = harness();
  const requests: StreamChatRequest[] = [];
  const streamChat = vi.spyOn(h.service, 'streamChat').mockImplementation(async (request) => {
    requests.push(request);
    if (reply instanceof Error) throw reply;
    const pieces = typeof reply === 'string' ? [reply] : reply;
    pieces.forEach((piece) => request.onChunk(piece));
    return pieces.join('');
  });
  vi.spyOn(h.service, 'isConfigured').mockReturnValue(configured);
  const prompt = (n = 0) => requests[n].messages[0].content;
  const warnings = () => h.logger.warnings;
  return { ...h, streamChat, requests, prompt, warnings };
}

export const fenced = (value: unknown) => '```json\n' + JSON.stringify(value) + '\n```';
