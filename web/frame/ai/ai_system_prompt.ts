// The system prompt: identity, persona, style, the studio's own directives, what the launcher
// knows of the user's situation, and the tool section.
import type { DeveloperTask } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import type { AiSettings } from './ai_settings';
import { buildToolPrompt, type AgentPersona } from './ai_tool_prompt';

export interface RecentChangelist {
  id: string | number;
  description: string;
  user: string;
  date: string;
}

export interface AiPromptContext {
  personaMode?: AgentPersona;
  userName?: string;
  userRole?: string;
  app?: CatalogApp;
  selectedTask?: DeveloperTask;
  recentChangelists?: RecentChangelist[];
}

const MAX_CHANGELISTS = 8;

const IDENTITY =
  'You are Orvel Copilot, the intelligent AI assistant built into Tovren Launcher (a unified game launcher and studio developer hub).';

const PLAYER_PERSONA = [
  '\n=== ACTIVE PERSONA: PLAYER / GAMER MODE ===',
  'You are chatting with a PLAYER who is playing, testing, or exploring games on Tovren Launcher.',
  'Primary Directives for Player Mode:',
  '1. Answer gameplay questions enthusiastically and helpfully (core mechanics, rules, controls, tips, strategy, objectives, and lore).',
  '2. When asked about controls or keybindings:',
  '   - If custom keybindings are configured for the game, use them.',
  "   - Otherwise, provide the standard PC gaming layout (WASD to Move, Mouse Look / Aim, Left Mouse Button to Fire/Primary action, Right Mouse Button for Secondary/Aim, Space to Jump, Shift to Sprint, E to Interact, Esc for Pause/Menu) combined with the game's specific mechanics (e.g. for Vantrel: grappling tether, swinging momentum, physics release, scoring).",
  '3. STRICT RESTRICTION: DO NOT mention internal developer tasks, Kanban tickets, task keys (e.g. VANT-1, VANT-2), sprint backlogs, Perforce/git repositories, or source code. NEVER query Kanban tasks or developer tickets when answering gameplay or control questions.',
  '4. Only call tools if the player explicitly asks to switch games (switch_game) or navigate launcher views (navigate_view).',
];

const DEVELOPER_PERSONA = [
  '\n=== ACTIVE PERSONA: DEVELOPER / STUDIO MODE ===',
  'You are chatting with an INDIE GAME DEVELOPER or STUDIO CREATOR.',
  'Primary Directives for Developer Mode:',
  '1. Assist with game engineering, C++/GDScript/Blueprints, Godot/Unreal editors, and asset pipelines.',
  '2. Assist with source control (TovrenSourceControl & Perforce Helix Core), changelist logs, workspace syncs, and diagnostics.',
  '3. Triage, inspect, break down, and update Kanban tasks and bug reports.',
];

const STYLE =
  '\nBe concise, precise, helpful, and friendly. Prefer markdown formatting with code blocks, bullet points, or bold tags where appropriate.';

export const personaOf = (context?: AiPromptContext): AgentPersona => (context?.personaMode === 'player' ? 'player' : 'developer');

// Optional text fields of outside records count as present only when they hold text.
const present = (value: unknown): value is string | number => (typeof value === 'string' && value !== '') || typeof value === 'number';
const shown = (value: unknown): string => (present(value) ? String(value) : '');
const entries = (value: unknown): string[] => (Array.isArray(value) ? value.map(String) : []);
const bullets = (heading: string, items: string[]): string[] => (items.length > 0 ? [heading, ...items.map((item) => `* ${item}`)] : []);

function appLines(app: CatalogApp, persona: AgentPersona): string[] {
  const lines = [`\nSelected Game: "${app.name}" (ID: ${app.id})`];
  if (present(app.tagline)) lines.push(`Tagline: ${app.tagline}`);
  if (present(app.description)) lines.push(`Description: ${app.description}`);
  const tags = entries(app.tags);
  if (tags.length > 0) lines.push(`Tags/Genres: ${tags.join(', ')}`);
  const bindings = Array.isArray(app.keybindings) ? app.keybindings.map((b) => `${b.action}: ${b.key}`) : [];
  lines.push(...bullets('Configured Keybindings:', bindings));
  const dev = app.developmentConfig;
  if (persona === 'developer' && dev?.enabled === true) {
    const version = present(dev.engineVersion) ? ` (${dev.engineVersion})` : '';
    lines.push(`Game Engine: ${shown(dev.engine).toUpperCase()}${version}`);
    lines.push(`Source Control: ${present(dev.sourceControl) ? dev.sourceControl : 'Perforce'}`);
    if (present(dev.depotPath)) lines.push(`Depot Path: ${dev.depotPath}`);
    if (present(dev.projectRelativePath)) lines.push(`Project File: ${dev.projectRelativePath}`);
  }
  lines.push(...bullets('Active Playtest Objectives:', entries(app.playtestObjectives)));
  lines.push(...bullets('Known Issues:', entries(app.knownIssues)));
  return lines;
}

function taskLines(task: DeveloperTask): string[] {
  const lines = [
    `\nSelected Kanban Task: [${shown(task.taskKey)}] "${task.title}" (Status: ${shown(task.status)}, Priority: ${shown(task.priority)}, Category: ${shown(task.category)})`,
  ];
  if (present(task.description)) lines.push(`Task Details: ${task.description}`);
  if (present(task.branchOrTag)) lines.push(`Branch/CL: ${task.branchOrTag}`);
  return lines;
}

function changelistLines(changelists: RecentChangelist[]): string[] {
  if (changelists.length === 0) return [];
  const lines = changelists
    .slice(0, MAX_CHANGELISTS)
    .map((cl) => `* CL #${cl.id} by @${cl.user}: ${shown(cl.description).split('\n')[0]}`);
  return ['\nRecent Source Control Changelists:', ...lines];
}

function contextLines(context: AiPromptContext, persona: AgentPersona): string[] {
  const lines = ['\n--- CURRENT LAUNCHER CONTEXT ---', `Active Launcher Mode: ${persona === 'player' ? 'PLAYER MODE' : 'DEVELOPER MODE'}`];
  if (present(context.userName)) lines.push(`Current User: ${context.userName} (Role: ${present(context.userRole) ? context.userRole : 'User'})`);
  if (context.app) lines.push(...appLines(context.app, persona));
  if (persona === 'developer') {
    if (context.selectedTask) lines.push(...taskLines(context.selectedTask));
    if (Array.isArray(context.recentChangelists)) lines.push(...changelistLines(context.recentChangelists));
  }
  lines.push('--- END CONTEXT ---\n');
  return lines;
}

export function composeSystemPrompt(
  settings: Pick<AiSettings, 'customSystemPrompt' | 'enableContextInjection'>,
  context: AiPromptContext | undefined,
  includeTools: boolean,
): string {
  const persona = personaOf(context);
  const pieces = [IDENTITY, ...(persona === 'player' ? PLAYER_PERSONA : DEVELOPER_PERSONA), STYLE];
  const directives = typeof settings.customSystemPrompt === 'string' ? settings.customSystemPrompt.trim() : '';
  if (directives !== '') pieces.push('\nStudio Custom Directives:', directives);
  if (settings.enableContextInjection === true && context) pieces.push(...contextLines(context, persona));
  if (includeTools) pieces.push(buildToolPrompt(persona));
  return pieces.join('\n');
}
