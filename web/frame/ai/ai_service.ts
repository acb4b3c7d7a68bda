// The page's one gateway to generative AI: it holds the assistant settings, lists and tests
// models, composes the system prompt and streams replies straight from the chosen provider
// with the user's own key.
import { secretStore, type SecretStore } from '../secrets/secret_store';
import { pageStorage, type KeyValueStorage } from '../storage/page_storage';
import { cachedOrPresetModels, cacheModels, type AiModelInfo } from './ai_presets';
import { providerApi, type ProviderApi, type ProviderRequest, type ProviderTurn } from './ai_providers';
import {
  fieldsOf,
  getActiveApiKey,
  getActiveModel,
  loadSettings,
  saveSettings,
  withStoredKeys,
  type AiProvider,
  type AiSettings,
  type Logger,
} from './ai_settings';
import { readStreamedReply, replyErrorMessage } from './ai_stream';
import { composeSystemPrompt, type AiPromptContext } from './ai_system_prompt';
import { breakdownTask, planSprintFeature, type BreakdownTaskRequest, type SprintPlanRequest, type SprintPlan, type TaskBreakdown } from './ai_breakdown';
import { summarizeChatMessages, type ChatSummary, type ChatSummaryRequest } from './ai_chat_summary';
import { diagnoseError, type DiagnoseErrorRequest, type ErrorDiagnosis } from './ai_diagnosis';
import type { JsonTaskDeps, OnChunk } from './ai_json_task';
import { generatePitchDeck, type PitchDeckDraft, type PitchDeckRequest } from './ai_pitch_deck';
import { recommendGames, semanticSearch, type GameRecommendationSet, type RecommendGamesRequest, type SemanticSearchRequest, type SemanticSearchResult } from './ai_recommend';
import { generateSentimentDigest, type SentimentDigest, type SentimentDigestRequest } from './ai_sentiment';
import {
  generateAnnouncement,
  generatePlaytestObjectives,
  generateStoreListing,
  type AnnouncementDraft,
  type AnnouncementRequest,
  type PlaytestObjectivesRequest,
  type StoreListingDraft,
  type StoreListingRequest,
} from './ai_store_copy';

export type { AiModelInfo } from './ai_presets';
export type { AiProvider, AiSettings } from './ai_settings';
export type { AiPromptContext, RecentChangelist } from './ai_system_prompt';
export type { BreakdownTaskRequest, PlannedTask, SprintPlan, SprintPlanRequest, TaskBreakdown } from './ai_breakdown';
export type { ChatSummary, ChatSummaryRequest } from './ai_chat_summary';
export type { DiagnoseErrorRequest, DiagnosisSourceContext, ErrorDiagnosis } from './ai_diagnosis';
export type { PitchDeckDraft, PitchDeckRequest } from './ai_pitch_deck';
export type { GameRecommendationSet, RecommendGamesRequest, SemanticMatch, SemanticSearchRequest, SemanticSearchResult } from './ai_recommend';
export type { RequestedFeature, SentimentDigest, SentimentDigestRequest } from './ai_sentiment';
export type { AnnouncementDraft, AnnouncementRequest, PlaytestObjectivesRequest, StoreListingDraft, StoreListingRequest } from './ai_store_copy';

// The settings dialog's name for a model entry.
export type AiModelEntry = AiModelInfo;

export interface AiChatMessage {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  // ISO 8601 text.
  timestamp: string;
  isStreaming?: boolean;
  error?: string;
}

export interface ConnectionTestResult {
  success: boolean;
  message: string;
}

export interface StreamChatRequest {
  messages: AiChatMessage[];
  context?: AiPromptContext;
  onChunk: (piece: string) => void;
  signal?: AbortSignal;
  includeTools?: boolean;
}

export type AiSettingsListener = (settings: AiSettings) => void;

type Fetch = (url: string, init: RequestInit) => Promise<Response>;

export interface AiServiceDeps {
  storage: KeyValueStorage;
  secrets: SecretStore;
  fetch: Fetch;
  logger: Logger;
}

interface StreamArgs {
  apiKey: string;
  model: string;
  systemPrompt: string;
  messages: AiChatMessage[];
  temperature: number;
  onChunk: (piece: string) => void;
  signal?: AbortSignal;
}

const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const upper = (provider: unknown): string => String(provider).toUpperCase();

export class AiService {
  // Loaded at first use, not when the page script loads: the page preloads the secret store
  // before it renders, and every use comes from the rendered page, so the load sees the keys.
  private settings: AiSettings | null = null;
  private readonly listeners = new Set<AiSettingsListener>();

  constructor(private readonly deps: AiServiceDeps) {}

  // Keys are not copied into the record: they are read from the secret store each time, so the
  // store stays their one source, even for a use before its preload had finished.
  getSettings(): AiSettings {
    return withStoredKeys(this.record(), this.deps.secrets);
  }

  updateSettings(patch: Partial<AiSettings>): AiSettings {
    this.settings = saveSettings({ ...this.getSettings(), ...patch }, this.deps);
    this.notifyListeners();
    return this.getSettings();
  }

  subscribe(listener: AiSettingsListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  getActiveModel(): string {
    return getActiveModel(this.getSettings());
  }

  isConfigured(): boolean {
    return this.getActiveApiKey().trim() !== '';
  }

  async fetchRemoteModels(provider: AiProvider, apiKey?: string): Promise<AiModelInfo[]> {
    // Without a key argument, the provider's own stored key: another provider's key is never sent.
    const fields = fieldsOf(provider);
    const key = (apiKey ?? (fields ? this.getSettings()[fields.key] : '')).trim();
    if (key === '') throw new Error(`API key required to fetch models for ${upper(provider)}`);
    try {
      const api = this.api(provider);
      const response = await this.send(api.listModels(key));
      if (!response.ok) throw new Error((await replyErrorMessage(response)) ?? `HTTP ${response.status} ${response.statusText}`);
      const models = api.modelsOf(await response.json());
      cacheModels(this.deps.storage, provider, models);
      return models;
    } catch (error) {
      this.deps.logger.warn(`Failed to fetch live models for ${provider}:`, error);
      throw error;
    }
  }

  getCachedOrPresetModels(provider: AiProvider): AiModelInfo[] {
    return cachedOrPresetModels(this.deps.storage, provider);
  }

  async testConnection(provider: AiProvider, apiKey: string, model?: string): Promise<ConnectionTestResult> {
    const key = typeof apiKey === 'string' ? apiKey.trim() : '';
    if (key === '') return { success: false, message: 'API key cannot be empty.' };
    const api = providerApi(provider);
    const fields = fieldsOf(provider);
    if (!api || !fields) return { success: false, message: 'Unknown provider.' };
    // A blank model argument counts as none, so the request never names an empty model.
    const chosen = model !== undefined && model.trim() !== '' ? model : this.getSettings()[fields.model];
    try {
      const response = await this.send(api.testKey(key, chosen));
      if (response.ok) return { success: true, message: `Connected successfully to ${api.fullName} (${chosen})!` };
      const reason = (await replyErrorMessage(response)) ?? `HTTP ${response.status} ${response.statusText}`;
      return { success: false, message: `${api.label} API Error: ${reason}` };
    } catch (error) {
      return { success: false, message: `Connection failed: ${errorMessage(error)}` };
    }
  }

  buildSystemPrompt(context?: AiPromptContext, includeTools = true): string {
    return composeSystemPrompt(this.getSettings(), context, includeTools);
  }

  async streamChat({ messages, context, onChunk, signal, includeTools = true }: StreamChatRequest): Promise<string> {
    // One read of the settings: a change while the reply streams applies to the next call.
    const settings = this.getSettings();
    const apiKey = getActiveApiKey(settings).trim();
    if (apiKey === '') {
      throw new Error(`No API key configured for ${upper(settings.provider)}. Please configure it in Launcher Settings -> AI Assistant.`);
    }
    const args: StreamArgs = {
      apiKey,
      model: getActiveModel(settings),
      systemPrompt: composeSystemPrompt(settings, context, includeTools),
      messages,
      temperature: settings.temperature,
      onChunk,
      signal,
    };
    switch (settings.provider) {
      case 'gemini':
        return this.streamGemini(args);
      case 'claude':
        return this.streamClaude(args);
      case 'openai':
        return this.streamOpenAI(args);
      default:
        throw new Error(`Unsupported AI provider: ${String(settings.provider)}`);
    }
  }

  // Structured tasks: one prompt, one JSON result, and for most a result without AI when no key
  // is set or the reply cannot be used.

  diagnoseError(request: DiagnoseErrorRequest, onChunk?: OnChunk, signal?: AbortSignal): Promise<ErrorDiagnosis> {
    return diagnoseError(this.jsonTaskDeps(), request, onChunk, signal);
  }

  generateSentimentDigest(request: SentimentDigestRequest): Promise<SentimentDigest> {
    return generateSentimentDigest(this.jsonTaskDeps(), request);
  }

  generatePitchDeck(request: PitchDeckRequest): Promise<PitchDeckDraft> {
    return generatePitchDeck(this.jsonTaskDeps(), request);
  }

  breakdownTask(request: BreakdownTaskRequest): Promise<TaskBreakdown> {
    return breakdownTask(this.jsonTaskDeps(), request);
  }

  planSprintFeature(request: SprintPlanRequest): Promise<SprintPlan> {
    return planSprintFeature(this.jsonTaskDeps(), request);
  }

  recommendGames(request: RecommendGamesRequest): Promise<GameRecommendationSet> {
    return recommendGames(this.jsonTaskDeps(), request);
  }

  semanticSearch(request: SemanticSearchRequest): Promise<SemanticSearchResult> {
    return semanticSearch(this.jsonTaskDeps(), request);
  }

  summarizeChatMessages(request: ChatSummaryRequest): Promise<ChatSummary> {
    return summarizeChatMessages(this.jsonTaskDeps(), request);
  }

  generateStoreListing(request: StoreListingRequest): Promise<StoreListingDraft> {
    return generateStoreListing(this.jsonTaskDeps(), request);
  }

  generateAnnouncement(request: AnnouncementRequest): Promise<AnnouncementDraft> {
    return generateAnnouncement(this.jsonTaskDeps(), request);
  }

  generatePlaytestObjectives(request: PlaytestObjectivesRequest): Promise<string[]> {
    return generatePlaytestObjectives(this.jsonTaskDeps(), request);
  }

  // Calls go through the object's own methods at call time, so a replaced streamChat is used.
  private jsonTaskDeps(): JsonTaskDeps {
    return {
      streamChat: (request) => this.streamChat(request),
      isConfigured: () => this.isConfigured(),
      logger: this.deps.logger,
    };
  }

  private record(): AiSettings {
    this.settings ??= loadSettings(this.deps);
    return this.settings;
  }

  private getActiveApiKey(): string {
    return getActiveApiKey(this.getSettings());
  }

  private notifyListeners(): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(this.getSettings());
      } catch (error) {
        this.deps.logger.error('Error in AI settings listener:', error);
      }
    }
  }

  private streamGemini(args: StreamArgs): Promise<string> {
    return this.stream('gemini', args);
  }

  private streamClaude(args: StreamArgs): Promise<string> {
    return this.stream('claude', args);
  }

  private streamOpenAI(args: StreamArgs): Promise<string> {
    return this.stream('openai', args);
  }

  private async stream(provider: AiProvider, { messages, onChunk, signal, ...request }: StreamArgs): Promise<string> {
    const api = this.api(provider);
    // Only user and assistant turns reach a provider.
    const turns: ProviderTurn[] = messages
      .filter((m) => m.role === 'user' || m.role === 'assistant')
      .map((m) => ({ role: m.role, content: m.content }));
    const response = await this.send(api.chat({ ...request, messages: turns }), signal);
    return readStreamedReply(response, { label: api.label, pieceOf: api.pieceOf, onChunk });
  }

  private api(provider: AiProvider): ProviderApi {
    const api = providerApi(provider);
    if (!api) throw new Error(`Unsupported AI provider: ${String(provider)}`);
    return api;
  }

  private send({ url, init }: ProviderRequest, signal?: AbortSignal): Promise<Response> {
    return this.deps.fetch(url, signal ? { ...init, signal } : init);
  }
}

export const aiService = new AiService({
  storage: pageStorage,
  secrets: secretStore,
  // Looked up at each call, so the page's fetch is used as it stands then.
  fetch: (url, init) => globalThis.fetch(url, init),
  logger: console,
});
