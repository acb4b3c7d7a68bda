// The assistant's service as the frame uses it. The assistant is not built yet: its settings are
// kept for this run only, and every call that would reach a provider says it cannot.
export type AiProvider = 'gemini' | 'claude' | 'openai';

export interface AiSettings {
  provider: AiProvider;
  geminiApiKey: string;
  geminiModel: string;
  claudeApiKey: string;
  claudeModel: string;
  openaiApiKey: string;
  openaiModel: string;
  useCustomModel: boolean;
  customModelId: string;
  enableContextInjection: boolean;
  temperature: number;
  customSystemPrompt: string;
}

export interface AiModelEntry {
  id: string;
  name: string;
  provider: AiProvider;
  description: string;
  isRecommended: boolean;
  // As the provider states it, e.g. "1M tokens".
  contextWindow?: string;
}

export interface AiChatMessage {
  id: string;
  role: 'user' | 'assistant' | 'system';
  content: string;
  // ISO 8601 text.
  timestamp: string;
}

const DEFAULTS: AiSettings = {
  provider: 'gemini',
  geminiApiKey: '',
  geminiModel: '',
  claudeApiKey: '',
  claudeModel: '',
  openaiApiKey: '',
  openaiModel: '',
  useCustomModel: false,
  customModelId: '',
  enableContextInjection: true,
  temperature: 0.7,
  customSystemPrompt: '',
};

let current: AiSettings = { ...DEFAULTS };

const PROVIDERS_UNAVAILABLE = 'AI providers cannot be reached from this build of the launcher.';

function keyOf(settings: AiSettings): string {
  return settings.provider === 'claude' ? settings.claudeApiKey : settings.provider === 'openai' ? settings.openaiApiKey : settings.geminiApiKey;
}

export const aiService = {
  getSettings: (): AiSettings => ({ ...current }),
  updateSettings(patch: Partial<AiSettings>): AiSettings {
    current = { ...current, ...patch };
    return { ...current };
  },
  isConfigured: (): boolean => keyOf(current).trim() !== '',
  async testConnection(_provider: AiProvider, key: string, _model?: string): Promise<{ success: boolean; message: string }> {
    if (key.trim() === '') return { success: false, message: 'API key cannot be empty.' };
    return { success: false, message: `Connection failed: ${PROVIDERS_UNAVAILABLE}` };
  },
  async fetchRemoteModels(provider: AiProvider, key: string): Promise<AiModelEntry[]> {
    if (key.trim() === '') throw new Error(`API key required to fetch models for ${provider.toUpperCase()}`);
    throw new Error(PROVIDERS_UNAVAILABLE);
  },
  getCachedOrPresetModels: (_provider: AiProvider): AiModelEntry[] => [],
  async streamChat(_request: { messages: AiChatMessage[]; onChunk: (chunk: string) => void }): Promise<void> {
    if (!aiService.isConfigured()) throw new Error(`No API key configured for ${current.provider.toUpperCase()}. Please configure it in Launcher Settings -> AI Assistant.`);
    throw new Error(PROVIDERS_UNAVAILABLE);
  },
};
