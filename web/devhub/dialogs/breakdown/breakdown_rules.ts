// The breakdown dialog's rules: the candidate list and its selection, the descriptions the
// created tasks and the parent receive, and the creation of the selected candidates in order.
import type { DeveloperTask, NewDeveloperTask } from '../../../frame/api/types';
import type { PlannedTask, SprintPlan, TaskBreakdown } from '../../../frame/ai/ai_service';

export const isSelected = (candidate: PlannedTask) => candidate.selected !== false;
export const selectedCandidates = (candidates: PlannedTask[]) => candidates.filter(isSelected);

// The model may give two candidates one id; each card must toggle and edit on its own.
export function distinctIds(candidates: PlannedTask[]): PlannedTask[] {
  const seen = new Set<string>();
  return candidates.map((candidate) => {
    let id = candidate.id;
    for (let n = 2; seen.has(id); n += 1) id = `${candidate.id}-${n}`;
    seen.add(id);
    return id === candidate.id ? candidate : { ...candidate, id };
  });
}

export const toggleCandidate = (candidates: PlannedTask[], id: string) => candidates.map((c) => (c.id === id ? { ...c, selected: !isSelected(c) } : c));
export const editCandidate = (candidates: PlannedTask[], id: string, patch: Partial<PlannedTask>) => candidates.map((c) => (c.id === id ? { ...c, ...patch } : c));
export const selectAll = (candidates: PlannedTask[], selected: boolean) => candidates.map((c) => ({ ...c, selected }));

export const criteriaChecklist = (criteria: string[]) => criteria.map((criterion) => `- [ ] ${criterion}`).join('\n');

export function candidateDescription(candidate: PlannedTask, parent: DeveloperTask | null, plan: SprintPlan | null): string {
  let text = candidate.description ?? '';
  if (candidate.technicalChecklist?.length) text += `\n\n**Technical Checklist:**\n${candidate.technicalChecklist.map((item) => `- [ ] ${item}`).join('\n')}`;
  if (parent) text += `\n\n*Subtask of [${parent.taskKey ?? ''}] - ${parent.title}*`;
  if (plan) text += `\n\n*Feature Goal: ${plan.goal}*`;
  return text.trim();
}

const parentDescriptionWithCriteria = (parent: DeveloperTask, criteria: string[]) =>
  `${parent.description ?? ''}\n\n### Acceptance Criteria & Verification:\n${criteriaChecklist(criteria)}`;

// Whole class names, so that the style build finds them.
export function complexityTone(rating: string): string {
  if (rating === 'Epic') return 'text-rose-300';
  if (rating === 'High') return 'text-orange-300';
  if (rating === 'Medium') return 'text-yellow-300';
  return 'text-emerald-300';
}

export const brainstormPrompt = (featureIdea: string, appName: string) => `Help me design a feature architecture plan for ${featureIdea || appName}`;

interface InjectionApi {
  createDeveloperTask(task: NewDeveloperTask): Promise<DeveloperTask>;
  updateDeveloperTask(taskId: string, appId: string, changes: Partial<DeveloperTask>): Promise<unknown>;
}

export interface Injection {
  api: InjectionApi;
  appId: string;
  candidates: PlannedTask[];
  parent: DeveloperTask | null;
  plan: SprintPlan | null;
  breakdown: TaskBreakdown | null;
  appendCriteria: boolean;
  onUpdateParentTask?: (taskId: string, patch: Partial<DeveloperTask>) => void;
}

// One request after another; the first failure stops the run and reaches the caller.
export async function injectCandidates(run: Injection): Promise<DeveloperTask[]> {
  const created: DeveloperTask[] = [];
  for (const candidate of selectedCandidates(run.candidates)) {
    const description = candidateDescription(candidate, run.parent, run.plan);
    created.push(
      await run.api.createDeveloperTask({
        appId: run.appId,
        title: candidate.title,
        description: description === '' ? null : description,
        category: candidate.category,
        priority: candidate.priority,
        status: 'todo',
      }),
    );
  }
  const criteria = run.breakdown?.acceptanceCriteria ?? [];
  if (run.parent && run.appendCriteria && criteria.length > 0 && run.onUpdateParentTask) {
    const patch = { description: parentDescriptionWithCriteria(run.parent, criteria) };
    await run.api.updateDeveloperTask(run.parent.id, run.appId, patch);
    run.onUpdateParentTask(run.parent.id, patch);
  }
  return created;
}
