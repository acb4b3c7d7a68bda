// The AI's proposed board task for one item, editable before it is created.
import { Icon } from '../../frame/ui/Icon';
import { BUTTON, FIELD, LABEL, PRIMARY_BUTTON } from '../hub/ui';
import { TASK_CATEGORY_CHOICES, TASK_PRIORITY_CHOICES, type TriageProposal } from './triage_rules';

export interface TriageProposalPanelProps {
  proposal: TriageProposal;
  error: string | null;
  creating: boolean;
  onEdit: (fields: Partial<TriageProposal>) => void;
  onDiscard: () => void;
  onCreate: () => void;
}

export function TriageProposalPanel({ proposal, error, creating, onEdit, onDiscard, onCreate }: TriageProposalPanelProps) {
  return (
    <section className="rounded-xl border border-indigo-700 bg-indigo-950/30 p-4" aria-label="Proposed Kanban Engineering Task">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h4 className="text-sm font-bold text-indigo-200">Proposed Kanban Engineering Task</h4>
          <p className="text-xs text-indigo-200/70">Review, customize, and approve to create directly on the Kanban board.</p>
        </div>
        <button type="button" aria-label="Close" className="text-slate-400 hover:text-white" onClick={onDiscard}>
          <Icon name="x" className="h-4 w-4" />
        </button>
      </div>

      <div className="mt-3 grid gap-3 sm:grid-cols-2">
        <label className="sm:col-span-2">
          <span className={LABEL}>Task Title</span>
          <input className={FIELD} value={proposal.title} onChange={(event) => onEdit({ title: event.target.value })} />
        </label>
        <label>
          <span className={LABEL}>Category</span>
          <select className={FIELD} value={proposal.category} onChange={(event) => onEdit({ category: event.target.value })}>
            {TASK_CATEGORY_CHOICES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span className={LABEL}>Priority</span>
          <select className={FIELD} value={proposal.priority} onChange={(event) => onEdit({ priority: event.target.value })}>
            {TASK_PRIORITY_CHOICES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        <label className="sm:col-span-2">
          <span className={LABEL}>Task Description (Repro & Acceptance Criteria)</span>
          <textarea className={`${FIELD} font-mono text-xs`} rows={7} value={proposal.description} onChange={(event) => onEdit({ description: event.target.value })} />
        </label>
      </div>

      {error && (
        <p role="alert" className="mt-2 text-xs text-red-300">
          {error}
        </p>
      )}

      <div className="mt-3 flex justify-end gap-2">
        <button type="button" className={BUTTON} onClick={onDiscard}>
          Cancel
        </button>
        <button type="button" className={PRIMARY_BUTTON} disabled={creating || proposal.title.trim() === ''} onClick={onCreate}>
          {creating ? 'Creating Task...' : 'Approve & Create Task on Kanban'}
        </button>
      </div>
    </section>
  );
}
