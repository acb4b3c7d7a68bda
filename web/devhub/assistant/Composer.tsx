// The input: a text area that grows with its text, Enter to send, and Send or Stop.
import { useLayoutEffect, type RefObject } from 'react';
import { AssistantIcon } from './AssistantIcon';

export interface ComposerProps {
  value: string;
  onChange: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
  configured: boolean;
  busy: boolean;
  inputRef: RefObject<HTMLTextAreaElement | null>;
}

export function Composer({ value, onChange, onSend, onStop, configured, busy, inputRef }: ComposerProps) {
  useLayoutEffect(() => {
    const element = inputRef.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${element.scrollHeight}px`;
  }, [value, inputRef]);
  return (
    <div className="border-t border-slate-800 px-4 py-3">
      <div className="flex items-end gap-2">
        <textarea
          ref={inputRef}
          rows={1}
          aria-label="Message Orvel Copilot"
          value={value}
          disabled={!configured || busy}
          placeholder={configured ? 'Ask Copilot to sync, launch, list tasks, or triage...' : 'Configure API key in settings to chat...'}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.shiftKey) {
              event.preventDefault();
              onSend();
            }
          }}
          className="max-h-40 min-h-[2.5rem] flex-1 resize-none rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 focus:border-indigo-500 focus:outline-none disabled:opacity-60"
        />
        {busy ? (
          <button type="button" title="Stop Generation" onClick={onStop} className="rounded-lg bg-red-600 p-2.5 text-white hover:bg-red-500">
            <AssistantIcon name="stop" />
          </button>
        ) : (
          <button type="button" title="Send Prompt (Enter)" onClick={onSend} disabled={!configured || value.trim() === ''} className="rounded-lg bg-indigo-600 p-2.5 text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-50">
            <AssistantIcon name="send" />
          </button>
        )}
      </div>
      <div className="mt-1.5 flex justify-between text-[11px] text-slate-500">
        <span>Enter to send, Shift+Enter for new line</span>
        <span>⚡ Agentic Tools Active</span>
      </div>
    </div>
  );
}
