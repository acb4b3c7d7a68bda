// The message box: grows with its text up to a limit, sends on Enter, breaks lines on
// Shift+Enter, and counts characters against the web API's usual limit. The text is the box's
// own (useTextBox), so typing draws nothing of the view and a long paste costs little; the view
// keeps a copy of it (`draft`, no state of its own), so a text survives the box being hidden.
import { memo, type FormEvent, type KeyboardEvent, type MutableRefObject } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { useTextBox } from '../../frame/ui/useTextBox';
import { MESSAGE_LIMIT_HINT } from './chat_rules';

const MAX_HEIGHT_PX = 160;

export interface ComposerProps {
  // Starts sending the text; true when it went, and the box is then emptied.
  onSend: (text: string) => boolean;
  sending: boolean;
  channelName: string;
  draft: MutableRefObject<string>;
}

export const Composer = memo(function Composer({ onSend, sending, channelName, draft }: ComposerProps) {
  const { box, length, blank, text, setText, onChange } = useTextBox(draft, MAX_HEIGHT_PX);

  const send = () => {
    if (onSend(text())) setText('');
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    send();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };

  return (
    <form onSubmit={submit} className="border-t border-slate-800 px-4 pb-3 pt-2">
      <div className="flex items-end gap-2 rounded-xl border border-slate-700 bg-slate-900 px-3 py-2 focus-within:border-indigo-500">
        <textarea
          ref={box}
          rows={1}
          onChange={onChange}
          onKeyDown={onKeyDown}
          placeholder={`Message #${channelName} (Enter to send, Shift+Enter for newline)`}
          aria-label="Message"
          className="max-h-40 min-h-[1.5rem] flex-1 resize-none bg-transparent text-sm text-slate-100 placeholder-slate-500 outline-none"
        />
        <button
          type="submit"
          title="Send message"
          aria-label="Send message"
          disabled={blank || sending}
          className="rounded-lg bg-indigo-600 p-2 text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-40"
        >
          <Icon name={sending ? 'loader' : 'arrowRight'} className={`h-4 w-4 ${sending ? 'animate-spin' : ''}`} />
        </button>
      </div>
      <div className="mt-1 flex justify-between text-[10px] text-slate-500">
        <span>Supports code blocks with ```code``` and inline `code`</span>
        <span data-testid="composer-count">{`${length}/${MESSAGE_LIMIT_HINT}`}</span>
      </div>
    </form>
  );
});
