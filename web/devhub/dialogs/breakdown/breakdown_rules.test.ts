import { describe, expect, it, vi } from 'vitest';
import type { DeveloperTask, NewDeveloperTask } from '../../../frame/api/types';
import type { PlannedTask, SprintPlan, TaskBreakdown } from '../../../frame/ai/ai_service';
import { candidateDescription, distinctIds, editCandidate, injectCandidates, selectAll, selectedCandidates, toggleCandidate, type Injection } from './breakdown_rules';
import { BREAKDOWN_TASK_CATEGORIES, BREAKDOWN_TASK_PRIORITIES } from './breakdown_tables';

const candidate = (id: string, fields: Partial<PlannedTask> = {}): PlannedTask => ({
  id,
  title: `Task ${id}`,
  description: '',
  category: 'feature',
  priority: 'medium',
  estimatedHours: 2,
  storyPoints: 1,
  technicalChecklist: [],
  selected: true,
  ...fields,
});

const parent = { id: 't1', appId: 'vantrel', taskKey: 'VANT-1', title: 'Grapple hook', description: 'Swing from ledges.' } as DeveloperTask;
const plan = { goal: 'Ship the repair bench' } as SprintPlan;

describe('the description of a created task', () => {
  it.each([
    ['nothing to say', candidate('a'), null, null, ''],
    ['its description alone, trimmed', candidate('a', { description: '  Rope physics.  ' }), null, null, 'Rope physics.'],
    ['a checklist', candidate('a', { description: 'Rope.', technicalChecklist: ['Verlet', 'Damping'] }), null, null, 'Rope.\n\n**Technical Checklist:**\n- [ ] Verlet\n- [ ] Damping'],
    ['a checklist without description', candidate('a', { technicalChecklist: ['Verlet'] }), null, null, '**Technical Checklist:**\n- [ ] Verlet'],
    ['the parent line', candidate('a', { description: 'Rope.' }), parent, null, 'Rope.\n\n*Subtask of [VANT-1] - Grapple hook*'],
    ['the parent and the plan goal', candidate('a'), parent, plan, '*Subtask of [VANT-1] - Grapple hook*\n\n*Feature Goal: Ship the repair bench*'],
  ])('with %s', (_name, task, withParent, withPlan, text) => {
    expect(candidateDescription(task, withParent, withPlan)).toBe(text);
  });
});

describe('the candidate list', () => {
  it('tells shared ids apart, so each card toggles and edits alone', () => {
    const list = distinctIds([candidate('x'), candidate('x'), candidate('x-2'), candidate('y')]);
    expect(list.map((c) => c.id)).toEqual(['x', 'x-2', 'x-2-2', 'y']);
    const toggled = toggleCandidate(list, 'x-2');
    expect(toggled.map((c) => c.selected)).toEqual([true, false, true, true]);
    expect(selectedCandidates(toggled).map((c) => c.id)).toEqual(['x', 'x-2-2', 'y']);
    expect(editCandidate(toggled, 'y', { title: '' }).map((c) => c.title)).toEqual(['Task x', 'Task x', 'Task x-2', '']);
    expect(selectAll(toggled, false).every((c) => c.selected === false)).toBe(true);
  });

  it('counts a candidate without a selection mark as selected', () => {
    const unmarked = { ...candidate('a'), selected: undefined } as unknown as PlannedTask;
    expect(selectedCandidates([unmarked, candidate('b', { selected: false })]).map((c) => c.id)).toEqual(['a']);
    expect(toggleCandidate([unmarked], 'a')[0].selected).toBe(false);
  });

  it('names sound "Audio" and keeps the board’s other labels and the priorities', () => {
    expect(BREAKDOWN_TASK_CATEGORIES.map((c) => c.label)).toEqual(['Feature', 'Bug Fix', 'Art & 3D', 'Audio', 'Design', 'Polish']);
    expect(BREAKDOWN_TASK_PRIORITIES.map((p) => p.label)).toEqual(['Critical', 'High', 'Medium', 'Low']);
  });
});

function fakeApi(failAt?: number) {
  const log: string[] = [];
  let n = 0;
  return {
    log,
    api: {
      createDeveloperTask: vi.fn(async (task: NewDeveloperTask) => {
        n += 1;
        log.push(`create ${task.title}`);
        if (n === failAt) throw new Error('Quota exceeded');
        return { id: `new-${n}`, appId: 'vantrel', taskKey: `VANT-${n + 1}`, title: task.title } as DeveloperTask;
      }),
      updateDeveloperTask: vi.fn(async (id: string, _appId: string, _changes: Partial<DeveloperTask>) => {
        log.push(`update ${id}`);
        return {};
      }),
    },
  };
}

const breakdown = { acceptanceCriteria: ['Swings', 'No leaks'] } as TaskBreakdown;

describe('creating the selected candidates', () => {
  const run = (fields: Partial<Injection>, failAt?: number) => {
    const fake = fakeApi(failAt);
    const onUpdateParentTask = vi.fn();
    const injection: Injection = {
      api: fake.api,
      appId: 'vantrel',
      candidates: [candidate('a', { title: 'First', category: 'netcode', priority: 'urgent' }), candidate('b', { selected: false }), candidate('c', { title: 'Third', description: 'Rope.' })],
      parent,
      plan: null,
      breakdown,
      appendCriteria: true,
      onUpdateParentTask,
      ...fields,
    };
    return { fake, onUpdateParentTask, result: injectCandidates(injection) };
  };

  it('creates the selected ones in order with their fields unchanged, then appends the criteria to the parent', async () => {
    const { fake, onUpdateParentTask, result } = run({});
    expect((await result).map((t) => t.id)).toEqual(['new-1', 'new-2']);
    expect(fake.log).toEqual(['create First', 'create Third', 'update t1']);
    expect(fake.api.createDeveloperTask.mock.calls.map(([body]) => body)).toEqual([
      { appId: 'vantrel', title: 'First', description: '*Subtask of [VANT-1] - Grapple hook*', category: 'netcode', priority: 'urgent', status: 'todo' },
      { appId: 'vantrel', title: 'Third', description: 'Rope.\n\n*Subtask of [VANT-1] - Grapple hook*', category: 'feature', priority: 'medium', status: 'todo' },
    ]);
    const patch = { description: 'Swing from ledges.\n\n### Acceptance Criteria & Verification:\n- [ ] Swings\n- [ ] No leaks' };
    expect(fake.api.updateDeveloperTask).toHaveBeenCalledWith('t1', 'vantrel', patch);
    expect(onUpdateParentTask).toHaveBeenCalledWith('t1', patch);
  });

  it('gives a candidate without anything to say a null description', async () => {
    const { fake, result } = run({ parent: null, breakdown: null, candidates: [candidate('a')] });
    await result;
    expect(fake.api.createDeveloperTask.mock.calls[0][0].description).toBeNull();
  });

  it.each([
    ['the append box cleared', { appendCriteria: false }],
    ['no acceptance criteria', { breakdown: { acceptanceCriteria: [] as string[] } as TaskBreakdown }],
    ['no breakdown', { breakdown: null }],
    ['no parent', { parent: null }],
    ['no parent callback', { onUpdateParentTask: undefined }],
  ])('leaves the parent alone with %s', async (_name, fields) => {
    const { fake, result } = run(fields);
    await result;
    expect(fake.api.updateDeveloperTask).not.toHaveBeenCalled();
  });

  it('an empty parent description gets the criteria after a blank line', async () => {
    const { fake, result } = run({ parent: { ...parent, description: null } });
    await result;
    expect(fake.api.updateDeveloperTask.mock.calls[0][2]).toEqual({ description: '\n\n### Acceptance Criteria & Verification:\n- [ ] Swings\n- [ ] No leaks' });
  });

  it('stops at the first failure and reports it', async () => {
    const { fake, onUpdateParentTask, result } = run({}, 1);
    await expect(result).rejects.toThrow('Quota exceeded');
    expect(fake.log).toEqual(['create First']);
    expect(onUpdateParentTask).not.toHaveBeenCalled();
  });
});
