// Carries out one tool call of the assistant. Always resolves; every failure is in the result.
import { apiClient } from '../../frame/api/client';
import { listenNative } from '../../frame/native/bridge';
import { nativeEngines, nativeKvsc, nativeP4 } from '../../frame/native/wrappers';
import type { P4SyncProgressPayload } from '../../frame/native/types';
import { AGENT_TOOLS } from '../../frame/ai/ai_tool_prompt';
import { errorText } from '../hub/hub_rules';
import { launchEditor, syncAndLaunchEditor } from './editor_tools';
import { listFeedback } from './feedback_tools';
import { navigateView, switchGame } from './nav_tools';
import { checkSourceControl, syncWorkspace } from './source_tools';
import { createKanbanTask, listKanbanTasks, updateKanbanTask } from './task_tools';
import { failed, personaGateError } from './tool_rules';
import type { AgentToolCall, AgentToolContext, AgentToolResult, ToolRule, ToolServices } from './tool_types';

const pageToolServices: ToolServices = {
  api: apiClient,
  p4: nativeP4,
  kvsc: nativeKvsc,
  engines: nativeEngines,
  onP4Progress: (handler) => listenNative<P4SyncProgressPayload>('p4-sync-progress', handler),
};

async function runRule(rule: ToolRule, call: AgentToolCall, context: AgentToolContext, services: ToolServices): Promise<AgentToolResult> {
  try {
    return await rule(call, context, services);
  } catch (error) {
    // Native commands reject with their plain error text, which errorText keeps as it is.
    return failed(call, `Failed to execute tool ${call.tool}: ${errorText(error)}`);
  }
}

function ruleFor(tool: string, context: AgentToolContext, services: ToolServices, call: AgentToolCall): ToolRule | undefined {
  switch (tool) {
    case 'switch_game':
      return switchGame;
    case 'navigate_view':
      return navigateView;
    case 'list_kanban_tasks':
      return listKanbanTasks;
    case 'create_kanban_task':
      return createKanbanTask;
    case 'update_kanban_task':
      return updateKanbanTask;
    case 'list_feedback':
      return listFeedback;
    case 'check_source_control':
      return checkSourceControl;
    case 'sync_workspace':
      return syncWorkspace;
    case 'launch_editor':
      return launchEditor;
    case 'sync_and_launch_editor':
      return syncAndLaunchEditor((rule, stepTool, id) => runRule(rule, { ...call, id, tool: stepTool }, context, services));
    default:
      return undefined;
  }
}

export async function executeAgentTool(call: AgentToolCall, context: AgentToolContext, services: ToolServices = pageToolServices): Promise<AgentToolResult> {
  const definition = AGENT_TOOLS.find((tool) => tool.name === call.tool);
  const gate = personaGateError(definition, context.personaMode);
  if (gate) return failed(call, gate);
  const rule = definition ? ruleFor(call.tool, context, services, call) : undefined;
  if (!rule) return failed(call, `Unknown tool: "${call.tool}".`);
  return runRule(rule, call, context, services);
}
