// The dialog in which a title's managers publish a poll: a question, optional notes, two to ten
// answers and the multi-select switch.
import { useState, type FormEvent } from 'react';
import { apiClient } from '../../frame/api/client';
import { Icon } from '../../frame/ui/Icon';
import type { Poll } from '../../frame/api/types';
import { Backdrop } from '../../frame/ui/Backdrop';
import {
  canAddOption,
  canPublish,
  canRemoveOption,
  EMPTY_POLL_DRAFT,
  NOTES_MAX,
  OPTION_MAX,
  pollRequest,
  QUESTION_MAX,
  type PollDraft,
} from './poll_rules';

export interface CreatePollModalProps {
  isOpen: boolean;
  onClose: () => void;
  appId: string;
  appName: string;
  onPollCreated: (poll: Poll) => void;
}

const INPUT = 'w-full rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-white placeholder-slate-500 outline-none focus:border-indigo-500';
const LABEL = 'mb-1 block text-xs font-semibold text-slate-300';

export function CreatePollModal({ isOpen, onClose, appId, appName, onPollCreated }: CreatePollModalProps) {
  const [draft, setDraft] = useState<PollDraft>(EMPTY_POLL_DRAFT);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (!isOpen) return null;

  const change = (patch: Partial<PollDraft>) => setDraft((current) => ({ ...current, ...patch }));
  const setOption = (index: number, value: string) => setDraft((current) => ({ ...current, options: current.options.map((option, i) => (i === index ? value : option)) }));
  const reset = () => {
    setDraft(EMPTY_POLL_DRAFT);
    setError(null);
  };
  const close = () => {
    reset();
    onClose();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    const checked = pollRequest(appId, draft);
    if ('error' in checked) {
      setError(checked.error);
      return;
    }
    setSubmitting(true);
    try {
      const poll = await apiClient.createPoll(checked.request);
      onPollCreated(poll);
      close();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Failed to create poll. Please try again.');
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <Backdrop label="Create Community Poll" widthClass="max-w-lg">
      <form onSubmit={(event) => void submit(event)} className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="text-lg font-bold text-white">Create Community Poll</h2>
            <p className="text-xs text-slate-400">{`Post an interactive poll in the ${appName} community area`}</p>
          </div>
          <button type="button" title="Close" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white" onClick={close}>
            <Icon name="x" />
          </button>
        </div>

        {error && (
          <div role="alert" className="whitespace-pre-wrap rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200">
            {error}
          </div>
        )}

        <label className="block">
          <span className={LABEL}>
            Poll Question <span className="text-red-400">*</span>
          </span>
          <input className={INPUT} required maxLength={QUESTION_MAX} value={draft.question} onChange={(event) => change({ question: event.target.value })} placeholder="e.g. Which boss arena mechanic felt most challenging?" />
        </label>

        <label className="block">
          <span className={LABEL}>
            Context / Notes <span className="font-normal text-slate-500">(Optional)</span>
          </span>
          <textarea className={INPUT} rows={2} maxLength={NOTES_MAX} value={draft.notes} onChange={(event) => change({ notes: event.target.value })} placeholder="Provide any background, patch details, or context for voters..." />
        </label>

        <fieldset>
          <legend className={`${LABEL} flex w-full justify-between`}>
            <span>
              Answer Options <span className="text-red-400">*</span>
            </span>
            <span className="font-normal text-slate-500">{`${draft.options.length}/10 options`}</span>
          </legend>
          <div className="space-y-2">
            {draft.options.map((option, index) => (
              <div key={index} className="flex items-center gap-2">
                <span className="w-5 text-right text-xs text-slate-500">{`${index + 1}.`}</span>
                <input className={INPUT} required maxLength={OPTION_MAX} value={option} onChange={(event) => setOption(index, event.target.value)} placeholder={`Option ${index + 1}`} aria-label={`Option ${index + 1}`} />
                {canRemoveOption(draft.options) && (
                  <button type="button" title="Remove option" aria-label="Remove option" className="rounded p-1 text-slate-500 hover:bg-slate-800 hover:text-red-400" onClick={() => change({ options: draft.options.filter((_, i) => i !== index) })}>
                    <Icon name="x" className="h-4 w-4" />
                  </button>
                )}
              </div>
            ))}
          </div>
          {canAddOption(draft.options) && (
            <button type="button" className="mt-2 flex items-center gap-1 text-xs font-semibold text-indigo-300 hover:text-indigo-200" onClick={() => change({ options: [...draft.options, ''] })}>
              <Icon name="plus" className="h-3.5 w-3.5" />
              Add Another Option
            </button>
          )}
        </fieldset>

        <label className="flex cursor-pointer items-start gap-3 rounded-lg border border-slate-800 p-3">
          <input type="checkbox" role="switch" className="mt-0.5" checked={draft.allowMultiple} onChange={(event) => change({ allowMultiple: event.target.checked })} />
          <span>
            <span className="block text-sm font-semibold text-white">Allow Multiple Selections</span>
            <span className="block text-xs text-slate-400">Voters can select more than one option instead of being limited to a single choice.</span>
          </span>
        </label>

        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-lg px-3 py-2 text-sm text-slate-300 hover:bg-slate-800" onClick={close}>
            Cancel
          </button>
          <button type="submit" disabled={!canPublish(draft, submitting)} className="rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500 disabled:opacity-40">
            {submitting ? 'Publishing...' : 'Publish Poll'}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
