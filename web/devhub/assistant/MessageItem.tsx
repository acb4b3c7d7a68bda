// One message of the conversation: who and when, the text (never markup), the cards of its
// tool calls, a cursor while it streams and a copy button once it is done.
import { memo } from 'react';
import { parseToolCalls, type ParsedToolCalls } from '../../frame/ai/ai_tool_calls';
import { AssistantIcon } from './AssistantIcon';
import { MessageText } from './MessageText';
import { cardTitle, timeLabel } from './panel_rules';
import { blockingRun, shownExecution, type AssistantMessage } from './tool_runs';
import { ToolExecutionCard } from './ToolExecutionCard';

// Display only: warnings were given when the turn read the reply, and the calls it ran are
// stored with it, one per block in block order.
const quiet = { now: () => Date.now(), random: Math.random, warn: () => undefined };
const parsed = new WeakMap<AssistantMessage, ParsedToolCalls>();

function displayOf(message: AssistantMessage): ParsedToolCalls {
  if (message.role !== 'assistant') return { cleanContent: message.content, toolCalls: [] };
  let found = parsed.get(message);
  if (!found) {
    found = parseToolCalls(message.content, quiet);
    parsed.set(message, found);
  }
  return found;
}

export interface MessageItemProps {
  message: AssistantMessage;
  copied: boolean;
  onCopy: (messageId: string, text: string) => void;
  onNavigateView: (view: string) => void;
  onDecide: (callId: string, run: boolean) => void;
}

export const MessageItem = memo(function MessageItem({ message, copied, onCopy, onNavigateView, onDecide }: MessageItemProps) {
  const mine = message.role === 'user';
  const { cleanContent, toolCalls } = displayOf(message);
  const blocking = blockingRun(message.toolRuns);
  const waitsFor = blocking ? cardTitle(blocking.call) : undefined;
  return (
    <li data-testid="chat-message" data-role={message.role} className={`flex flex-col ${mine ? 'items-end' : 'items-start'}`}>
      <div className="mb-1 text-[11px] text-slate-500">
        {mine ? 'You' : 'Orvel Copilot'} • {timeLabel(message.timestamp)}
      </div>
      <div className={`group relative max-w-[92%] rounded-xl px-3 py-2 text-sm ${mine ? 'bg-primary text-white' : 'border border-slate-800 bg-slate-900 text-slate-100'}`}>
        {cleanContent !== '' && <MessageText text={cleanContent} />}
        {toolCalls.map((call, index) => {
          const execution = shownExecution(call, index, message);
          const id = execution.call.id;
          return (
            <ToolExecutionCard key={index} execution={execution} waitsFor={execution.status === 'queued' ? waitsFor : undefined} onNavigateView={onNavigateView} onDecide={(run) => onDecide(id, run)} />
          );
        })}
        {message.isStreaming && <span data-testid="stream-cursor" className="ml-0.5 inline-block h-4 w-1.5 animate-pulse bg-indigo-300 align-middle" />}
        {!mine && !message.isStreaming && cleanContent !== '' && (
          <button type="button" title="Copy text" onClick={() => onCopy(message.id, cleanContent)} className="absolute -bottom-2 right-2 rounded border border-slate-700 bg-slate-800 p-1 text-slate-400 hover:text-white">
            <AssistantIcon name={copied ? 'check' : 'copy'} className="h-3 w-3" />
          </button>
        )}
      </div>
    </li>
  );
});
