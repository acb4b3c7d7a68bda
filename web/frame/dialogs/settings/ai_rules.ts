// The assistant tab's rules: which fields belong to a provider, how models and the temperature
// read, and which model a discovery leaves selected.
import type { AiModelEntry, AiProvider, AiSettings } from '../../ai/ai_service';
import { PROVIDER_FIELDS } from '../../ai/ai_settings';

export interface ProviderInfo {
  id: AiProvider;
  title: string;
  text: string;
  tag: string;
  keyLabel: string;
  keyLink: string;
  keyPage: string;
  keyPlaceholder: string;
  customModelPlaceholder: string;
}

export const PROVIDERS: ProviderInfo[] = [
  {
    id: 'gemini',
    title: 'Google Gemini',
    text: 'Ultra-fast, high token window, generous free tier.',
    tag: 'Free Tier Available',
    keyLabel: 'Google Gemini API Key',
    keyLink: 'Get Free Gemini Key',
    keyPage: 'https://aistudio.google.com/app/apikey',
    keyPlaceholder: 'AIza...',
    customModelPlaceholder: 'e.g. gemini-2.5-flash, gemini-2.5-pro, gemini-2.0-flash',
  },
  {
    id: 'claude',
    title: 'Anthropic Claude',
    text: 'Industry-leading reasoning & code synthesis.',
    tag: 'Claude 3.7 Sonnet',
    keyLabel: 'Anthropic Claude API Key',
    keyLink: 'Get Claude Key',
    keyPage: 'https://console.anthropic.com/settings/keys',
    keyPlaceholder: 'sk-ant-...',
    customModelPlaceholder: 'e.g. claude-sonnet-4-20250514, claude-3-7-sonnet-20250219',
  },
  {
    id: 'openai',
    title: 'OpenAI ChatGPT',
    text: 'GPT-4o & GPT-4o Mini omni models.',
    tag: 'GPT-4o Standard',
    keyLabel: 'OpenAI API Key',
    keyLink: 'Get OpenAI Key',
    keyPage: 'https://platform.openai.com/api-keys',
    keyPlaceholder: 'sk-...',
    customModelPlaceholder: 'e.g. gpt-4o, o3-mini, o3, gpt-4o-mini',
  },
];

export function providerInfo(provider: AiProvider): ProviderInfo {
  return PROVIDERS.find((p) => p.id === provider) ?? PROVIDERS[0];
}

export const providerKey = (settings: AiSettings, provider: AiProvider = settings.provider): string => settings[PROVIDER_FIELDS[provider].key] ?? '';
export const providerModel = (settings: AiSettings, provider: AiProvider = settings.provider): string => settings[PROVIDER_FIELDS[provider].model] ?? '';
export const withProviderKey = (settings: AiSettings, key: string): AiSettings => ({ ...settings, [PROVIDER_FIELDS[settings.provider].key]: key });
export const withProviderModel = (settings: AiSettings, provider: AiProvider, model: string): AiSettings => ({ ...settings, [PROVIDER_FIELDS[provider].model]: model });

export const hasKey = (settings: AiSettings, provider: AiProvider): boolean => providerKey(settings, provider).trim() !== '';

export function temperatureLabel(temperature: number): string {
  if (temperature <= 0.3) return 'Deterministic / Code';
  if (temperature <= 0.7) return 'Balanced';
  return 'Creative';
}

// Slider values arrive as text; two decimals keep 0.35 from turning into 0.35000000000000003.
export function temperatureFromSlider(value: string): number {
  return Math.round(Number(value) * 100) / 100;
}

export function modelOptionText(model: Pick<AiModelEntry, 'name' | 'isRecommended' | 'contextWindow' | 'description'>): string {
  const recommended = model.isRecommended ? ' ★ (Recommended)' : '';
  const window = model.contextWindow ? ` [${model.contextWindow}]` : '';
  return `${model.name}${recommended}${window} — ${model.description}`;
}

// The model to keep after a discovery: the current one when the provider still offers it,
// else the recommended entry, else the first; an empty answer changes nothing.
export function modelAfterDiscovery(current: string, models: Pick<AiModelEntry, 'id' | 'isRecommended'>[]): string {
  if (models.length === 0 || models.some((m) => m.id === current)) return current;
  return (models.find((m) => m.isRecommended) ?? models[0]).id;
}

export function discoveryMessage(count: number, provider: AiProvider): string {
  return `Successfully discovered ${count} models for ${provider.toUpperCase()}!`;
}

export function customModelNote(provider: AiProvider): string {
  return `Type or paste any model ID supported by your ${provider.toUpperCase()} account (e.g. preview variants, thinking models, or fine-tunes).`;
}
