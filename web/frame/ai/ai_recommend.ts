// Catalogue recommendations by mood and query, and the catalogue's AI search with its keyword
// fallback.
import type { CurrentUser } from '../api/types';
import type { CatalogApp } from '../catalog/types';
import { asText, numberOr, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

export interface GameRecommendation {
  appId: string;
  appName: string;
  matchScore: number;
  headlineReason: string;
  keyHighlights: string[];
  suggestedPlayStyle: string;
}

export interface GameRecommendationSet {
  topPickAppId: string;
  summaryRationale: string;
  recommendations: GameRecommendation[];
  suggestedFollowUpQuestions: string[];
}

export interface SemanticMatch {
  appId: string;
  matchScore: number;
  reason: string;
}

export interface SemanticSearchResult {
  matches: SemanticMatch[];
}

export interface RecommendGamesRequest {
  apps: CatalogApp[];
  query?: string;
  vibe?: string;
  currentUser?: Pick<CurrentUser, 'displayName' | 'tovrenBucks'> | null;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

export interface SemanticSearchRequest {
  apps: CatalogApp[];
  query: string;
  signal?: AbortSignal;
}

const RECOMMENDATION_VIBES: Readonly<Record<string, string>> = {
  quick_burst: 'Quick 15-20 minute session, instant action or low commitment',
  coop_friends: 'Multiplayer co-op, team synergy, squad play',
  high_bounty: 'Games offering active TovrenBucks bounties for playtesting',
  hardcore: 'High skill ceiling, tactical depth, challenging mechanics',
  relaxing: 'Cozy, stress-free, atmospheric, puzzle or building experience',
  greenlight: 'Exciting experimental indie pitches currently in Greenlight arena',
};

const vibeOf = (vibe: string | undefined) => (vibe && Object.hasOwn(RECOMMENDATION_VIBES, vibe) ? RECOMMENDATION_VIBES[vibe] : undefined);
const bountyOf = (app: CatalogApp) => (typeof app.matchmakingBounty === 'number' ? app.matchmakingBounty : 0);

export function catalogueLine(app: CatalogApp): string {
  const parts = [`[ID: ${app.id}] "${app.name}"`];
  if (app.tagline) parts.push(`Tagline: ${app.tagline}`);
  if (app.tags?.length) parts.push(`Tags: ${app.tags.join(', ')}`);
  if (app.description) parts.push(`Summary: ${app.description.slice(0, 200)}`);
  if (bountyOf(app) > 0) parts.push(`Bounty: +${app.matchmakingBounty} TovrenBucks`);
  if (app.developmentConfig?.engine) parts.push(`Engine: ${app.developmentConfig.engine}`);
  if (app.isFollowed) parts.push('Followed by Player: Yes');
  if (app.greenlightPitch) parts.push(`In Greenlight: Yes (${app.greenlightPitch.voteCount ?? 0} votes)`);
  if (app.playtestObjectives?.length) parts.push(`Playtest Goals: ${app.playtestObjectives.join('; ')}`);
  return parts.join(' | ');
}

const RECOMMENDATION_TEMPLATE = `{
  "topPickAppId": "string (one id from the catalog)",
  "summaryRationale": "string (2 sentences)",
  "recommendations": [
    {
      "appId": "string",
      "appName": "string",
      "matchScore": number (50 to 99),
      "headlineReason": "string (catchy, 1 sentence)",
      "keyHighlights": ["string", "string"],
      "suggestedPlayStyle": "string"
    }
  ],
  "suggestedFollowUpQuestions": ["string", "string", "string"]
}`;

function buildRecommendationPrompt({ apps, query = '', vibe = '', currentUser }: RecommendGamesRequest): string {
  const vibeText = vibeOf(vibe);
  return [
    'You are the Orvel Game Concierge and Discovery AI for the Tovren Launcher ecosystem.',
    'Your mission is to recommend the best games in the catalog for the player based on their requested mood, play style, and session goals.',
    '',
    vibeText ? `Selected Player Vibe: "${vibeText}"` : '',
    query.trim() ? `Player Query: "${query.trim()}"` : '',
    currentUser ? `Player: ${currentUser.displayName} (TovrenBucks Balance: ${currentUser.tovrenBucks ?? 0})` : '',
    '',
    'AVAILABLE GAME CATALOG:',
    apps.map(catalogueLine).join('\n'),
    '',
    'INSTRUCTIONS:',
    '1. Pick one topPickAppId from the catalog ids above.',
    '2. Write a 2-sentence summaryRationale.',
    '3. Recommend up to 4 games, ordered by strongest match.',
    '4. For each recommendation give a matchScore from 0 to 100, a catchy 1-sentence headlineReason, 2-3 keyHighlights and a suggestedPlayStyle.',
    '5. Offer 3 suggestedFollowUpQuestions.',
    '',
    'Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown outside the JSON:',
    RECOMMENDATION_TEMPLATE,
  ].join('\n');
}

const clamp = (value: number) => Math.min(100, Math.max(0, value));

function readRecommendations(parsed: unknown, apps: CatalogApp[]): GameRecommendationSet | undefined {
  const r = record(parsed);
  if (!Array.isArray(r.recommendations) || r.recommendations.length === 0) return undefined;
  const recommendations = r.recommendations.map((entry): GameRecommendation => {
    const rec = record(entry);
    const appId = asText(rec.appId);
    return {
      appId,
      appName: textOr(rec.appName, apps.find((app) => app.id === appId)?.name ?? 'Featured Title'),
      matchScore: typeof rec.matchScore === 'number' && Number.isFinite(rec.matchScore) ? clamp(rec.matchScore) : 85,
      headlineReason: textOr(rec.headlineReason, 'Great match for your selected playstyle.'),
      keyHighlights: textListOr(rec.keyHighlights, ['Active playtest builds available']),
      suggestedPlayStyle: textOr(rec.suggestedPlayStyle, 'Casual play session'),
    };
  });
  return {
    topPickAppId: textOr(r.topPickAppId, recommendations[0].appId || apps[0].id),
    summaryRationale: textOr(r.summaryRationale, 'Here are the top games matching your preferences in Tovren Launcher.'),
    recommendations,
    suggestedFollowUpQuestions: textListOr(r.suggestedFollowUpQuestions, [
      'Which game has the highest reward bounty?',
      'What can I play in under 20 minutes?',
      'Show games with controller support',
    ]),
  };
}

// Array.prototype.sort is stable, so equal titles keep their catalogue order.
function orderForVibe(apps: CatalogApp[], vibe: string): CatalogApp[] {
  const first = (test: (app: CatalogApp) => boolean) => (a: CatalogApp, b: CatalogApp) => Number(test(b)) - Number(test(a));
  const copy = [...apps];
  if (vibe === 'high_bounty') return copy.sort((a, b) => bountyOf(b) - bountyOf(a));
  if (vibe === 'greenlight') return copy.sort(first((app) => !!app.greenlightPitch));
  return copy.sort(first((app) => !!app.isFollowed));
}

function recommendationFallback(apps: CatalogApp[], vibe = ''): GameRecommendationSet {
  const picks = orderForVibe(apps, vibe).slice(0, 4);
  return {
    topPickAppId: picks[0]?.id ?? '',
    summaryRationale: 'Handpicked selections from the Tovren Launcher library tailored to your current session.',
    recommendations: picks.map((app, i) => {
      const bounty = bountyOf(app);
      return {
        appId: app.id,
        appName: app.name,
        matchScore: Math.max(70, 95 - 7 * i),
        headlineReason: app.tagline || (bounty > 0 ? `Active +${bounty} TovrenBucks bounty` : 'Popular indie title'),
        keyHighlights: app.tags?.length ? app.tags.slice(0, 3) : ['Community Favorite'],
        suggestedPlayStyle: bounty > 0 ? 'Playtest and claim bounty' : 'Casual session',
      };
    }),
    suggestedFollowUpQuestions: ['Which games have active TovrenBucks bounties?', 'Show me games with multiplayer co-op', 'What is newest in the Greenlight arena?'],
  };
}

export async function recommendGames(deps: JsonTaskDeps, request: RecommendGamesRequest): Promise<GameRecommendationSet> {
  const { apps } = request;
  if (apps.length === 0) {
    return { topPickAppId: '', summaryRationale: 'No games are currently available in the catalog.', recommendations: [], suggestedFollowUpQuestions: [] };
  }
  return runJsonTask(deps, {
    method: 'recommendGames',
    prefix: 'rec-',
    prompt: buildRecommendationPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readRecommendations(parsed, apps),
    fallback: () => recommendationFallback(apps, request.vibe),
  });
}

function buildSearchPrompt(apps: CatalogApp[], query: string): string {
  const games = apps.map((app) => ({ id: app.id, name: app.name, tagline: app.tagline, tags: app.tags, description: (app.description ?? '').slice(0, 160) }));
  return [
    `Rank the relevance of each game to this player search query: "${query.trim()}".`,
    '',
    'GAMES:',
    JSON.stringify(games, null, 2),
    '',
    'Assign each game a relevance score from 0 to 100 and a 1-sentence explanation of why it matches.',
    'Only include games with score >= 50.',
    '',
    'Return ONLY a JSON array with this structure:',
    '[\n  { "appId": "string", "matchScore": 85, "reason": "string" }\n]',
  ].join('\n');
}

export function keywordSearch(apps: CatalogApp[], query: string): SemanticSearchResult {
  const needle = query.toLowerCase();
  const has = (text: string | undefined) => (text ?? '').toLowerCase().includes(needle);
  const matches: SemanticMatch[] = [];
  for (const app of apps) {
    let score = 0;
    let reason = 'Relevant title';
    if (has(app.name)) {
      score += 60;
      reason = `Matches title "${app.name}"`;
    }
    if (has(app.tagline)) {
      score += 30;
      reason = `Matches tagline: "${app.tagline}"`;
    }
    if ((app.tags ?? []).some(has)) {
      score += 35;
      reason = 'Matches genre tag';
    }
    if (score >= 50) matches.push({ appId: app.id, matchScore: Math.min(score, 99), reason });
  }
  return { matches };
}

function readSearchMatches(parsed: unknown): SemanticSearchResult {
  if (!Array.isArray(parsed)) return { matches: [] };
  return {
    matches: parsed.map((entry) => {
      const r = record(entry);
      return { appId: asText(r.appId), matchScore: numberOr(r.matchScore, 70), reason: textOr(r.reason, 'Semantic match') };
    }),
  };
}

export async function semanticSearch(deps: JsonTaskDeps, { apps, query, signal }: SemanticSearchRequest): Promise<SemanticSearchResult> {
  if (!query || query.trim() === '' || apps.length === 0) return { matches: [] };
  return runJsonTask(deps, {
    method: 'semanticSearch',
    prefix: 'sem-',
    prompt: buildSearchPrompt(apps, query),
    signal,
    accept: readSearchMatches,
    fallback: () => keywordSearch(apps, query),
    warn: false,
  });
}
