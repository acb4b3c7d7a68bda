// Task breakdowns and sprint plans: candidate board tasks with estimates and checklists, from the
// model or, without one, from fixed plans that follow the engine and the priority.
import { numberOr, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

export interface PlannedTask {
  id: string;
  title: string;
  description: string;
  // A task category and priority as asked; the model may answer anything.
  category: string;
  priority: string;
  estimatedHours: number;
  storyPoints: number;
  technicalChecklist: string[];
  selected: boolean;
}

export interface TaskBreakdown {
  taskTitle: string;
  summary: string;
  complexityRating: string;
  estimatedHoursRange: string;
  recommendedStoryPoints: number;
  architecturalRisks: string[];
  acceptanceCriteria: string[];
  subtasks: PlannedTask[];
}

export interface SprintPlan {
  goal: string;
  summary: string;
  targetDisciplines: string[];
  estimatedTotalHours: number;
  tasks: PlannedTask[];
}

export interface BreakdownTaskRequest {
  appName: string;
  engine?: string;
  taskTitle: string;
  taskDescription?: string | null;
  category?: string;
  priority?: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

export interface SprintPlanRequest {
  appName: string;
  engine?: string;
  featureIdea: string;
  targetMilestone?: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

const PLANNED_TASK_TEMPLATE = `{
      "id": "sub-1",
      "title": "Imperative subtask title",
      "description": "Implementation guidance",
      "category": "feature" | "bug" | "art" | "sound" | "design" | "polish",
      "priority": "critical" | "high" | "medium" | "low",
      "estimatedHours": 3,
      "storyPoints": 2,
      "technicalChecklist": ["Step 1", "Step 2"]
    }`;

function buildBreakdownPrompt(request: BreakdownTaskRequest): string {
  const category = request.category ?? 'feature';
  const priority = request.priority ?? 'medium';
  return [
    'You are a Principal Game Technical Director and Agile Lead.',
    'Analyze this game development task and break it down into concrete, technical subtasks, acceptance criteria, complexity analysis, and risk assessment.',
    '',
    `GAME: ${request.appName}`,
    `ENGINE: ${request.engine || 'Godot / Unreal'}`,
    `TASK TITLE: ${request.taskTitle}`,
    `TASK CATEGORY: ${category}`,
    `TASK PRIORITY: ${priority}`,
    '',
    'DESCRIPTION / DETAILS:',
    request.taskDescription || 'No additional details provided.',
    '',
    'INSTRUCTIONS:',
    '1. Rate the complexity as "Low", "Medium", "High" or "Epic".',
    '2. Estimate the development time as an hours range such as "4 - 8 hours".',
    '3. Recommend story points from 1, 2, 3, 5, 8 and 13.',
    '4. List 2 to 4 architectural or technical risks.',
    '5. List 3 to 5 acceptance criteria.',
    '6. Create 3 to 6 subtasks across disciplines (code, art, sound, design, QA), each with an imperative title, implementation guidance, one category of feature, bug, art, sound, design or polish, one priority of critical, high, medium or low, numeric estimatedHours and storyPoints, and a technicalChecklist of 2 to 4 steps.',
    '',
    'Return ONLY a valid JSON object matching this schema:',
    `{
  "taskTitle": "${request.taskTitle.replace(/"/g, "'")}",
  "summary": "One-paragraph implementation summary",
  "complexityRating": "Low" | "Medium" | "High" | "Epic",
  "estimatedHoursRange": "4 - 8 hours",
  "recommendedStoryPoints": 3,
  "architecturalRisks": ["Risk 1", "Risk 2"],
  "acceptanceCriteria": ["Criterion 1", "Criterion 2", "Criterion 3"],
  "subtasks": [
    ${PLANNED_TASK_TEMPLATE}
  ]
}`,
  ].join('\n');
}

function buildSprintPlanPrompt(request: SprintPlanRequest): string {
  return [
    'You are a Lead Game Producer and Technical Director.',
    `A game development team needs a multi-discipline feature sprint plan for "${request.appName}".`,
    '',
    `ENGINE: ${request.engine || 'Godot / Unreal / C++'}`,
    `FEATURE IDEA / USER STORY: ${request.featureIdea}`,
    `TARGET MILESTONE: ${request.targetMilestone ?? 'Sprint Milestone'}`,
    '',
    'INSTRUCTIONS:',
    'Deconstruct this feature into 4 to 6 production-ready tasks across game development disciplines:',
    '- Game Design & Balancing',
    '- Core Gameplay / Netcode / Systems Engineering',
    '- Art & Visual Assets (2D/3D/VFX/UI)',
    '- Audio & Sound Effects',
    '- QA & Polish / Edge Case Validation',
    '',
    'Return ONLY a valid JSON object matching this schema:',
    `{
  "goal": "The sprint goal",
  "summary": "What the sprint delivers",
  "targetDisciplines": ["Design", "Engineering", "Art", "Audio", "QA"],
  "estimatedTotalHours": 20,
  "tasks": [
    ${PLANNED_TASK_TEMPLATE.replace('"sub-1"', '"task-1"')}
  ]
}`,
  ].join('\n');
}

interface PlannedDefaults {
  id: (index: number) => string;
  title: (index: number) => string;
  category: string;
  priority: string;
  hours: number;
  points: number;
}

function readPlannedTasks(list: unknown[], defaults: PlannedDefaults): PlannedTask[] {
  return list.map((entry, index) => {
    const r = record(entry);
    return {
      id: textOr(r.id, defaults.id(index)),
      title: textOr(r.title, defaults.title(index)),
      description: textOr(r.description, ''),
      category: textOr(r.category, defaults.category),
      priority: textOr(r.priority, defaults.priority),
      estimatedHours: numberOr(r.estimatedHours, defaults.hours),
      storyPoints: numberOr(r.storyPoints, defaults.points),
      technicalChecklist: textListOr(r.technicalChecklist, []),
      selected: true,
    };
  });
}

function readBreakdown(parsed: unknown, request: BreakdownTaskRequest, now = Date.now()): TaskBreakdown | undefined {
  const r = record(parsed);
  if (!Array.isArray(r.subtasks)) return undefined;
  return {
    taskTitle: textOr(r.taskTitle, request.taskTitle),
    summary: textOr(r.summary, `Implementation breakdown for ${request.taskTitle}.`),
    complexityRating: textOr(r.complexityRating, 'Medium'),
    estimatedHoursRange: textOr(r.estimatedHoursRange, '4 - 8 hours'),
    recommendedStoryPoints: numberOr(r.recommendedStoryPoints, 3),
    architecturalRisks: textListOr(r.architecturalRisks, []),
    acceptanceCriteria: textListOr(r.acceptanceCriteria, []),
    subtasks: readPlannedTasks(r.subtasks, {
      id: (i) => `sub-${now}-${i}`,
      title: (i) => `Subtask #${i + 1}`,
      category: request.category ?? 'feature',
      priority: request.priority ?? 'medium',
      hours: 2,
      points: 1,
    }),
  };
}

type EngineFamily = 'godot' | 'unreal' | 'other';

function engineFamily(engine: string | undefined): EngineFamily {
  const name = (engine ?? '').toLowerCase();
  if (name.includes('godot')) return 'godot';
  if (name.includes('unreal')) return 'unreal';
  return 'other';
}

const ENGINE_RISK: Record<EngineFamily, string> = {
  godot: 'Ensure signal disconnections during node disposal to avoid memory leaks.',
  unreal: 'Verify replication RPC frequency over network to prevent bandwidth spikes.',
  other: 'Maintain state decoupling to ensure deterministic execution.',
};

const CORE_SETUP: Record<EngineFamily, string> = {
  godot: 'Scaffold node hierarchy, exported properties, and GDScript/C# state machine.',
  unreal: 'Create UObject/ActorComponent classes with exposed Blueprint properties and UFUNCTION bindings.',
  other: 'Scaffold core data structures, state machines, and lifecycle methods.',
};

function estimateForPriority(priority: string | undefined): { complexityRating: string; recommendedStoryPoints: number; estimatedHoursRange: string } {
  if (priority === 'critical') return { complexityRating: 'High', recommendedStoryPoints: 8, estimatedHoursRange: '12 - 20 hours' };
  if (priority === 'high') return { complexityRating: 'Medium', recommendedStoryPoints: 5, estimatedHoursRange: '4 - 8 hours' };
  return { complexityRating: 'Low', recommendedStoryPoints: 3, estimatedHoursRange: '4 - 8 hours' };
}

const planned = (id: string, title: string, description: string, category: string, priority: string, estimatedHours: number, storyPoints: number, technicalChecklist: string[]): PlannedTask => ({
  id,
  title,
  description,
  category,
  priority,
  estimatedHours,
  storyPoints,
  technicalChecklist,
  selected: true,
});

function breakdownFallback(request: BreakdownTaskRequest): TaskBreakdown {
  const title = request.taskTitle;
  const family = engineFamily(request.engine);
  return {
    taskTitle: title,
    summary: `Engineering implementation breakdown and verification checklist for "${title}".`,
    ...estimateForPriority(request.priority ?? 'medium'),
    architecturalRisks: [ENGINE_RISK[family], 'Validate performance under peak particle and physics simulation loads.'],
    acceptanceCriteria: [
      `Core logic for "${title}" functions without unhandled exceptions or frame drops.`,
      'All edge cases and null pointer boundaries handled gracefully.',
      'Gameplay telemetry and error logs report zero critical assertions.',
      'Feature verified in local multiplayer/singleplayer test sandbox.',
    ],
    subtasks: [
      planned('sub-fallback-1', `Architecture & Core Systems Setup for ${title}`, CORE_SETUP[family], 'feature', 'high', 2.5, 2, [
        'Define data structures and interface contracts',
        'Implement base lifecycle hooks (init, tick, shutdown)',
      ]),
      planned('sub-fallback-2', 'Visual Feedback, UI & HUD Integration', 'Wire up visual indicators, widget feedback, animations, and HUD state bindings.', 'art', 'medium', 2, 1, [
        'Design and mount UI elements',
        'Connect reactive state updates to screen widgets',
      ]),
      planned('sub-fallback-3', 'Audio Cues & Sound Synthesis Integration', 'Add trigger cues for activation, loops, and termination sound effects.', 'sound', 'low', 1.5, 1, [
        'Source or create sound assets',
        'Attach audio playback triggers to gameplay events',
      ]),
      planned('sub-fallback-4', 'QA Playtesting, Edge Case Validation & Polish', 'Stress-test boundaries, test network lag, and perform final code review checkin.', 'polish', 'high', 1.5, 1, [
        'Execute manual QA test plan',
        'Verify clean git / Perforce checkin tag linking',
      ]),
    ],
  };
}

function readSprintPlan(parsed: unknown, request: SprintPlanRequest, now = Date.now()): SprintPlan | undefined {
  const r = record(parsed);
  if (!Array.isArray(r.tasks)) return undefined;
  return {
    goal: textOr(r.goal, `Implement ${request.featureIdea}`),
    summary: textOr(r.summary, `Sprint plan for ${request.featureIdea}`),
    targetDisciplines: textListOr(r.targetDisciplines, ['Design', 'Engineering', 'Art']),
    estimatedTotalHours: numberOr(r.estimatedTotalHours, 20),
    tasks: readPlannedTasks(r.tasks, {
      id: (i) => `plan-task-${now}-${i}`,
      title: (i) => `Task #${i + 1}`,
      category: 'feature',
      priority: 'medium',
      hours: 3,
      points: 2,
    }),
  };
}

function sprintPlanFallback(request: SprintPlanRequest): SprintPlan {
  const idea = request.featureIdea;
  return {
    goal: `Design, implement, and ship: "${idea}"`,
    summary: `Complete production sprint breakdown across game design, engineering, audiovisual assets, and validation for ${idea}.`,
    targetDisciplines: ['Design', 'Engineering', 'Art & UI', 'Audio', 'QA'],
    estimatedTotalHours: 18,
    tasks: [
      planned('plan-fb-1', `Technical Design & Parameter Tuning: ${idea}`, 'Document game rules, balance formulas, player interactions, and tunable constants.', 'design', 'high', 3, 2, [
        'Define core parameters in config file',
        'Review design with gameplay programmers',
      ]),
      planned('plan-fb-2', 'Core Systems Implementation & Netcode', `Implement core logic, state synchronization, and event handlers for ${idea}.`, 'feature', 'critical', 6, 5, [
        'Write data models and controller logic',
        'Implement client-server RPCs / replication',
      ]),
      planned('plan-fb-3', 'Asset Production, 3D/VFX & UI Elements', 'Create UI widgets, animation state machine hooks, and visual feedback effects.', 'art', 'medium', 4, 3, [
        'Create HUD widget / icons',
        'Connect visual feedback to gameplay events',
      ]),
      planned('plan-fb-4', 'Sound Effects & Audio Polish', 'Implement sound cues, spatial attenuation, and UI audio responses.', 'sound', 'low', 2, 1, [
        'Implement audio cues and triggers',
        'Adjust volume balance in sound mixer',
      ]),
      planned('plan-fb-5', 'Playtest Validation, Edge Cases & Bug Fixes', 'Conduct stress testing across multiplayer lobbies and fix edge-case regressions.', 'polish', 'high', 3, 2, [
        'Perform manual stress test',
        'Verify checkin tags and submit changelist',
      ]),
    ],
  };
}

export function breakdownTask(deps: JsonTaskDeps, request: BreakdownTaskRequest): Promise<TaskBreakdown> {
  return runJsonTask(deps, {
    method: 'breakdownTask',
    prefix: 'task-breakdown-',
    prompt: buildBreakdownPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readBreakdown(parsed, request),
    fallback: () => breakdownFallback(request),
  });
}

export function planSprintFeature(deps: JsonTaskDeps, request: SprintPlanRequest): Promise<SprintPlan> {
  return runJsonTask(deps, {
    method: 'planSprintFeature',
    prefix: 'sprint-plan-',
    prompt: buildSprintPlanPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readSprintPlan(parsed, request),
    fallback: () => sprintPlanFallback(request),
  });
}
