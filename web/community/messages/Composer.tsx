// The message box: grows with its text up to a limit, sends on Enter, breaks lines on
// Shift+Enter, and counts characters against the web API's usual limit (advice only). The text
// is the box's own (useTextBox), so typing draws nothing of the view and a long paste costs
// little; the view keeps a copy of it (`draft`), so a text survives the box being hidden.
import { memo, useEffect, type FormEvent, type KeyboardEvent, type MutableRefObject, type ReactNode } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { useTextBox } from '../../frame/ui/useTextBox';

// The web API's usual length of a message; the counter only advises it.
const MESSAGE_LIMIT_HINT = 2_000;

// A send the web API confirmed: the box is emptied if it still holds that text.
export interface ConfirmedSend {
  streamId: string;
  text: string;
  seq: number;
}

// When the box lets go of its text: as soon as its send starts (the message's entry keeps the
// text from then on), or only once the web API confirmed that send, so a failed one loses nothing.
export type Emptying = { when: 'send-starts' } | { when: 'confirmed'; confirmed: ConfirmedSend | null };

export interface ComposerProps {
  // Starts sending the text; true when it went.
  onSend: (text: string) => boolean;
  sending: boolean;
  placeholder: string;
  draft: MutableRefObject<string>;
  emptying: Emptying;
  maxHeightPx: number;
  autoFocus?: boolean;
  // Drawn above the box (a picker), and inside it before the text area (its button).
  above?: ReactNode;
  tools?: ReactNode;
}

export const Composer = memo(function Composer(props: ComposerProps) {
  const { box, length, blank, text, setText, onChange } = useTextBox(props.draft, props.maxHeightPx);

  const confirmed = props.emptying.when === 'confirmed' ? props.emptying.confirmed : null;
  useEffect(() => {
    if (confirmed && text().trim() === confirmed.text) setText('');
    // Only a new confirmation empties the box, never a change of the text.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [confirmed?.seq]);

  const send = () => {
    if (props.onSend(text()) && props.emptying.when === 'send-starts') setText('');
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
      {props.above}
      <div className="flex items-end gap-2 rounded-xl border border-slate-700 bg-slate-900 px-3 py-2 focus-within:border-indigo-500">
        {props.tools}
        <textarea
          ref={box}
          rows={1}
          onChange={onChange}
          onKeyDown={onKeyDown}
          placeholder={props.placeholder}
          aria-label="Message"
          autoFocus={props.autoFocus}
          style={{ maxHeight: props.maxHeightPx }}
          className="min-h-[1.5rem] flex-1 resize-none bg-transparent text-sm text-slate-100 placeholder-slate-500 outline-none"
        />
        <button
          type="submit"
          title="Send message"
          aria-label="Send message"
          disabled={blank || props.sending}
          className="rounded-lg bg-indigo-600 p-2 text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-40"
        >
          <Icon name={props.sending ? 'loader' : 'arrowRight'} className={`h-4 w-4 ${props.sending ? 'animate-spin' : ''}`} />
        </button>
      </div>
      <div className="mt-1 flex justify-between text-[10px] text-slate-500">
        <span>Supports code blocks with ```code``` and inline `code`</span>
        <span data-testid="composer-count">{`${length}/${MESSAGE_LIMIT_HINT}`}</span>
      </div>
    </form>
  );
});
