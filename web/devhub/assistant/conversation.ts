// One turn of the assistant: the reply to the user's message, its tool calls one after
// another, and for each query tool a second reply that presents the result.
import type { AiChatMessage, AiPromptContext, StreamChatRequest } from '../../frame/ai/ai_service';
import { parseToolCalls } from '../../frame/ai/ai_tool_calls';
import type { CatalogApp } from '../../frame/catalog/types';
import type { PlannedChange } from './board_change';
import {
  BOARD_TOOLS,
  failReply,
  MAX_TOOL_CALLS_PER_REPLY,
  providerMessages,
  QUERY_TOOLS,
  SKIPPED_BY_USER,
  SKIPPED_OVER_LIMIT,
  skippedExecution,
  stopReply,
  toolResultContent,
  type ToolExecution,
  waitsForRun,
} from './panel_rules';
import type { AgentToolCall, AgentToolResult } from './tool_types';

export interface TurnInput {
  // The conversation before this turn.
  before: AiChatMessage[];
  userMessage: AiChatMessage;
  placeholder: AiChatMessage;
  context: AiPromptContext;
  signal: AbortSignal;
}

export interface TurnDeps {
  stream: (request: StreamChatRequest) => Promise<string>;
  // A confirmed board call runs on the title its card named.
  execute: (call: AgentToolCall, pinned?: CatalogApp | null) => Promise<AgentToolResult>;
  // What a board call will change, read when its card is shown.
  plan: (call: AgentToolCall) => PlannedChange;
  // Resolves true for Run, false for Skip or when the turn is stopped.
  approve: (call: AgentToolCall, signal: AbortSignal) => Promise<boolean>;
  append: (...messages: AiChatMessage[]) => void;
  // `piece`: a streamed piece of the reply's text, which need not be stored at once.
  update: (id: string, change: (message: AiChatMessage) => AiChatMessage, piece?: boolean) => void;
  setExecution: (execution: ToolExecution) => void;
  // The ids the calls of a reply were run under, in block order.
  setCallIds: (messageId: string, ids: string[]) => void;
  now: () => number;
}

const isAbort = (error: unknown, signal: AbortSignal) => signal.aborted || (error instanceof Error && error.name === 'AbortError');

export async function runTurn(input: TurnInput, deps: TurnDeps): Promise<void> {
  const { before, userMessage, placeholder, context, signal } = input;
  let current: string | null = placeholder.id;
  const streamInto = async (id: string, messages: AiChatMessage[], includeTools: boolean) => {
    current = id;
    const whole = await deps.stream({
      messages: providerMessages(messages),
      context,
      signal,
      includeTools,
      onChunk: (piece) => deps.update(id, (message) => ({ ...message, content: message.content + piece }), true),
    });
    deps.update(id, (message) => ({ ...message, isStreaming: false }));
    current = null;
    return whole;
  };

  try {
    const whole = await streamInto(placeholder.id, [...before, userMessage], true);
    const firstReply: AiChatMessage = { ...placeholder, content: whole, isStreaming: false };
    const calls = parseToolCalls(whole).toolCalls;
    deps.setCallIds(placeholder.id, calls.map((call) => call.id));
    for (const call of calls.slice(MAX_TOOL_CALLS_PER_REPLY)) deps.setExecution(skippedExecution(call, SKIPPED_OVER_LIMIT));

    for (const call of calls.slice(0, MAX_TOOL_CALLS_PER_REPLY)) {
      if (signal.aborted) break;
      // Whatever started the turn, the model also read other people's text (titles, tasks,
      // changelists, feedback), so nothing it asks for runs on the machine or changes the
      // shared board without the user. Navigation runs at once; the calls of a reply run one
      // after another, so it never runs while a card waits.
      let planned: PlannedChange | undefined;
      if (waitsForRun(call.tool)) {
        planned = BOARD_TOOLS.has(call.tool) ? deps.plan(call) : undefined;
        deps.setExecution({ call, status: 'waiting', change: planned?.change });
        if (!(await deps.approve(call, signal))) {
          deps.setExecution({ ...skippedExecution(call, SKIPPED_BY_USER), change: planned?.change });
          continue;
        }
      }
      deps.setExecution({ call, status: 'running', change: planned?.change });
      const result = await deps.execute(call, planned?.game);
      deps.setExecution({ call, status: result.success ? 'success' : 'error', result, change: planned?.change });
      if (signal.aborted || !QUERY_TOOLS.has(call.tool)) continue;

      const at = deps.now();
      const timestamp = new Date(at).toISOString();
      const toolMessage: AiChatMessage = { id: `msg-tool-${at}`, role: 'user', content: toolResultContent(result), timestamp };
      const followUp: AiChatMessage = { id: `asst-cont-${at}`, role: 'assistant', content: '', timestamp, isStreaming: true };
      deps.append(toolMessage, followUp);
      await streamInto(followUp.id, [...before, userMessage, firstReply, toolMessage], false);
    }
  } catch (error) {
    const failedId = current;
    if (failedId !== null) deps.update(failedId, (message) => (isAbort(error, signal) ? stopReply(message) : failReply(message, error)));
  }
}
