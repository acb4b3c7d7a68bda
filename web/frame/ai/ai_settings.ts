// The assistant's settings record: defaults, which provider fields are secrets, the model in
// force, and how the record is kept (keys in the secret store, the rest in local storage).
import { decodeOr, flag, oneOf, record, text, within, type Decoder } from '../decode/fields';
import type { SecretName, SecretStore } from '../secrets/secret_store';
import type { KeyValueStorage } from '../storage/page_storage';

export type AiProvider = 'gemini' | 'claude' | 'openai';

export interface AiSettings {
  provider: AiProvider;
  geminiApiKey: string;
  geminiModel: string;
  claudeApiKey: string;
  claudeModel: string;
  openaiApiKey: string;
  openaiModel: string;
  customSystemPrompt: string;
  temperature: number;
  enableContextInjection: boolean;
  useCustomModel: boolean;
  customModelId: string;
}

export type ApiKeyField = 'geminiApiKey' | 'claudeApiKey' | 'openaiApiKey';
export type ModelField = 'geminiModel' | 'claudeModel' | 'openaiModel';

export const AI_SETTINGS_KEY = 'tovren_launcher_ai_settings';

// Key order matters: it is the order of the stored JSON.
export const DEFAULT_AI_SETTINGS: Readonly<AiSettings> = Object.freeze({
  provider: 'gemini',
  geminiApiKey: '',
  geminiModel: 'gemini-2.5-flash',
  claudeApiKey: '',
  claudeModel: 'claude-sonnet-4-20250514',
  openaiApiKey: '',
  openaiModel: 'gpt-4o',
  customSystemPrompt: '',
  temperature: 0.7,
  enableContextInjection: true,
  useCustomModel: false,
  customModelId: '',
});

// A stored record from another build or a hand edit: each field that cannot be read takes its
// default (a temperature outside 0..1 is brought into it), the fields this build does not know
// are kept and written back with the next save. Entries follow the stored order above.
const AiSettingsRecord: Decoder<AiSettings> = record({
  provider: oneOf(['gemini', 'claude', 'openai'], DEFAULT_AI_SETTINGS.provider),
  geminiApiKey: text(),
  geminiModel: text(DEFAULT_AI_SETTINGS.geminiModel),
  claudeApiKey: text(),
  claudeModel: text(DEFAULT_AI_SETTINGS.claudeModel),
  openaiApiKey: text(),
  openaiModel: text(DEFAULT_AI_SETTINGS.openaiModel),
  customSystemPrompt: text(),
  temperature: within(0, 1, DEFAULT_AI_SETTINGS.temperature),
  enableContextInjection: flag(DEFAULT_AI_SETTINGS.enableContextInjection),
  useCustomModel: flag(DEFAULT_AI_SETTINGS.useCustomModel),
  customModelId: text(),
});

function decodeAiSettings(stored: unknown): AiSettings {
  return decodeOr(AiSettingsRecord, stored ?? {}, { ...DEFAULT_AI_SETTINGS });
}

export const PROVIDER_FIELDS: Readonly<Record<AiProvider, { key: ApiKeyField; model: ModelField; secret: SecretName }>> = {
  gemini: { key: 'geminiApiKey', model: 'geminiModel', secret: 'ai_gemini_api_key' },
  claude: { key: 'claudeApiKey', model: 'claudeModel', secret: 'ai_claude_api_key' },
  openai: { key: 'openaiApiKey', model: 'openaiModel', secret: 'ai_openai_api_key' },
};

const KEY_SECRETS: readonly [ApiKeyField, SecretName][] = Object.values(PROVIDER_FIELDS).map((f) => [f.key, f.secret]);

// Model ids older launchers offered that no provider serves.
const RETIRED_MODEL_IDS: readonly [ModelField, string, string][] = [
  ['geminiModel', 'gemini-3.8-flash', 'gemini-2.5-flash'],
  ['geminiModel', 'gemini-3.0-pro', 'gemini-2.5-pro'],
  ['claudeModel', 'claude-4-sonnet', 'claude-sonnet-4-20250514'],
  ['openaiModel', 'gpt-4.5-turbo', 'gpt-4o'],
];

// A stored record is not validated, so a field may hold anything; text rules read it as text.
const asText = (value: unknown): string => (typeof value === 'string' ? value : '');

export function fieldsOf(provider: unknown): (typeof PROVIDER_FIELDS)[AiProvider] | undefined {
  return typeof provider === 'string' && Object.hasOwn(PROVIDER_FIELDS, provider) ? PROVIDER_FIELDS[provider as AiProvider] : undefined;
}

export function getActiveApiKey(settings: AiSettings): string {
  const fields = fieldsOf(settings.provider);
  return fields ? asText(settings[fields.key]) : '';
}

export function getActiveModel(settings: AiSettings): string {
  const custom = asText(settings.customModelId).trim();
  if (settings.useCustomModel === true && custom !== '') return custom;
  const fields = fieldsOf(settings.provider);
  if (!fields) return '';
  const model = asText(settings[fields.model]);
  return model.trim() !== '' ? model : DEFAULT_AI_SETTINGS[fields.model];
}

export interface Logger {
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export interface SettingsStores {
  storage: KeyValueStorage;
  secrets: SecretStore;
  logger: Logger;
}

function storedKeys(secrets: SecretStore): Pick<AiSettings, ApiKeyField> {
  const keys = { geminiApiKey: '', claudeApiKey: '', openaiApiKey: '' };
  for (const [field, secret] of KEY_SECRETS) keys[field] = secrets.get(secret) ?? '';
  return keys;
}

function readRecord(storage: KeyValueStorage): Record<string, unknown> | null {
  let text: string | null;
  try {
    text = storage.getItem(AI_SETTINGS_KEY);
  } catch {
    text = null;
  }
  if (text === null) return null;
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new Error('the stored AI settings are not a JSON object');
  return parsed as Record<string, unknown>;
}

// The record without its keys, which are read from the secret store whenever the settings are.
// Keys found in the stored record (an older launcher wrote them there) move into the secret store.
export function loadSettings({ storage, secrets, logger }: SettingsStores): AiSettings {
  let stored: Record<string, unknown> | null;
  try {
    stored = readRecord(storage);
  } catch (error) {
    logger.warn('Failed to load AI settings from localStorage:', error);
    stored = null;
  }
  const settings = decodeAiSettings(stored);
  for (const [field, retired, current] of RETIRED_MODEL_IDS) {
    if (settings[field] === retired) settings[field] = current;
  }
  const moved: Promise<ApiKeyField | null>[] = [];
  for (const [field, secret] of KEY_SECRETS) {
    const plain = stored?.[field];
    if (typeof plain === 'string' && plain !== '') moved.push(secrets.set(secret, plain).then((kept) => (kept ? field : null)));
    settings[field] = '';
  }
  if (moved.length > 0) void Promise.all(moved).then((fields) => dropPlainKeys(storage, logger, fields));
  return settings;
}

// The plain copy goes only once the secret store holds the key, so a failure loses nothing.
function dropPlainKeys(storage: KeyValueStorage, logger: Logger, fields: (ApiKeyField | null)[]): void {
  if (fields.includes(null)) logger.warn('Could not move the stored AI provider keys into the secret store');
  let record: Record<string, unknown> | null;
  try {
    record = readRecord(storage);
  } catch {
    return;
  }
  // A save in the meantime has written the record without keys already.
  const present = fields.filter((f): f is ApiKeyField => f !== null && record !== null && Object.hasOwn(record, f));
  if (record === null || present.length === 0) return;
  for (const field of present) delete record[field];
  writeRecord(storage, logger, record);
}

function writeRecord(storage: KeyValueStorage, logger: Logger, record: Record<string, unknown>): void {
  try {
    storage.setItem(AI_SETTINGS_KEY, JSON.stringify(record));
  } catch (error) {
    logger.warn('Failed to save AI settings to localStorage:', error);
  }
}

export function withStoredKeys(settings: AiSettings, secrets: SecretStore): AiSettings {
  return { ...settings, ...storedKeys(secrets) };
}

// Keys go to the secret store (only those that changed), the rest to local storage. Returns the
// record as kept in memory, without keys.
export function saveSettings(settings: AiSettings, { storage, secrets, logger }: SettingsStores): AiSettings {
  const withoutKeys: Record<string, unknown> = { ...settings };
  for (const [field, secret] of KEY_SECRETS) {
    const key = asText(settings[field]);
    if (key !== (secrets.get(secret) ?? '')) void secrets.set(secret, key);
    delete withoutKeys[field];
  }
  writeRecord(storage, logger, withoutKeys);
  return { ...settings, geminiApiKey: '', claudeApiKey: '', openaiApiKey: '' };
}
