// The assistant's service as the frame uses it. The assistant is not built yet: no provider is
// configured and every call says so.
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
    return { success: false, message: 'Unknown provider.' };
  },
  async fetchRemoteModels(provider: AiProvider, key: string): Promise<AiModelEntry[]> {
    if (key.trim() === '') throw new Error(`API key required to fetch models for ${provider.toUpperCase()}`);
    return [];
  },
  getCachedOrPresetModels: (_provider: AiProvider): AiModelEntry[] => [],
  async streamChat(_request: { messages: AiChatMessage[]; onChunk: (chunk: string) => void }): Promise<void> {
    throw new Error(`No API key configured for ${current.provider.toUpperCase()}. Please configure it in Launcher Settings -> AI Assistant.`);
  },
};
