// Rules every tool shares: the persona gate, which title a call is about, and reading the
// model's parameter values.
import type { CatalogApp } from '../../frame/catalog/types';
import type { AgentToolDef } from '../../frame/ai/ai_tool_prompt';
import type { AgentToolCall, AgentToolContext, AgentToolResult } from './tool_types';

export const NO_GAME = 'No active game selected.';

// A parameter as text: the model may write numbers; anything else counts as absent.
export function textParam(parameters: Record<string, unknown>, key: string): string {
  const value = parameters[key];
  if (typeof value === 'string') return value;
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

export function personaGateError(tool: AgentToolDef | undefined, persona: string | undefined): string | null {
  if (!tool || !persona || tool.personas.includes(persona as AgentToolDef['personas'][number])) return null;
  return `Tool "${tool.name}" is only available in ${tool.personas.join('/')} mode.`;
}

// The first title whose id equals the text or whose name contains it, case-insensitively;
// without a text or a match, the selected title, else the first of the catalogue.
export function resolveGame(context: Pick<AgentToolContext, 'apps' | 'selectedApp'>, idText: string): CatalogApp | null {
  if (idText !== '') {
    const wanted = idText.toLowerCase();
    const hit = context.apps.find((app) => app.id.toLowerCase() === wanted || (app.name ?? '').toLowerCase().includes(wanted));
    if (hit) return hit;
  }
  return context.selectedApp ?? context.apps[0] ?? null;
}

export function succeeded(call: AgentToolCall, message: string, data?: unknown): AgentToolResult {
  return data === undefined ? { id: call.id, tool: call.tool, success: true, message } : { id: call.id, tool: call.tool, success: true, message, data };
}

export function failed(call: AgentToolCall, error: string): AgentToolResult {
  return { id: call.id, tool: call.tool, success: false, error };
}
