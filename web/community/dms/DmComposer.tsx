// The message box of a conversation: the invite button and picker, a text area that grows up to
// a limit, Enter to send and Shift+Enter for a new line, and an advisory character count. The
// text is the box's own (useTextBox), so typing draws nothing of the view and a long paste costs
// little; the view keeps a copy of it (`draft`), so a text survives a visit to the friends list.
import { memo, useEffect, type FormEvent, type KeyboardEvent, type MutableRefObject } from 'react';
import { Icon } from '../../frame/ui/Icon';
import type { AppLocalState } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useTextBox } from '../../frame/ui/useTextBox';
import { COMPOSER_MAX_PX, MESSAGE_COUNTER_LIMIT } from './dm_rules';
import { InvitePicker } from './InvitePicker';

// A send the web API confirmed: the box is emptied if it still holds that text.
export interface ConfirmedSend {
  conversationId: string;
  text: string;
  seq: number;
}

export interface DmComposerProps {
  // Starts sending the text; true when it went. The box keeps the text until the send is
  // confirmed (`confirmed`), so a failed one loses nothing.
  onSend: (text: string) => boolean;
  confirmed?: ConfirmedSend | null;
  sending: boolean;
  placeholder: string;
  pickerOpen: boolean;
  onTogglePicker: () => void;
  apps: CatalogApp[];
  appStates: Record<string, AppLocalState>;
  onInvite: (app: CatalogApp) => void;
  draft: MutableRefObject<string>;
}

export const DmComposer = memo(function DmComposer(props: DmComposerProps) {
  const { box, length, blank, text, setText, onChange } = useTextBox(props.draft, COMPOSER_MAX_PX);

  const confirmedSeq = props.confirmed?.seq;
  useEffect(() => {
    if (props.confirmed && text().trim() === props.confirmed.text) setText('');
    // Only a new confirmation empties the box, never a change of the text.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [confirmedSeq]);

  const send = () => {
    props.onSend(text());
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
      {props.pickerOpen && <InvitePicker apps={props.apps} appStates={props.appStates} onPick={props.onInvite} onClose={props.onTogglePicker} />}
      <div className="flex items-end gap-2 rounded-xl border border-slate-700 bg-slate-900 px-3 py-2 focus-within:border-indigo-500">
        <button type="button" title="Send Game Invite" aria-label="Send Game Invite" onClick={props.onTogglePicker} className={`rounded-lg p-2 ${props.pickerOpen ? 'bg-indigo-600 text-white' : 'text-slate-400 hover:bg-slate-800 hover:text-white'}`}>
          <Icon name="gamepad" className="h-4 w-4" />
        </button>
        <textarea
          ref={box}
          rows={1}
          onChange={onChange}
          onKeyDown={onKeyDown}
          placeholder={props.placeholder}
          aria-label="Message"
          autoFocus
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
        <span data-testid="composer-count">{`${length}/${MESSAGE_COUNTER_LIMIT}`}</span>
      </div>
    </form>
  );
});
