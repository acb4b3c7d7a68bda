// Store copy: a storefront listing, a channel announcement and playtest objectives for a title.
import { asText, lineWhen, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

export interface StoreListingDraft {
  taglines: string[];
  selectedTagline: string;
  // Markdown.
  description: string;
  gameplayPillars: string[];
  suggestedTags: string[];
  targetAudience: string;
}

export interface AnnouncementDraft {
  channel: string;
  announcementType: string;
  title: string;
  formattedContent: string;
}

export interface StoreListingRequest {
  appName: string;
  currentTagline?: string;
  currentDescription?: string;
  currentTags?: string[];
  engine?: string;
  tone?: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

export interface AnnouncementRequest {
  appName: string;
  // "discord", "steam" or "social".
  channel: string;
  // "new_build", "milestone", "bounty" or "patch".
  announcementType: string;
  versionNumber?: string;
  highlights?: string;
  bountyAmount?: number;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

export interface PlaytestObjectivesRequest {
  appName: string;
  description?: string;
  tags?: string[];
  recentBugsOrFeedback?: string[];
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

const DEFAULT_TAGLINE = 'An exciting new indie experience.';

const LISTING_TEMPLATE = `{
  "taglines": ["string", "string", "string"],
  "selectedTagline": "string (the best of the taglines)",
  "description": "string (Markdown)",
  "gameplayPillars": ["string", "string", "string"],
  "suggestedTags": ["string"],
  "targetAudience": "string"
}`;

function buildStoreListingPrompt(request: StoreListingRequest): string {
  const tags = request.currentTags ?? [];
  return [
    'You are a Principal Game Copywriter and Steam/Storefront Marketing Strategist.',
    `Write an optimized storefront listing for the game "${request.appName}".`,
    '',
    'GAME CONTEXT:',
    `- Title: ${request.appName}`,
    lineWhen(request.currentTagline, () => `- Current Tagline: ${request.currentTagline}`),
    lineWhen(request.currentDescription, () => `- Current Description: ${request.currentDescription}`),
    tags.length > 0 ? `- Current Tags: ${tags.join(', ')}` : '',
    lineWhen(request.engine, () => `- Engine: ${request.engine}`),
    `- Desired Tone: ${request.tone ?? 'Punchy & Engaging'}`,
    '',
    'INSTRUCTIONS:',
    '1. Write 3 punchy, high-converting taglines and designate the best one as selectedTagline.',
    '2. Write a Markdown description with an opening hook paragraph and the sections "Core Gameplay", "Key Features" (3-5 bullet points) and "Playtest Vision".',
    '3. Define 3 gameplay pillars.',
    '4. Suggest 6-8 tags for discovery algorithms.',
    '5. Name the primary target audience.',
    '',
    'Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown outside the JSON:',
    LISTING_TEMPLATE,
  ].join('\n');
}

function readStoreListing(parsed: unknown, request: StoreListingRequest): StoreListingDraft {
  const r = record(parsed);
  const given = Array.isArray(r.taglines) && r.taglines.length > 0 ? textListOr(r.taglines, []) : undefined;
  const selected = textOr(r.selectedTagline, '');
  const taglines = given ?? [selected || request.currentTagline || DEFAULT_TAGLINE];
  return {
    taglines,
    selectedTagline: selected || given?.[0] || request.currentTagline || DEFAULT_TAGLINE,
    description: textOr(r.description, request.currentDescription ?? ''),
    gameplayPillars: textListOr(r.gameplayPillars, []),
    suggestedTags: textListOr(r.suggestedTags, request.currentTags ?? []),
    targetAudience: textOr(r.targetAudience, 'Indie game enthusiasts'),
  };
}

function storeListingFallback(request: StoreListingRequest): StoreListingDraft {
  const { appName } = request;
  const taglines = [request.currentTagline || `Experience high-octane gameplay in ${appName}.`, `Team up and conquer the challenges of ${appName}.`, 'A fresh take on indie gameplay built for playtesters.'];
  const template = [
    `Welcome to ${appName}!`,
    '### Core Gameplay',
    'Jump into the action and playtest the latest builds with the community.',
    '### Key Features',
    '- Engaging real-time gameplay\n- Full matchmaking integration\n- Active developer updates',
  ].join('\n\n');
  const tags = request.currentTags ?? [];
  return {
    taglines,
    selectedTagline: taglines[0],
    description: request.currentDescription || template,
    gameplayPillars: ['Core Mechanics', 'Player Freedom', 'Dynamic Environments'],
    suggestedTags: tags.length > 0 ? tags : ['Action', 'Indie', 'Playtest'],
    targetAudience: 'Indie gamers and community playtesters',
  };
}

export function generateStoreListing(deps: JsonTaskDeps, request: StoreListingRequest): Promise<StoreListingDraft> {
  return runJsonTask(deps, {
    method: 'generateStoreListing',
    prefix: 'store-',
    prompt: buildStoreListingPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readStoreListing(parsed, request),
    fallback: () => storeListingFallback(request),
  });
}

const ANNOUNCEMENT_GUIDES: Readonly<Record<string, string>> = {
  discord: 'Use Discord markdown (bold headers, emojis like 🚀 🔥 🎮, bullet points, role mentions like @everyone or @Playtesters, and clear download instructions).',
  steam: 'Use Steam community news format with structured sections: [h1] Headline [/h1], [b] Bold subheadings [/b], [list] bullet points [/list], and playtest feedback callouts.',
  social: 'Punchy 280-character Twitter/X style with engaging hook, hashtags (e.g. #indiedev #gamedev #playtest), emojis, and a clear call-to-action link placeholder.',
};

function announcementEvent(request: AnnouncementRequest): string {
  const version = request.versionNumber ?? '1.0.0';
  switch (request.announcementType) {
    case 'new_build':
      return `New playable build v${version} is now live on Tovren Launcher`;
    case 'milestone':
      return `Major development milestone (Alpha/Beta) reached for ${request.appName}`;
    case 'bounty':
      return `Matchmaking playtest bounty active (+${request.bountyAmount || 50} TovrenBucks per match)`;
    case 'patch':
      return `Patch & hotfix notes for build v${version}`;
    default:
      return request.announcementType;
  }
}

function buildAnnouncementPrompt(request: AnnouncementRequest): string {
  const guide = Object.hasOwn(ANNOUNCEMENT_GUIDES, request.channel) ? ANNOUNCEMENT_GUIDES[request.channel] : '';
  return [
    'You are a Community Manager and Social Media Lead for game studios.',
    `Write a high-impact announcement for the game "${request.appName}".`,
    '',
    `CHANNEL: ${request.channel.toUpperCase()}${guide ? ` (${guide})` : ''}`,
    `EVENT: ${announcementEvent(request)}`,
    lineWhen(request.highlights, () => `SPECIFIC HIGHLIGHTS / NOTES:\n${request.highlights}`),
    lineWhen(request.bountyAmount, () => `TOVRENBUCKS BOUNTY: +${request.bountyAmount} TovrenBucks`),
    '',
    'Return ONLY a valid JSON object matching this exact structure with no extra text or markdown outside the JSON:',
    `{
  "channel": ${JSON.stringify(request.channel)},
  "announcementType": ${JSON.stringify(request.announcementType)},
  "title": "string (a catchy headline)",
  "formattedContent": "string (the full announcement, formatted for the channel)"
}`,
  ].join('\n');
}

function readAnnouncement(parsed: unknown, request: AnnouncementRequest): AnnouncementDraft {
  const r = record(parsed);
  return {
    channel: request.channel,
    announcementType: request.announcementType,
    title: textOr(r.title, `${request.appName} - New Update Live!`),
    formattedContent: textOr(r.formattedContent, `New build available for ${request.appName}! Download now on Tovren Launcher.`),
  };
}

function announcementFallback(request: AnnouncementRequest): AnnouncementDraft {
  const { appName } = request;
  const version = request.versionNumber ?? '1.0.0';
  const highlights = request.highlights && request.highlights.trim() !== '' ? request.highlights : '- Gameplay balance and bug fixes\n- Performance improvements';
  const content =
    request.channel === 'discord'
      ? [
          '🚨 **PLAYTEST UPDATE LIVE!** 🚨',
          `Hey @Playtesters, a brand new build for **${appName}** (v${version}) is now ready to download on Tovren Launcher!`,
          `**What's New:**\n${highlights}`,
          `👉 Jump into the launcher, launch **${appName}**, and let us know your feedback in #chat!`,
        ].join('\n\n')
      : `New update available for ${appName}! Build v${version} is now live on Tovren Launcher with gameplay updates and balance tuning. Download and test today!`;
  return { channel: request.channel, announcementType: request.announcementType, title: `🚀 ${appName} - ${announcementEvent(request)}`, formattedContent: content };
}

export function generateAnnouncement(deps: JsonTaskDeps, request: AnnouncementRequest): Promise<AnnouncementDraft> {
  return runJsonTask(deps, {
    method: 'generateAnnouncement',
    prefix: 'ann-',
    prompt: buildAnnouncementPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readAnnouncement(parsed, request),
    fallback: () => announcementFallback(request),
  });
}

export const FALLBACK_OBJECTIVES: readonly string[] = [
  'Complete a full match or level from start to finish without crashes.',
  'Test weapon and ability balance in combat encounters.',
  'Verify user interface and keybindings responsiveness.',
  'Submit feedback in the launcher on overall pacing and difficulty.',
];

function buildObjectivesPrompt(request: PlaytestObjectivesRequest): string {
  const recent = (request.recentBugsOrFeedback ?? []).slice(0, 5);
  return [
    'You are a Lead QA Director and Playtest Coordinator.',
    `Generate 4 to 6 specific, actionable, and measurable playtest objectives for players trying "${request.appName}".`,
    '',
    'GAME OVERVIEW:',
    (request.description ?? '').slice(0, 300) || request.appName,
    `Tags: ${(request.tags ?? []).join(', ')}`,
    '',
    recent.length > 0 ? `RECENT PLAYER FEEDBACK / BUGS TO VERIFY:\n${recent.map((entry) => `- ${entry}`).join('\n')}` : '',
    '',
    'INSTRUCTIONS:',
    'Provide clear objectives that help developers validate core loops, balance, and stability.',
    'e.g. "Complete a 3-wave encounter using only secondary weapons to test ammo economy."',
    '',
    'Return ONLY a JSON array of strings:',
    '["Objective 1", "Objective 2", "Objective 3", "Objective 4"]',
  ].join('\n');
}

function readObjectives(parsed: unknown): string[] | undefined {
  return Array.isArray(parsed) && parsed.length > 0 ? parsed.map(asText) : undefined;
}

export function generatePlaytestObjectives(deps: JsonTaskDeps, request: PlaytestObjectivesRequest): Promise<string[]> {
  return runJsonTask(deps, {
    method: 'generatePlaytestObjectives',
    prefix: 'obj-',
    prompt: buildObjectivesPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: readObjectives,
    fallback: () => [...FALLBACK_OBJECTIVES],
  });
}
