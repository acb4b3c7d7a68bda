// A Greenlight pitch draft written from a title's current store text, goals and feedback.
import { lineWhen, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

export interface PitchDeckDraft {
  title: string;
  summary: string;
  hook: string;
  gameplayPillars: string[];
  // Markdown.
  pitchText: string;
  targetAudience: string;
  suggestedTags: string[];
}

export interface PitchDeckRequest {
  appName: string;
  currentTagline?: string;
  currentDescription?: string;
  tags?: string[];
  iterationNotes?: string;
  communityInsights?: string;
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

const TEMPLATE = `{
  "title": "A punchy pitch title",
  "summary": "A 1-2 sentence elevator pitch that makes players want to vote \\"Would Play\\"",
  "hook": "The single killer differentiator",
  "gameplayPillars": ["Pillar 1: Title - Brief description", "Pillar 2: Title - Brief description", "Pillar 3: Title - Brief description"],
  "pitchText": "Markdown with the sections The Vision, Core Gameplay & Pillars, Key Features, What We Need You to Test, and Vote & Shape Development",
  "targetAudience": "The target audience",
  "suggestedTags": ["Tag 1", "Tag 2", "Tag 3"]
}`;

function buildPitchDeckPrompt(request: PitchDeckRequest): string {
  const tags = request.tags ?? [];
  return [
    'You are an elite Game Publishing Director, Pitch Specialist, and Creative Director.',
    `Write a compelling, high-converting game pitch deck for Tovren Launcher Greenlight for the game "${request.appName}".`,
    '',
    'CURRENT GAME INFORMATION:',
    `- Title: ${request.appName}`,
    lineWhen(request.currentTagline, () => `- Tagline: ${request.currentTagline}`),
    lineWhen(request.currentDescription, () => `- Description: ${request.currentDescription}`),
    tags.length > 0 ? `- Tags / Genres: ${tags.join(', ')}` : '',
    lineWhen(request.iterationNotes, () => `- Version Iteration Goals: ${request.iterationNotes}`),
    lineWhen(request.communityInsights, () => `- Community Feedback Insights: ${request.communityInsights}`),
    '',
    'Generate a polished pitch submission that excites players, clearly articulates gameplay hooks, and establishes clear playtest goals.',
    '',
    'Return ONLY a valid JSON object matching this exact structure with no extra text or markdown outside the JSON:',
    TEMPLATE,
  ].join('\n');
}

const draftTitle = (appName: string) => `${appName} - Community Playtest Edition`;
const draftSummary = (request: PitchDeckRequest) => request.currentTagline || `An exciting new indie experience: ${request.appName}.`;

function readPitchDeck(parsed: unknown, request: PitchDeckRequest): PitchDeckDraft {
  const r = record(parsed);
  return {
    title: textOr(r.title, draftTitle(request.appName)),
    summary: textOr(r.summary, draftSummary(request)),
    hook: textOr(r.hook, 'Dynamic physics-driven gameplay'),
    gameplayPillars: textListOr(r.gameplayPillars, []),
    pitchText: textOr(r.pitchText, request.currentDescription ?? ''),
    targetAudience: textOr(r.targetAudience, 'Indie game enthusiasts'),
    suggestedTags: textListOr(r.suggestedTags, request.tags ?? []),
  };
}

function pitchDeckFallback(cleaned: string, request: PitchDeckRequest): PitchDeckDraft {
  return {
    title: draftTitle(request.appName),
    summary: draftSummary(request),
    hook: 'Dynamic gameplay loop',
    gameplayPillars: [],
    pitchText: cleaned,
    targetAudience: 'Indie game fans',
    suggestedTags: request.tags ?? [],
  };
}

export function generatePitchDeck(deps: JsonTaskDeps, request: PitchDeckRequest): Promise<PitchDeckDraft> {
  return runJsonTask(deps, {
    method: 'generatePitchDeck',
    prefix: 'pitch-',
    prompt: buildPitchDeckPrompt(request),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readPitchDeck(parsed, request),
    fallback: (cleaned) => pitchDeckFallback(cleaned, request),
    rejectOnRequestFailure: true,
    warn: false,
  });
}
