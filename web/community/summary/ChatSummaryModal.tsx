// "Catch Me Up": an AI recap of a channel or a direct conversation the user was away from,
// with the way on to the assistant. Hosts mount it only while open.
import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { aiService, type ChatSummary } from '../../frame/ai/ai_service';
import { Backdrop } from '../../frame/ui/Backdrop';
import { useEscapeToClose } from '../../frame/ui/useEscapeToClose';
import { SummaryRecap } from './SummaryRecap';
import { bugTriagePrompt, discussionPrompt, readingLine } from './summary_rules';

interface ChatSummaryMessage {
  id: string;
  senderName: string;
  content: string;
  createdAt: string;
}

export interface ChatSummaryModalProps {
  isOpen: boolean;
  onClose: () => void;
  contextName: string;
  messages: ChatSummaryMessage[];
  isDirectMessage?: boolean;
  gameTitle?: string;
  onOpenAiAssistant?: (prompt: string) => void;
}

export function ChatSummaryModal(props: ChatSummaryModalProps) {
  const { isOpen, onClose, contextName, messages, onOpenAiAssistant } = props;
  const [loading, setLoading] = useState(false);
  const [summary, setSummary] = useState<ChatSummary | null>(null);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(props);
  live.current = props;
  const alive = useRef(true);
  // Only the newest generation may set what is shown.
  const runs = useRef(0);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const generate = async () => {
    const mine = ++runs.current;
    const current = () => alive.current && runs.current === mine;
    const { messages: list, contextName: name, isDirectMessage = false, gameTitle } = live.current;
    setLoading(true);
    setError(null);
    try {
      const result = await aiService.summarizeChatMessages({ messages: list, contextName: name, isDirectMessage, gameTitle });
      if (current()) setSummary(result);
    } catch (failure) {
      console.error('Failed to summarize chat messages:', failure);
      if (current()) setError(failure instanceof Error && failure.message ? failure.message : 'Failed to generate chat summary. Please try again.');
    } finally {
      if (current()) setLoading(false);
    }
  };

  useEffect(() => {
    if (isOpen) {
      if (live.current.messages.length > 0) void generate();
      return;
    }
    // A host that keeps the dialog mounted still starts afresh at the next opening.
    runs.current += 1;
    setLoading(false);
    setSummary(null);
    setError(null);
  }, [isOpen, contextName]);

  useEscapeToClose(isOpen, onClose);

  if (!isOpen) return null;

  const handOff = (prompt: string) => {
    onClose();
    onOpenAiAssistant?.(prompt);
  };
  const empty = messages.length === 0;

  let body = null;
  if (loading) {
    body = (
      <div className="flex flex-col items-center gap-2 py-10 text-center" role="status">
        <Icon name="loader" className="h-6 w-6 animate-spin text-indigo-300" />
        <p className="text-sm font-semibold text-white">{readingLine(messages.length)}</p>
        <p className="text-xs text-slate-400">Extracting key topics, agreed decisions, and player bug reports.</p>
      </div>
    );
  } else if (empty) {
    body = (
      <div className="py-10 text-center">
        <p className="text-sm font-semibold text-white">No messages in this channel yet</p>
        <p className="mt-1 text-xs text-slate-400">Send a few messages first, then click "Catch Me Up" to generate an executive recap.</p>
      </div>
    );
  } else if (summary) {
    body = <SummaryRecap summary={summary} onTriage={onOpenAiAssistant ? () => handOff(bugTriagePrompt(contextName, summary.bugsOrIssuesMentioned)) : undefined} />;
  }

  return (
    <Backdrop label="Catch Me Up" widthClass="max-w-2xl">
      <div className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="flex flex-wrap items-center gap-2 text-lg font-bold text-white">
              Catch Me Up
              <span className="rounded-full border border-indigo-500/40 bg-indigo-500/15 px-2 py-0.5 text-[11px] font-semibold text-indigo-300" data-testid="summary-context">
                {contextName}
              </span>
            </h2>
            <p className="mt-1 text-xs text-slate-400">AI executive recap of recent conversation highlights and decisions.</p>
          </div>
          <button type="button" title="Close" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white" onClick={onClose}>
            <Icon name="x" />
          </button>
        </div>

        {error && (
          <p role="alert" className="whitespace-pre-wrap rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200">
            {error}
          </p>
        )}
        {body}

        <div className="flex flex-wrap justify-end gap-2 border-t border-slate-800 pt-3">
          {onOpenAiAssistant && (
            <button type="button" className="mr-auto flex items-center gap-1 rounded-lg px-3 py-2 text-sm font-semibold text-indigo-300 hover:bg-indigo-500/10" onClick={() => handOff(discussionPrompt(contextName))}>
              <Icon name="bot" className="h-4 w-4" />
              Discuss in Copilot
            </button>
          )}
          <button
            type="button"
            disabled={loading || empty}
            className="flex items-center gap-1 rounded-lg border border-slate-700 px-3 py-2 text-sm text-slate-200 hover:bg-slate-800 disabled:opacity-40"
            onClick={() => void generate()}
          >
            <Icon name="refresh" className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />
            Refresh Summary
          </button>
          <button type="button" className="rounded-lg bg-slate-800 px-3 py-2 text-sm text-white hover:bg-slate-700" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
