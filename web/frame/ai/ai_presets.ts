// The built-in model list per provider, and the cache of lists fetched from the providers,
// which the settings dialog shows without a request.
import { readJson, type KeyValueStorage } from '../storage/page_storage';
import type { AiProvider } from './ai_settings';

export interface AiModelInfo {
  id: string;
  name: string;
  provider: AiProvider;
  description: string;
  isRecommended?: boolean;
  // As shown to the user, e.g. "1M tokens".
  contextWindow?: string;
}

function preset(provider: AiProvider, id: string, name: string, isRecommended: boolean, contextWindow: string, description: string): AiModelInfo {
  return Object.freeze({ id, name, provider, description, isRecommended, contextWindow });
}

export const AI_MODEL_PRESETS: Readonly<Record<AiProvider, readonly AiModelInfo[]>> = Object.freeze({
  gemini: [
    preset('gemini', 'gemini-2.5-flash', 'Gemini 2.5 Flash', true, '1M tokens', 'Latest flagship fast model with advanced multimodal reasoning (Recommended)'),
    preset('gemini', 'gemini-2.5-pro', 'Gemini 2.5 Pro', false, '2M tokens', 'Google flagship model for deep game logic, complex code & architecture'),
    preset('gemini', 'gemini-2.0-flash', 'Gemini 2.0 Flash', false, '1M tokens', 'High-speed multimodal workhorse model'),
    preset('gemini', 'gemini-1.5-flash', 'Gemini 1.5 Flash', false, '1M tokens', 'Legacy high-throughput model'),
  ],
  claude: [
    preset('claude', 'claude-sonnet-4-20250514', 'Claude Sonnet 4', true, '200K tokens', 'Anthropic flagship model for superior code, nuanced design & thinking (Recommended)'),
    preset('claude', 'claude-3-7-sonnet-20250219', 'Claude 3.7 Sonnet', false, '200K tokens', 'Exceptional reasoning, code synthesis & hybrid thinking'),
    preset('claude', 'claude-3-5-haiku-20241022', 'Claude 3.5 Haiku', false, '200K tokens', 'Lightning-fast responses for quick chat & suggestions'),
  ],
  openai: [
    preset('openai', 'gpt-4o', 'GPT-4o', true, '128K tokens', 'Flagship versatile omni model for coding & studio tasks (Recommended)'),
    preset('openai', 'o3-mini', 'OpenAI o3-mini', false, '200K tokens', 'Fast, cost-efficient reasoning model for code & math'),
    preset('openai', 'o3', 'OpenAI o3', false, '200K tokens', 'Frontier reasoning model for complex debugging & architecture'),
    preset('openai', 'gpt-4o-mini', 'GPT-4o Mini', false, '128K tokens', 'Affordable, low latency model for everyday queries'),
  ],
});

export const modelCacheKey = (provider: AiProvider): string => `tovren_launcher_models_${provider}`;

function presetsOf(provider: AiProvider): AiModelInfo[] {
  const presets = Object.hasOwn(AI_MODEL_PRESETS, provider) ? AI_MODEL_PRESETS[provider] : [];
  return presets.map((m) => ({ ...m }));
}

const isModel = (entry: unknown): entry is AiModelInfo =>
  typeof entry === 'object' && entry !== null && typeof (entry as { id?: unknown }).id === 'string';

// The fetched list first, in its order, then the presets it lacks; the presets alone when
// nothing usable is cached.
export function cachedOrPresetModels(storage: KeyValueStorage, provider: AiProvider): AiModelInfo[] {
  const cached = readJson(storage, modelCacheKey(provider));
  const models = Array.isArray(cached) ? cached.filter(isModel) : [];
  if (models.length === 0) return presetsOf(provider);
  const byId = new Map<string, AiModelInfo>();
  for (const model of [...models, ...presetsOf(provider)]) if (!byId.has(model.id)) byId.set(model.id, model);
  return [...byId.values()];
}

export function cacheModels(storage: KeyValueStorage, provider: AiProvider, models: AiModelInfo[]): void {
  try {
    storage.setItem(modelCacheKey(provider), JSON.stringify(models));
  } catch {
    // A cache that cannot be written only costs a request the next time the list is wanted.
  }
}
