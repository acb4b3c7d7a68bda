// One turn of the assistant: the reply to the user's message, its tool calls one after
// another, and for each query tool a second reply that presents the result.
import type { AiPromptContext, StreamChatRequest } from '../../frame/ai/ai_service';
import { parseToolCalls } from '../../frame/ai/ai_tool_calls';
import { failReply, providerMessages, QUERY_TOOLS, stopReply, toolResultContent, waitsForRun } from './panel_rules';
import type { PlannedCall } from './planned_call';
import {
  type AssistantMessage,
  MAX_TOOL_CALLS_PER_REPLY,
  NOT_RUN_TURN_ENDED,
  notRunExecution,
  SKIPPED_BY_USER,
  SKIPPED_OVER_LIMIT,
  skippedExecution,
  type ToolExecution,
} from './tool_runs';
import type { AgentToolCall, AgentToolResult } from './tool_types';

export interface TurnInput {
  // The conversation before this turn.
  before: AssistantMessage[];
  userMessage: AssistantMessage;
  placeholder: AssistantMessage;
  context: AiPromptContext;
  signal: AbortSignal;
}

export interface TurnDeps {
  stream: (request: StreamChatRequest) => Promise<string>;
  // A confirmed call runs on what its card named.
  execute: (call: AgentToolCall, plan?: PlannedCall) => Promise<AgentToolResult>;
  // What a call that waits for Run will do, read when its card is shown.
  plan: (call: AgentToolCall) => PlannedCall;
  // Resolves true for Run, false for Skip or when the turn is stopped.
  approve: (call: AgentToolCall, signal: AbortSignal) => Promise<boolean>;
  append: (...messages: AssistantMessage[]) => void;
  // `piece`: a streamed piece of the reply's text, which need not be stored at once.
  update: (id: string, change: (message: AssistantMessage) => AssistantMessage, piece?: boolean) => void;
  now: () => number;
}

// A card shows a result's texts; its data (a sync's file list, a listing) goes only to the model,
// and is not stored with the conversation.
const shownResult = ({ data: _data, ...texts }: AgentToolResult): AgentToolResult => texts;

const isAbort = (error: unknown, signal: AbortSignal) => signal.aborted || (error instanceof Error && error.name === 'AbortError');

export async function runTurn(input: TurnInput, deps: TurnDeps): Promise<void> {
  const { before, userMessage, placeholder, context, signal } = input;
  let current: string | null = placeholder.id;
  // The runs of the reply's calls, stored with the reply at every change.
  let runs: ToolExecution[] | null = null;
  const publish = () => {
    const copy = [...(runs ?? [])];
    deps.update(placeholder.id, (message) => ({ ...message, toolRuns: copy }));
  };
  const set = (index: number, execution: ToolExecution) => {
    (runs ??= [])[index] = execution;
    publish();
  };
  const streamInto = async (id: string, messages: AssistantMessage[], includeTools: boolean) => {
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
    const firstReply: AssistantMessage = { ...placeholder, content: whole, isStreaming: false };
    const calls = parseToolCalls(whole).toolCalls;
    runs = calls.map((call, index) => (index < MAX_TOOL_CALLS_PER_REPLY ? { call, status: 'queued' } : skippedExecution(call, SKIPPED_OVER_LIMIT)));
    publish();

    for (const [index, call] of calls.slice(0, MAX_TOOL_CALLS_PER_REPLY).entries()) {
      if (signal.aborted) break;
      // Whatever started the turn, the model also read other people's text (titles, tasks,
      // changelists, feedback), so nothing it asks for runs on the machine or changes the
      // shared board without the user. Navigation runs at once; the calls of a reply run one
      // after another, so it never runs while a card waits.
      let plan: PlannedCall | undefined;
      if (waitsForRun(call.tool)) {
        plan = deps.plan(call);
        const { terms } = plan;
        set(index, { call, status: 'waiting', terms });
        if (!(await deps.approve(call, signal))) {
          set(index, signal.aborted ? notRunExecution(call, NOT_RUN_TURN_ENDED, terms) : skippedExecution(call, SKIPPED_BY_USER, terms));
          continue;
        }
      }
      const terms = plan?.terms;
      set(index, { call, status: 'running', ...(terms ? { terms } : {}) });
      const result = await deps.execute(call, plan);
      set(index, { call, status: result.success ? 'success' : 'error', result: shownResult(result), ...(terms ? { terms } : {}) });
      if (signal.aborted || !QUERY_TOOLS.has(call.tool)) continue;

      const at = deps.now();
      const timestamp = new Date(at).toISOString();
      const toolMessage: AssistantMessage = { id: `msg-tool-${at}`, role: 'user', content: toolResultContent(result), timestamp };
      // A follow-up is asked for without the tools: whatever blocks it holds are never run.
      const followUp: AssistantMessage = { id: `asst-cont-${at}`, role: 'assistant', content: '', timestamp, isStreaming: true, toolRuns: [] };
      deps.append(toolMessage, followUp);
      await streamInto(followUp.id, [...before, userMessage, firstReply, toolMessage], false);
    }
  } catch (error) {
    const failedId = current;
    if (failedId !== null) deps.update(failedId, (message) => (isAbort(error, signal) ? stopReply(message) : failReply(message, error)));
  } finally {
    // A reply stopped or failed before its calls were read runs none of them; calls the turn
    // never reached will not run either.
    const left = runs?.some((run) => run.status === 'queued');
    if (runs === null || left) {
      runs = (runs ?? []).map((run) => (run.status === 'queued' ? notRunExecution(run.call, NOT_RUN_TURN_ENDED) : run));
      publish();
    }
  }
}
