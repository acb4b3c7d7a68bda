// "Create Pitch Iteration": the next version's texts, media and status, with an AI draft.
import type { FormEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { Backdrop } from '../../frame/ui/Backdrop';
import { MessageBar } from '../ui/MessageBar';
import { BUTTON, INPUT, LABEL, PANEL, PRIMARY } from '../ui/styles';
import type { PitchManagerState } from './usePitchManager';

const Hint = ({ children }: { children: string }) => <span className="ml-1 normal-case text-slate-500">{children}</span>;

export function PitchCreateDialog({ manager }: { manager: PitchManagerState }) {
  const { form, next } = manager;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void manager.create();
  };
  return (
    <Backdrop label={`Create Pitch Iteration v${next}`} widthClass="max-w-2xl">
      <form className={`${PANEL} space-y-3`} onSubmit={submit}>
        <div className="flex items-start gap-3">
          <div className="flex-1">
            <h2 className="text-lg font-bold text-white">{`Create Pitch Iteration v${next}`}</h2>
            <p className="text-xs text-slate-400">{manager.selected?.name}</p>
          </div>
          <button type="button" aria-label="Close" className="rounded-md p-1 text-slate-400 hover:text-white" onClick={manager.closeCreate}>
            <Icon name="x" />
          </button>
        </div>
        <div className="flex items-center gap-3 rounded-xl border border-indigo-500/30 bg-indigo-500/10 p-3">
          <Icon name="sparkles" className="h-5 w-5 text-indigo-300" />
          <div className="flex-1">
            <p className="text-sm font-semibold text-white">Draft Pitch with AI Copilot</p>
            <p className="text-xs text-slate-400">Synthesize game info, genre tags, and past feedback into high-converting pitch copy.</p>
          </div>
          <button type="button" className={BUTTON} disabled={manager.drafting} onClick={() => void manager.draftWithAi()}>
            {manager.drafting ? 'Drafting...' : 'Auto-Draft Pitch'}
          </button>
        </div>
        <div>
          <label htmlFor="pitch-title" className={LABEL}>
            Pitch Title
          </label>
          <input id="pitch-title" required className={INPUT} placeholder="e.g. Tactical Extraction Alpha & Squad Co-op" value={form.title} onChange={(event) => manager.setForm({ title: event.target.value })} />
        </div>
        <div>
          <label htmlFor="pitch-summary" className={LABEL}>
            Summary Hook<Hint>(1-2 punchy sentences)</Hint>
          </label>
          <textarea id="pitch-summary" required rows={2} className={INPUT} value={form.summary} onChange={(event) => manager.setForm({ summary: event.target.value })} />
        </div>
        <div>
          <label htmlFor="pitch-text" className={LABEL}>
            Full Pitch Specification & Vision<Hint>(Markdown supported)</Hint>
          </label>
          <textarea id="pitch-text" required rows={5} className={INPUT} value={form.pitchText} onChange={(event) => manager.setForm({ pitchText: event.target.value })} />
        </div>
        <div>
          <label htmlFor="pitch-trailer" className={LABEL}>
            Trailer / Teaser Video URL<Hint>(YouTube, Vimeo, MP4)</Hint>
          </label>
          <input id="pitch-trailer" className={INPUT} placeholder="https://www.youtube.com/watch?v=abc123XYZ" value={form.trailerUrl} onChange={(event) => manager.setForm({ trailerUrl: event.target.value })} />
        </div>
        <div>
          <label htmlFor="pitch-media" className={LABEL}>
            Screenshot Image URLs<Hint>(One URL per line)</Hint>
          </label>
          <textarea
            id="pitch-media"
            rows={2}
            className={INPUT}
            placeholder={'https://cdn.example.com/shot-1.jpg\nhttps://cdn.example.com/shot-2.jpg'}
            value={form.mediaText}
            onChange={(event) => manager.setForm({ mediaText: event.target.value })}
          />
        </div>
        <div>
          <label htmlFor="pitch-status" className={LABEL}>
            Publication Status
          </label>
          <select id="pitch-status" className={INPUT} value={form.status} onChange={(event) => manager.setForm({ status: event.target.value === 'draft' ? 'draft' : 'active' })}>
            <option value="active">Publish Immediately as Active (Archives previous pitch)</option>
            <option value="draft">Save as Draft</option>
          </select>
        </div>
        {manager.dialogMessage && <MessageBar message={manager.dialogMessage} onDismiss={manager.dismissDialogMessage} testId="pitch-dialog-message" />}
        <div className="flex justify-end gap-2 pt-2">
          <button type="button" className={BUTTON} onClick={manager.closeCreate}>
            Cancel
          </button>
          <button type="submit" className={PRIMARY} disabled={manager.publishing}>
            {manager.publishing ? 'Publishing Pitch...' : `Publish Pitch v${next}`}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
