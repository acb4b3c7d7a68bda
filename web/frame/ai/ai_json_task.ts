// What every structured AI task shares: one prompt sent as the only user message with tools off
// and no context, the pieces passed on, code fences stripped, the reply parsed as JSON and read
// into a complete result, or a result built without AI when that fails.
import type { AiChatMessage, StreamChatRequest } from './ai_service';

export type OnChunk = (piece: string) => void;

export interface JsonTaskDeps {
  streamChat(request: StreamChatRequest): Promise<string>;
  isConfigured(): boolean;
  logger: { warn(...args: unknown[]): void };
}

export interface JsonTask<T> {
  // The method's name, for the console warning of a fallback.
  method: string;
  // The message id's prefix, followed by the time in milliseconds.
  prefix: string;
  prompt: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
  // The result read from the parsed reply, or undefined when the reply fails the method's test.
  accept(parsed: unknown): T | undefined;
  // The result without AI; given the cleaned reply, empty when the request failed.
  fallback(cleaned: string): T;
  // Request failures reach the caller instead of the fallback.
  rejectOnRequestFailure?: boolean;
  // Whether a fallback writes "AI <method> fallback:" to the console.
  warn?: boolean;
}

class UnusableReplyError extends Error {
  constructor() {
    super('The reply is not the requested JSON.');
    this.name = 'UnusableReplyError';
  }
}

export function stripCodeFences(reply: string): string {
  return reply.replace(/```json/gi, '').replace(/```/g, '').trim();
}

function taskMessage(prefix: string, prompt: string, now = new Date()): AiChatMessage {
  return { id: `${prefix}${now.getTime()}`, role: 'user', content: prompt, timestamp: now.toISOString() };
}

export async function runJsonTask<T>(deps: JsonTaskDeps, task: JsonTask<T>): Promise<T> {
  let reply = '';
  let failure: unknown;
  let failed = false;
  try {
    await deps.streamChat({
      messages: [taskMessage(task.prefix, task.prompt)],
      includeTools: false,
      signal: task.signal,
      onChunk: (piece) => {
        reply += piece;
        task.onChunk?.(piece);
      },
    });
  } catch (error) {
    if (task.rejectOnRequestFailure) throw error;
    failed = true;
    failure = error;
  }
  const cleaned = stripCodeFences(reply);
  if (!failed) {
    try {
      const result = task.accept(JSON.parse(cleaned));
      if (result !== undefined) return result;
      failure = new UnusableReplyError();
    } catch (error) {
      failure = error;
    }
  }
  if (task.warn !== false) deps.logger.warn(`AI ${task.method} fallback:`, failure);
  return task.fallback(failed ? '' : cleaned);
}

// Readers of model output. Whatever the model sends, a result holds plain text where text is
// shown, so no view is handed an object to render.

export const record = (value: unknown): Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (value === null || value === undefined) return '';
  return JSON.stringify(value);
}

// A text field: the model's text when it is not empty, else the default.
export function textOr(value: unknown, fallback: string): string {
  const text = typeof value === 'string' || typeof value === 'number' ? String(value) : '';
  return text !== '' ? text : fallback;
}

export const numberOr = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

// A list of text: the model's list with every entry made text, else the default.
export const textListOr = (value: unknown, fallback: string[]): string[] => (Array.isArray(value) ? value.map(asText) : fallback);

// Prompt lines; a line whose value is missing stays as an empty line.
export const lineWhen = (value: unknown, line: () => string): string => (value !== undefined && value !== null && String(value).trim() !== '' ? line() : '');
