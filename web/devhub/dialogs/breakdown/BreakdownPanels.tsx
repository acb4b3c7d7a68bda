// The two tabs of the breakdown dialog: one task decomposed with its estimate, risks and
// criteria, and a feature idea planned across disciplines.
import { useId } from 'react';
import { Icon } from '../../../frame/ui/Icon';
import type { DeveloperTask } from '../../../frame/api/types';
import type { SprintPlan, TaskBreakdown } from '../../../frame/ai/ai_service';
import { Choice } from '../../board/CreateTaskForm';
import { BADGE, BUTTON, FIELD, LABEL, PANEL, PRIMARY_BUTTON } from '../../hub/ui';
import { complexityTone } from './breakdown_rules';
import { BREAKDOWN_TASK_CATEGORIES } from './breakdown_tables';

const HEADING = 'mb-1 text-xs font-semibold uppercase tracking-wide text-slate-400';

export interface DecompositionPanelProps {
  parent: DeveloperTask | null;
  title: string;
  description: string;
  category: string;
  onChange: (patch: { title?: string; description?: string; category?: string }) => void;
  breakingDown: boolean;
  breakdown: TaskBreakdown | null;
  onBreakDown: () => void;
  checklistCopied: boolean;
  onCopyChecklist: () => void;
}

export function DecompositionPanel(props: DecompositionPanelProps) {
  const { parent, breakdown } = props;
  const detailsId = useId();
  return (
    <div className="space-y-4">
      <div className={`${PANEL} flex flex-wrap items-center gap-3`}>
        <span className={BADGE}>{parent?.taskKey || 'Task to Break Down'}</span>
        <span className="min-w-0 flex-1 truncate text-sm font-semibold text-white">{props.title || 'Untitled Task'}</span>
        <button type="button" className={PRIMARY_BUTTON} disabled={props.breakingDown || props.title.trim() === ''} onClick={props.onBreakDown}>
          <Icon name={props.breakingDown ? 'loader' : 'sparkles'} className="h-3.5 w-3.5" />
          {props.breakingDown ? 'Decomposing with AI...' : breakdown ? 'Regenerate Breakdown' : 'Break Down Task'}
        </button>
      </div>

      {!parent && (
        <div className="grid gap-3 md:grid-cols-3">
          <label className="block md:col-span-2">
            <span className={LABEL}>Task Title</span>
            <input className={FIELD} placeholder="e.g. Implement wall-running and parkour movement system" value={props.title} onChange={(event) => props.onChange({ title: event.target.value })} />
          </label>
          <Choice label="Category" value={props.category} onChange={(category) => props.onChange({ category })} options={BREAKDOWN_TASK_CATEGORIES.map((entry) => ({ value: entry.id, label: entry.label }))} />
          <div className="md:col-span-3">
            <label htmlFor={detailsId} className={LABEL}>
              Context / Details (Optional)
            </label>
            <textarea
              id={detailsId}
              rows={3}
              className={FIELD}
              placeholder="Add technical constraints, expected physics or network replication details..."
              value={props.description}
              onChange={(event) => props.onChange({ description: event.target.value })}
            />
          </div>
        </div>
      )}

      {breakdown && (
        <div className="space-y-4" data-testid="breakdown-result">
          <div className="grid gap-3 md:grid-cols-3">
            <div className={PANEL}>
              <h4 className={HEADING}>Complexity Rating</h4>
              <p className={`text-lg font-bold ${complexityTone(breakdown.complexityRating)}`}>{breakdown.complexityRating}</p>
              <p className="text-xs text-slate-400">{breakdown.recommendedStoryPoints} Story Pts</p>
            </div>
            <div className={PANEL}>
              <h4 className={HEADING}>Estimated Dev Time</h4>
              <p className="text-lg font-bold text-white">{breakdown.estimatedHoursRange}</p>
            </div>
            <div className={PANEL}>
              <h4 className={HEADING}>Subtasks Identified</h4>
              <p className="text-lg font-bold text-white">{breakdown.subtasks.length} actionable cards</p>
            </div>
          </div>
          <div className="grid gap-3 md:grid-cols-2">
            <div className={PANEL}>
              <h4 className={HEADING}>Architectural & Technical Risks</h4>
              <ul className="list-disc space-y-1 pl-5 text-sm text-slate-300">
                {breakdown.architecturalRisks.map((risk, i) => (
                  <li key={i} className="whitespace-pre-wrap">
                    {risk}
                  </li>
                ))}
              </ul>
            </div>
            <div className={PANEL}>
              <div className="flex items-center">
                <h4 className={HEADING}>Acceptance Criteria</h4>
                <button type="button" className={`${BUTTON} ml-auto`} title="Copy criteria checklist" onClick={props.onCopyChecklist}>
                  <Icon name={props.checklistCopied ? 'check' : 'clipboard'} className="h-3.5 w-3.5" />
                  {props.checklistCopied ? 'Copied' : 'Copy Checklist'}
                </button>
              </div>
              <ul className="space-y-1 text-sm text-slate-300" data-testid="acceptance-criteria">
                {breakdown.acceptanceCriteria.map((criterion, i) => (
                  <li key={i} className="whitespace-pre-wrap">
                    {criterion}
                  </li>
                ))}
              </ul>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}

export interface SprintPanelProps {
  featureIdea: string;
  milestone: string;
  onChange: (patch: { featureIdea?: string; milestone?: string }) => void;
  planning: boolean;
  plan: SprintPlan | null;
  onPlan: () => void;
  onBrainstorm?: () => void;
}

export function SprintPanel(props: SprintPanelProps) {
  const { plan } = props;
  const ideaId = useId();
  return (
    <div className="space-y-4">
      <div className="flex items-center">
        <h3 className="text-sm font-bold text-white">Plan New Feature / Epic</h3>
        {props.onBrainstorm && (
          <button type="button" className="ml-auto text-xs text-indigo-300 hover:text-indigo-200" onClick={props.onBrainstorm}>
            Brainstorm in Copilot Drawer
          </button>
        )}
      </div>
      <div className="grid gap-3 md:grid-cols-3">
        <div className="md:col-span-2">
          <label htmlFor={ideaId} className={LABEL}>
            Feature Idea / User Story
          </label>
          <textarea
            id={ideaId}
            rows={3}
            className={FIELD}
            placeholder="e.g. Weapon Durability & Field Repair Bench system with custom audio"
            value={props.featureIdea}
            onChange={(event) => props.onChange({ featureIdea: event.target.value })}
          />
        </div>
        <label className="block">
          <span className={LABEL}>Target Milestone</span>
          <input className={FIELD} placeholder="e.g. Alpha 0.4 Sprint" value={props.milestone} onChange={(event) => props.onChange({ milestone: event.target.value })} />
        </label>
      </div>
      <div className="flex justify-end">
        <button type="button" className={PRIMARY_BUTTON} disabled={props.planning || props.featureIdea.trim() === ''} onClick={props.onPlan}>
          <Icon name={props.planning ? 'loader' : 'sparkles'} className="h-3.5 w-3.5" />
          {props.planning ? 'Generating Multi-Discipline Plan...' : 'Generate Sprint Tasks'}
        </button>
      </div>
      {plan && (
        <div className={`${PANEL} space-y-2`} data-testid="sprint-plan">
          <div className="flex items-center">
            <h4 className={HEADING}>Sprint Goal</h4>
            <span className="ml-auto text-xs text-slate-400">~{plan.estimatedTotalHours} Total Dev Hours</span>
          </div>
          <p className="whitespace-pre-wrap text-sm font-semibold text-white">{plan.goal}</p>
          <p className="whitespace-pre-wrap text-sm text-slate-300">{plan.summary}</p>
          <div className="flex flex-wrap gap-1">
            {plan.targetDisciplines.map((discipline, i) => (
              <span key={i} className={BADGE}>
                {discipline}
              </span>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
