// The panel's title row and the context bar with its details.
import { useState } from 'react';
import type { CatalogApp } from '../../frame/catalog/types';
import type { DeveloperTask } from '../../frame/api/types';
import type { AgentPersona } from '../../frame/ai/ai_tool_prompt';
import { AssistantIcon } from './AssistantIcon';
import { modelBadge } from './panel_rules';

const ICON_BUTTON = 'rounded-md p-1.5 text-slate-400 hover:bg-slate-800 hover:text-white';

export interface PanelHeaderProps {
  model: string;
  provider: string;
  canClear: boolean;
  onOpenSettings: () => void;
  onClear: () => void;
  onClose: () => void;
}

export function PanelHeader({ model, provider, canClear, onOpenSettings, onClear, onClose }: PanelHeaderProps) {
  return (
    <header className="flex items-start gap-3 border-b border-slate-800 px-4 py-3">
      <AssistantIcon name="sparkles" className="mt-1 h-5 w-5 text-indigo-300" />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <h2 className="font-bold text-white">Orvel Copilot</h2>
          <span data-testid="model-badge" className="rounded-full border border-indigo-500/40 bg-indigo-500/10 px-2 py-0.5 font-mono text-[11px] text-indigo-200">
            {modelBadge(model)}
          </span>
        </div>
        <div className="text-[11px] text-slate-500">Agentic BYOK • {provider.toUpperCase()}</div>
      </div>
      <button type="button" title="Configure AI API Key & Models" onClick={onOpenSettings} className={ICON_BUTTON}>
        <AssistantIcon name="settings" />
      </button>
      {canClear && (
        <button type="button" title="Clear chat history" onClick={onClear} className={ICON_BUTTON}>
          <AssistantIcon name="trash" />
        </button>
      )}
      <button type="button" title="Close Assistant" onClick={onClose} className={ICON_BUTTON}>
        <AssistantIcon name="x" />
      </button>
    </header>
  );
}

export interface ContextBarProps {
  app: CatalogApp | null;
  personaMode: AgentPersona;
  task: DeveloperTask | null;
  changelistCount: number;
}

export function ContextBar({ app, personaMode, task, changelistCount }: ContextBarProps) {
  const [showDetails, setShowDetails] = useState(false);
  const config = app?.developmentConfig;
  const tone = personaMode === 'developer' ? 'border-amber-500/40 bg-amber-500/10 text-amber-300' : 'border-blue-500/40 bg-blue-500/10 text-blue-300';
  return (
    <div className="border-b border-slate-800 bg-slate-900/60 px-4 py-2 text-xs">
      <div className="flex items-center gap-2">
        <span className={`rounded-full border px-2 py-0.5 font-semibold uppercase ${tone}`}>{personaMode}</span>
        <span className="min-w-0 truncate text-slate-200" title={app?.name ?? 'Catalog / Overview'} data-testid="assistant-context-title">
          {app?.name ?? 'Catalog / Overview'}
        </span>
        {config?.enabled && <span className="hidden text-slate-500 sm:inline">• {String(config.engine ?? '').toUpperCase()}</span>}
        <button type="button" title="Toggle Context Details" aria-expanded={showDetails} onClick={() => setShowDetails((open) => !open)} className="ml-auto rounded p-1 text-slate-400 hover:text-white">
          <AssistantIcon name={showDetails ? 'chevronUp' : 'chevronDown'} className="h-3.5 w-3.5" />
        </button>
      </div>
      {showDetails && (
        <div data-testid="context-details" className="mt-2 space-y-0.5 rounded-md border border-slate-800 bg-black/30 p-2 font-mono text-[11px] text-slate-400">
          <div className="font-sans font-semibold text-slate-300">Current Prompt Context Injected:</div>
          <div>Project: {app?.name ?? 'None'}</div>
          {config && (
            <div>
              Engine: {config.engine} ({config.sourceControl || 'Perforce'})
            </div>
          )}
          {task && (
            <div>
              Active Task: [{task.taskKey}] {task.title}
            </div>
          )}
          {changelistCount > 0 && <div>Recent CLs: {changelistCount} commits</div>}
        </div>
      )}
    </div>
  );
}
