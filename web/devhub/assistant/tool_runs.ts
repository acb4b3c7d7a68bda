// What became of each tool call of a reply, kept with the reply in the stored conversation, so
// that a card tells what happened after the panel is closed and opened again, or the page is
// reloaded: "Completed" only for a call that ran and succeeded.
import * as v from 'valibot';
import type { AiChatMessage } from '../../frame/ai/ai_service';
import { anyRecord, decodeOr, flag, id, listOf, optionalRecord, optionalText, record, text, textList } from '../../frame/decode/fields';
import type { AgentToolCall, AgentToolResult } from './tool_types';

export const MAX_TOOL_CALLS_PER_REPLY = 5;

const STATUSES = ['queued', 'waiting', 'running', 'success', 'error', 'skipped', 'not_run', 'unknown'] as const;
// queued: waits for the calls before it. not_run: it never ran and never will. unknown: it was
// started, and the panel closed before it finished.
export type ToolExecutionStatus = (typeof STATUSES)[number];

export interface QuotedField {
  label: string;
  // As the model wrote it.
  text: string;
}

// What a call that waits for Run does: the launcher's own sentences, then the model's values.
export interface CardTerms {
  said: string[];
  quoted: QuotedField[];
}

export interface ToolExecution {
  call: AgentToolCall;
  status: ToolExecutionStatus;
  result?: AgentToolResult;
  terms?: CardTerms;
}

// A message of the conversation. A reply whose calls the turn read carries one run per tool
// block, in block order; a reply whose calls are never run (a follow-up, a reply that was
// stopped or failed) carries an empty list.
export interface AssistantMessage extends AiChatMessage {
  toolRuns?: ToolExecution[];
}

export const SKIPPED_OVER_LIMIT = `Not run: at most ${MAX_TOOL_CALLS_PER_REPLY} tool calls run per reply.`;
export const SKIPPED_BY_USER = 'Not run: skipped by you.';
export const NOT_RUN_TURN_ENDED = 'Not run: the reply ended before this call was reached.';
const NOT_RUN_PANEL_CLOSED = 'Not run: the panel closed before this call ran.';
const NOT_RUN_IN_REPLY = 'Not run: the tool calls of this reply are not run.';
const OUTCOME_UNKNOWN = 'Started, but the panel closed before it finished, so its outcome is not known.';

const note = (call: AgentToolCall, status: ToolExecutionStatus, message: string, terms?: CardTerms): ToolExecution => ({
  call,
  status,
  result: { id: call.id, tool: call.tool, success: false, message },
  ...(terms ? { terms } : {}),
});

export const skippedExecution = (call: AgentToolCall, why: string, terms?: CardTerms) => note(call, 'skipped', why, terms);
export const notRunExecution = (call: AgentToolCall, why: string, terms?: CardTerms) => note(call, 'not_run', why, terms);

const Call = record({ id: id(), tool: v.string(), parameters: v.fallback(anyRecord(), () => ({})) });
const Run: v.GenericSchema<unknown, ToolExecution> = record({
  call: Call,
  status: v.picklist(STATUSES),
  result: optionalRecord({ id: text(), tool: text(), success: flag(), message: optionalText(), error: optionalText() }),
  terms: optionalRecord({ said: textList(), quoted: listOf(record({ label: text(), text: text() })) }),
});
// One unreadable run makes the list unreadable: runs pair with blocks by position.
const Runs = v.array(Run);

// A stored reply's runs as the panel shows them. A call left waiting or queued by an earlier
// panel never ran; one left running may have, but nobody heard how it ended.
export function storedRuns(value: unknown): ToolExecution[] | undefined {
  if (value === undefined) return undefined;
  const runs = decodeOr(Runs, value, undefined);
  return runs?.map((run) => {
    if (run.status === 'waiting' || run.status === 'queued') return notRunExecution(run.call, NOT_RUN_PANEL_CLOSED, run.terms);
    if (run.status === 'running') return note(run.call, 'unknown', OUTCOME_UNKNOWN, run.terms);
    return run;
  });
}

// The execution a tool block's card shows, from what its reply holds.
export function shownExecution(call: AgentToolCall, index: number, message: Pick<AssistantMessage, 'toolRuns' | 'isStreaming'>): ToolExecution {
  const stored = message.toolRuns?.[index];
  if (stored) return stored;
  if (message.toolRuns) return notRunExecution(call, NOT_RUN_IN_REPLY);
  // Not read yet: the reply still streams. A reply stored without runs by an older page may have
  // run them or not.
  return message.isStreaming ? { call, status: 'queued' } : { call, status: 'unknown' };
}

// The call a queued one waits for: the one that waits for the user or runs now.
export function blockingRun(runs: ToolExecution[] | undefined): ToolExecution | undefined {
  return runs?.find((run) => run.status === 'waiting' || run.status === 'running');
}
