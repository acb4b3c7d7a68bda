// The assistant's tools as the model is told about them: the fixed table and the tool section
// of the system prompt for one persona.

export type AgentPersona = 'developer' | 'player';

interface AgentToolParameter {
  type: 'string';
  description: string;
  // Not shown to the model and not enforced; each tool decides what it accepts.
  enum?: string[];
  required?: boolean;
}

export interface AgentToolDef {
  name: string;
  description: string;
  personas: AgentPersona[];
  parameters: Record<string, AgentToolParameter>;
}

const GAME_ID_DEFAULTS_TO_SELECTED = 'Optional game ID (defaults to currently selected game).';
const GAME_ID_DEFAULTS_TO_ACTIVE = 'Optional game ID (defaults to active game).';
const TASK_STATUSES = ['todo', 'in_progress', 'review', 'done'];
const TASK_PRIORITIES = ['critical', 'high', 'medium', 'low'];
const TASK_CATEGORIES = ['bug', 'feature', 'art', 'sound', 'design', 'polish'];

export const AGENT_TOOLS: readonly AgentToolDef[] = [
  {
    name: 'switch_game',
    description: 'Switch the active game currently selected in Tovren Launcher.',
    personas: ['developer', 'player'],
    parameters: { gameNameOrId: { type: 'string', description: 'The title or ID of the game (e.g. "Vantrel", "vantrel")', required: true } },
  },
  {
    name: 'navigate_view',
    description: 'Navigate to a specific tab or section within Tovren Launcher.',
    personas: ['developer', 'player'],
    parameters: {
      view: {
        type: 'string',
        description: 'Target section or tab in the launcher.',
        enum: ['catalog', 'greenlight', 'developer_hub', 'engine', 'tasks', 'feedback', 'chat', 'specs', 'overview'],
        required: true,
      },
    },
  },
  {
    name: 'list_kanban_tasks',
    description: 'List engineering and design tasks from the Kanban board for the selected game.',
    personas: ['developer'],
    parameters: {
      gameId: { type: 'string', description: GAME_ID_DEFAULTS_TO_SELECTED },
      status: { type: 'string', description: 'Filter by task status.', enum: ['all', ...TASK_STATUSES] },
      priority: { type: 'string', description: 'Filter by task priority.', enum: TASK_PRIORITIES },
      category: { type: 'string', description: 'Filter by category (bug, feature, art, sound, design, polish).' },
    },
  },
  {
    name: 'create_kanban_task',
    description: 'Create a new engineering or design task on the Kanban board for the game.',
    personas: ['developer'],
    parameters: {
      title: { type: 'string', description: 'Task title (max 80 chars).', required: true },
      category: { type: 'string', description: 'Task category.', enum: TASK_CATEGORIES, required: true },
      priority: { type: 'string', description: 'Severity / Priority level.', enum: TASK_PRIORITIES, required: true },
      description: { type: 'string', description: 'Markdown formatted description with acceptance criteria or repro steps.' },
      gameId: { type: 'string', description: GAME_ID_DEFAULTS_TO_SELECTED },
    },
  },
  {
    name: 'update_kanban_task',
    description: 'Update the status of an existing task on the Kanban board.',
    personas: ['developer'],
    parameters: {
      taskKeyOrId: { type: 'string', description: 'Task key (e.g. "VANT-1") or numeric ID/task ID.', required: true },
      status: { type: 'string', description: 'New status for the task.', enum: TASK_STATUSES, required: true },
      gameId: { type: 'string', description: 'Optional game ID.' },
    },
  },
  {
    name: 'list_feedback',
    description: 'Fetch player bug reports and playtester feedback for the current game.',
    personas: ['developer'],
    parameters: {
      gameId: { type: 'string', description: 'Optional game ID.' },
      status: { type: 'string', description: 'Filter feedback by status.', enum: ['all', 'open', 'reviewed', 'in_progress', 'archived'] },
      category: { type: 'string', description: 'Filter feedback by category.', enum: ['all', 'feature', 'bug', 'gameplay', 'balance', 'art_audio', 'other'] },
    },
  },
  {
    name: 'check_source_control',
    description: 'Check connectivity and health of Perforce Helix Core or TovrenSourceControl (KVSC).',
    personas: ['developer'],
    parameters: { provider: { type: 'string', description: 'Source control system to check.', enum: ['perforce', 'kvsc', 'auto'] } },
  },
  {
    name: 'sync_workspace',
    description: 'Sync the local game workspace to the latest revision from source control.',
    personas: ['developer'],
    parameters: { gameId: { type: 'string', description: GAME_ID_DEFAULTS_TO_ACTIVE } },
  },
  {
    name: 'launch_editor',
    description: 'Launch the Godot or Unreal Engine editor for the local game project.',
    personas: ['developer'],
    parameters: { gameId: { type: 'string', description: GAME_ID_DEFAULTS_TO_ACTIVE } },
  },
  {
    name: 'sync_and_launch_editor',
    description: 'Sync the workspace to latest changes and immediately launch the game editor.',
    personas: ['developer'],
    parameters: { gameId: { type: 'string', description: GAME_ID_DEFAULTS_TO_ACTIVE } },
  },
];

// The markers around one call in the model's reply.
export const TOOL_CALL_START = '<<<TOOL_CALL>>>';
export const TOOL_CALL_END = '<<<END_TOOL_CALL>>>';

const CALL_FORMAT = [
  'To call a tool, format your tool call in this exact block syntax:',
  TOOL_CALL_START,
  JSON.stringify({ id: 'call_<unique_id>', tool: '<tool_name>', parameters: { '<param_key>': '<param_value>' } }, null, 2),
  TOOL_CALL_END,
].join('\n');

function describeTool(tool: AgentToolDef): string {
  const parameters = Object.entries(tool.parameters).map(
    ([key, p]) => `    - "${key}" (${p.type}, ${p.required ? 'required' : 'optional'}): ${p.description}`,
  );
  return [`### \`${tool.name}\``, tool.description, 'Parameters:', ...parameters].join('\n');
}

const PLAYER_INTRO = [
  '## AGENTIC TOOLS & ACTIONS (PLAYER MODE)',
  'You have access to basic launcher navigation tools for players:',
  '- If the player asks to switch games (e.g. "Switch to Vantrel"), invoke `switch_game`.',
  '- If the player asks to view the catalog, chat, or overview, invoke `navigate_view`.',
  '- CRITICAL INSTRUCTION: For gameplay mechanics, lore, objectives, controls, and keybindings, answer directly and conversationally using markdown. DO NOT call tools for gameplay or controls questions. Never reference or query internal developer tickets.',
  '',
  CALL_FORMAT,
];

const DEVELOPER_INTRO = [
  '## AGENTIC TOOLS & ACTIONS (DEVELOPER MODE)',
  'You have access to tools that can directly inspect and control Tovren Launcher for developer and studio workflows.',
  'When the developer asks you to perform an action (e.g. sync workspace, launch editor, list or create Kanban tasks, navigate tabs, switch games, or check connection), you CAN and SHOULD invoke the appropriate tool!',
  '',
  CALL_FORMAT,
  '',
  'You can include friendly conversational text before or after the tool block.',
  'If you need to query information (like listing tasks or checking feedback) before giving your final answer, call the tool first.',
];

export function buildToolPrompt(persona: AgentPersona = 'developer'): string {
  const tools = AGENT_TOOLS.filter((tool) => tool.personas.includes(persona)).map(describeTool).join('\n\n');
  const intro = persona === 'player' ? PLAYER_INTRO : DEVELOPER_INTRO;
  return `\n${[...intro, '', 'AVAILABLE TOOLS:', tools].join('\n')}\n`;
}
