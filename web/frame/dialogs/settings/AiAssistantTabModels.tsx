// The assistant tab's model section: the shown model list or a custom model id, and the
// discovery of the provider's newest models.
import { useId } from 'react';
import type { AiModelEntry, AiSettings } from '../../ai/ai_service';
import { Icon } from '../../ui/Icon';
import { customModelNote, modelOptionText, providerInfo, providerModel } from './ai_rules';

export interface DiscoveryMessage {
  text: string;
  success: boolean;
}

export interface AiAssistantTabModelsProps {
  working: AiSettings;
  onChange: (next: AiSettings) => void;
  models: AiModelEntry[];
  onModelChange: (model: string) => void;
  onDiscover: () => void;
  discovering: boolean;
  discovery: DiscoveryMessage | null;
}

const FIELD = 'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none focus:border-primary';

export function AiAssistantTabModels({ working, onChange, models, onModelChange, onDiscover, discovering, discovery }: AiAssistantTabModelsProps) {
  const headingId = useId();
  const suggestionsId = useId();
  const info = providerInfo(working.provider);
  return (
    <section className="rounded-xl border border-border bg-background/40 p-4">
      <div className="flex items-center justify-between gap-3">
        <h3 id={headingId} className="text-sm font-bold text-white">
          2. Active Model
        </h3>
        <button
          type="button"
          onClick={onDiscover}
          disabled={discovering}
          title="Query provider API to get the absolute newest models available for your account"
          className="flex items-center gap-1.5 rounded-lg border border-border bg-surface px-2.5 py-1.5 text-xs font-semibold text-slate-200 hover:bg-surfaceHover disabled:opacity-60"
        >
          <Icon name={discovering ? 'loader' : 'refresh'} className="h-3.5 w-3.5" />
          {discovering ? 'Fetching Models...' : 'Discover Latest Models'}
        </button>
      </div>
      {discovery && (
        <p role="status" className={`mt-2 text-xs ${discovery.success ? 'text-emerald-400' : 'text-red-400'}`}>
          {discovery.text}
        </p>
      )}

      <label className="mt-3 flex cursor-pointer items-center gap-2 text-xs text-slate-300">
        <input type="checkbox" checked={working.useCustomModel} onChange={(e) => onChange({ ...working, useCustomModel: e.target.checked })} className="accent-primary" />
        Enter custom model ID manually (use any preview or unlisted model)
      </label>

      <div className="mt-3">
        {working.useCustomModel ? (
          <>
            <input
              aria-labelledby={headingId}
              list={suggestionsId}
              value={working.customModelId ?? ''}
              onChange={(e) => onChange({ ...working, customModelId: e.target.value })}
              placeholder={info.customModelPlaceholder}
              spellCheck={false}
              className={`${FIELD} font-mono`}
            />
            <datalist id={suggestionsId}>
              {models.map((model) => (
                <option key={model.id} value={model.id}>
                  {model.name}
                </option>
              ))}
            </datalist>
            <p className="mt-1 text-xs text-slate-500">{customModelNote(working.provider)}</p>
          </>
        ) : (
          <select aria-labelledby={headingId} value={providerModel(working)} onChange={(e) => onModelChange(e.target.value)} className={FIELD}>
            {models.map((model) => (
              <option key={model.id} value={model.id}>
                {modelOptionText(model)}
              </option>
            ))}
          </select>
        )}
      </div>
    </section>
  );
}
