// The candidate tasks under review: a card each, with its selection, editable title,
// description, category and priority, its hours and its checklist.
import type { MouseEvent } from 'react';
import type { PlannedTask } from '../../../frame/ai/ai_service';
import { isSelected } from './breakdown_rules';
import { BREAKDOWN_TASK_CATEGORIES, BREAKDOWN_TASK_PRIORITIES } from './breakdown_tables';

export interface CandidateListProps {
  candidates: PlannedTask[];
  onToggle: (id: string) => void;
  onEdit: (id: string, patch: Partial<PlannedTask>) => void;
  onSelectAll: (selected: boolean) => void;
}

const SMALL_FIELD = 'rounded-md border border-slate-700 bg-slate-950 px-2 py-1 text-xs text-slate-100 focus:border-indigo-500 focus:outline-none';

// A value outside the table is kept and shown as it is, never replaced by the first entry.
function optionsFor(value: string, table: readonly { id: string; label: string }[]) {
  const options = table.map((entry) => ({ value: entry.id, label: entry.label }));
  return options.some((option) => option.value === value) ? options : [...options, { value, label: value }];
}

// Clicks in the fields edit the card; a click anywhere else on it flips its selection.
const keepSelection = (event: MouseEvent) => event.stopPropagation();

function CandidateCard({ candidate, onToggle, onEdit }: { candidate: PlannedTask; onToggle: () => void; onEdit: (patch: Partial<PlannedTask>) => void }) {
  const selected = isSelected(candidate);
  return (
    <li
      className={`cursor-pointer space-y-2 rounded-lg border p-3 ${selected ? 'border-indigo-500/60 bg-indigo-500/5' : 'border-slate-800 bg-slate-950/40 opacity-60'}`}
      data-testid="candidate"
      onClick={onToggle}
    >
      <div className="flex items-center gap-2">
        <input type="checkbox" aria-label="Select task" checked={selected} onChange={() => undefined} />
        <input aria-label="Candidate title" className={`${SMALL_FIELD} flex-1 font-semibold`} value={candidate.title} onClick={keepSelection} onChange={(event) => onEdit({ title: event.target.value })} />
      </div>
      <textarea
        aria-label="Candidate description"
        rows={2}
        className={`${SMALL_FIELD} w-full`}
        value={candidate.description}
        onClick={keepSelection}
        onChange={(event) => onEdit({ description: event.target.value })}
      />
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex items-center gap-2" onClick={keepSelection}>
          <select aria-label="Candidate category" className={SMALL_FIELD} value={candidate.category} onChange={(event) => onEdit({ category: event.target.value })}>
            {optionsFor(candidate.category, BREAKDOWN_TASK_CATEGORIES).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <select aria-label="Candidate priority" className={SMALL_FIELD} value={candidate.priority} onChange={(event) => onEdit({ priority: event.target.value })}>
            {optionsFor(candidate.priority, BREAKDOWN_TASK_PRIORITIES).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <span className="text-xs text-slate-400">{candidate.estimatedHours}h</span>
        </div>
        {candidate.technicalChecklist.map((item, i) => (
          <span key={i} className="rounded bg-slate-800 px-1.5 py-0.5 text-[11px] text-slate-300">
            {item}
          </span>
        ))}
      </div>
    </li>
  );
}

export function CandidateList({ candidates, onToggle, onEdit, onSelectAll }: CandidateListProps) {
  const selected = candidates.filter(isSelected).length;
  return (
    <section className="space-y-2">
      <div className="flex flex-wrap items-center gap-3">
        <h3 className="text-sm font-bold text-white">Tasks Ready for Kanban Injection ({candidates.length})</h3>
        <span className="text-xs text-slate-400">{selected} selected</span>
        <button type="button" className="ml-auto text-xs text-indigo-300 hover:text-indigo-200" onClick={() => onSelectAll(true)}>
          Select All
        </button>
        <button type="button" className="text-xs text-indigo-300 hover:text-indigo-200" onClick={() => onSelectAll(false)}>
          Deselect All
        </button>
      </div>
      <ul className="space-y-2">
        {candidates.map((candidate) => (
          <CandidateCard key={candidate.id} candidate={candidate} onToggle={() => onToggle(candidate.id)} onEdit={(patch) => onEdit(candidate.id, patch)} />
        ))}
      </ul>
    </section>
  );
}
