// Turns the assistant's breakdown of one task, or its plan of a feature, into tasks on the board:
// the developer reviews, edits and selects the candidates, which are then created one by one.
// The board creates the dialog when it opens and discards it when it closes.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../../frame/api/client';
import { ErrorLine } from '../../../frame/ui/ErrorLine';
import { Icon } from '../../../frame/ui/Icon';
import { withCause } from '../../../frame/api/failures';
import type { DeveloperTask } from '../../../frame/api/types';
import { aiService, type PlannedTask, type SprintPlan, type TaskBreakdown } from '../../../frame/ai/ai_service';
import { Backdrop } from '../../../frame/ui/Backdrop';
import { DialogHeading } from '../../../frame/ui/DialogHeading';
import { BUTTON, PRIMARY_BUTTON } from '../../hub/ui';
import { useCopiedMark } from '../../../frame/ui/useCopiedMark';
import { DecompositionPanel, SprintPanel } from './BreakdownPanels';
import { brainstormPrompt, criteriaChecklist, distinctIds, editCandidate, injectCandidates, selectAll, selectedCandidates, toggleCandidate } from './breakdown_rules';
import { CandidateList } from './CandidateList';

export interface TaskBreakdownModalProps {
  isOpen: boolean;
  onClose: () => void;
  appId: string;
  appName: string;
  engine: string | undefined;
  initialTask: DeveloperTask | null;
  onTasksCreated: (tasks: DeveloperTask[]) => void;
  onUpdateParentTask: (taskId: string, patch: Partial<DeveloperTask>) => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

type Tab = 'breakdown' | 'sprint';
interface TaskFields {
  title: string;
  description: string;
  category: string;
  priority: string;
}

export const INJECTED_MS = 1_200;

export function TaskBreakdownModal(props: TaskBreakdownModalProps) {
  const { isOpen, appName, engine, initialTask: parent } = props;
  const [tab, setTab] = useState<Tab>(parent ? 'breakdown' : 'sprint');
  const [fields, setFields] = useState<TaskFields>({
    title: parent?.title ?? '',
    description: parent?.description ?? '',
    category: parent?.category ?? 'feature',
    priority: parent?.priority ?? 'medium',
  });
  const [breakingDown, setBreakingDown] = useState(false);
  const [breakdown, setBreakdown] = useState<TaskBreakdown | null>(null);
  const [appendCriteria, setAppendCriteria] = useState(true);
  const [featureIdea, setFeatureIdea] = useState('');
  const [milestone, setMilestone] = useState('Next Sprint');
  const [planning, setPlanning] = useState(false);
  const [plan, setPlan] = useState<SprintPlan | null>(null);
  const [candidates, setCandidates] = useState<PlannedTask[]>([]);
  const [creating, setCreating] = useState(false);
  const [injected, setInjected] = useState(false);
  // Why the last create stopped, or what it needs first; shown above the dialog's buttons.
  const [createError, setCreateError] = useState<string | null>(null);
  const { copied, copy } = useCopiedMark<'criteria'>();

  const alive = useRef(true);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (closeTimer.current) clearTimeout(closeTimer.current);
    };
  }, []);

  const breakDown = async (task: TaskFields) => {
    if (task.title.trim() === '') return;
    setBreakingDown(true);
    setInjected(false);
    try {
      const result = await aiService.breakdownTask({ appName, engine, taskTitle: task.title, taskDescription: task.description, category: task.category, priority: task.priority });
      if (!alive.current) return;
      setBreakdown(result);
      setCandidates(distinctIds(result.subtasks));
    } catch (error) {
      console.error('Failed to break down task:', error);
    } finally {
      if (alive.current) setBreakingDown(false);
    }
  };

  const planSprint = async () => {
    if (featureIdea.trim() === '') return;
    setPlanning(true);
    setInjected(false);
    try {
      const result = await aiService.planSprintFeature({ appName, engine, featureIdea, targetMilestone: milestone });
      if (!alive.current) return;
      setPlan(result);
      setCandidates(distinctIds(result.tasks));
    } catch (error) {
      console.error('Failed to plan sprint feature:', error);
    } finally {
      if (alive.current) setPlanning(false);
    }
  };

  // A task handed over at opening is broken down at once, once per opening.
  const started = useRef(false);
  useEffect(() => {
    if (!isOpen) {
      started.current = false;
      return;
    }
    setInjected(false);
    if (started.current || !parent) return;
    started.current = true;
    void breakDown(fields);
  }, [isOpen]);

  if (!isOpen) return null;

  const selectedCount = selectedCandidates(candidates).length;

  const create = async () => {
    if (selectedCount === 0) {
      setCreateError('Please select at least one subtask to create.');
      return;
    }
    setCreating(true);
    setCreateError(null);
    try {
      const created = await injectCandidates({ api: apiClient, appId: props.appId, candidates, parent, plan, breakdown, appendCriteria, onUpdateParentTask: props.onUpdateParentTask });
      if (!alive.current) return;
      props.onTasksCreated(created);
      setInjected(true);
      closeTimer.current = setTimeout(() => {
        setInjected(false);
        props.onClose();
      }, INJECTED_MS);
    } catch (error) {
      if (alive.current) setCreateError(withCause('Failed to create some tasks', error));
    } finally {
      if (alive.current) setCreating(false);
    }
  };

  const copyChecklist = () => {
    const criteria = breakdown?.acceptanceCriteria ?? [];
    if (criteria.length > 0) void copy('criteria', criteriaChecklist(criteria));
  };

  const tabButton = (id: Tab, label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      className={`rounded-lg px-3 py-1.5 text-xs font-semibold ${tab === id ? 'bg-indigo-600 text-white' : 'text-slate-300 hover:bg-slate-800'}`}
      onClick={() => setTab(id)}
    >
      {label}
    </button>
  );

  return (
    <Backdrop label="AI Task Breakdown & Sprint Planner" widthClass="max-w-4xl">
      <div className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <DialogHeading title="AI Task Breakdown & Sprint Planner" badge={`${appName}${engine ? ` • ${engine}` : ''}`} subtitle="Decompose user stories into engineering subtasks, assess risks, and inject cards directly onto your Kanban board." onClose={props.onClose} />

        <div role="tablist" className="flex gap-1 border-b border-slate-800 pb-2">
          {tabButton('breakdown', `Task Decomposition ${parent ? `(${parent.taskKey ?? ''})` : ''}`.trim())}
          {tabButton('sprint', 'Feature Sprint Planner')}
        </div>

        {tab === 'breakdown' ? (
          <DecompositionPanel
            parent={parent}
            title={fields.title}
            description={fields.description}
            category={fields.category}
            onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
            breakingDown={breakingDown}
            breakdown={breakdown}
            onBreakDown={() => void breakDown(fields)}
            checklistCopied={copied === 'criteria'}
            onCopyChecklist={copyChecklist}
          />
        ) : (
          <SprintPanel
            featureIdea={featureIdea}
            milestone={milestone}
            onChange={(patch) => {
              if (patch.featureIdea !== undefined) setFeatureIdea(patch.featureIdea);
              if (patch.milestone !== undefined) setMilestone(patch.milestone);
            }}
            planning={planning}
            plan={plan}
            onPlan={() => void planSprint()}
            onBrainstorm={props.onOpenAiAssistant ? () => props.onOpenAiAssistant?.(brainstormPrompt(featureIdea, appName)) : undefined}
          />
        )}

        {candidates.length > 0 && (
          <CandidateList
            candidates={candidates}
            onToggle={(id) => setCandidates((list) => toggleCandidate(list, id))}
            onEdit={(id, patch) => setCandidates((list) => editCandidate(list, id, patch))}
            onSelectAll={(selected) => setCandidates((list) => selectAll(list, selected))}
          />
        )}

        <ErrorLine text={createError} />

        <div className="flex flex-wrap items-center gap-3 border-t border-slate-800 pt-3">
          {parent && tab === 'breakdown' && (
            <label className="flex items-center gap-2 text-xs text-slate-300">
              <input type="checkbox" checked={appendCriteria} onChange={(event) => setAppendCriteria(event.target.checked)} />
              Append acceptance criteria to parent task description
            </label>
          )}
          <button type="button" className={`${BUTTON} ml-auto`} onClick={props.onClose}>
            Cancel
          </button>
          {candidates.length > 0 && (
            <button type="button" className={PRIMARY_BUTTON} disabled={creating || selectedCount === 0 || injected} onClick={() => void create()}>
              <Icon name={creating ? 'loader' : injected ? 'check' : 'upload'} className="h-3.5 w-3.5" />
              {creating ? 'Creating Tasks on Kanban...' : injected ? 'Injected Successfully!' : `Inject ${selectedCount} Tasks to Board`}
            </button>
          )}
        </div>
      </div>
    </Backdrop>
  );
}
