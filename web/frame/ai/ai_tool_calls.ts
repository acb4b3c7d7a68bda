// Finding the assistant's tool calls in a reply: each marked block holds one JSON object.
import { TOOL_CALL_END, TOOL_CALL_START } from './ai_tool_prompt';

export interface AgentToolCall {
  id: string;
  tool: string;
  // The values as the model wrote them.
  parameters: Record<string, unknown>;
}

export interface ParsedToolCalls {
  cleanContent: string;
  toolCalls: AgentToolCall[];
}

export interface ParseDeps {
  now: () => number;
  random: () => number;
  warn: (...args: unknown[]) => void;
}

const pageDeps: ParseDeps = { now: () => Date.now(), random: Math.random, warn: (...args) => console.warn(...args) };

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// From a start marker to the nearest end marker after it, across lines.
const BLOCK = new RegExp(`${escape(TOOL_CALL_START)}([\\s\\S]*?)${escape(TOOL_CALL_END)}`, 'g');

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function generatedId(deps: ParseDeps): string {
  let suffix = '';
  for (let i = 0; i < 4; i++) suffix += Math.floor(deps.random() * 36).toString(36);
  return `call_${deps.now()}_${suffix}`;
}

function callOf(text: string, deps: ParseDeps): AgentToolCall | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    deps.warn('Failed to parse tool call JSON:', text, error);
    return null;
  }
  if (!isRecord(value) || typeof value.tool !== 'string' || value.tool === '') return null;
  const id = typeof value.id === 'string' && value.id !== '' ? value.id : typeof value.id === 'number' ? String(value.id) : generatedId(deps);
  return { id, tool: value.tool, parameters: isRecord(value.parameters) ? value.parameters : {} };
}

// A start marker without its end marker is no call and stays in the text.
export function parseToolCalls(content: string, deps: ParseDeps = pageDeps): ParsedToolCalls {
  const toolCalls: AgentToolCall[] = [];
  for (const match of content.matchAll(BLOCK)) {
    const call = callOf(match[1].trim(), deps);
    if (call) toolCalls.push(call);
  }
  return { cleanContent: content.replace(BLOCK, '').trim(), toolCalls };
}
