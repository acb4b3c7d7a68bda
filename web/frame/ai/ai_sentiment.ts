// The sentiment digest: Greenlight votes and playtester reports condensed into a score, a rating,
// strengths, pain points, requested features and next steps.
import type { FeedbackItem } from '../api/types';
import { asText, numberOr, record, runJsonTask, textListOr, textOr, type JsonTaskDeps, type OnChunk } from './ai_json_task';

export type SentimentRating = 'overwhelmingly_positive' | 'mostly_positive' | 'mixed' | 'needs_work';

export interface RequestedFeature {
  feature: string;
  // "High", "Medium" or "Low" as asked.
  requestCountEstimate: string;
  // A task category as asked; empty when the model gave none.
  suggestedCategory: string;
}

export interface SentimentDigest {
  overallScore: number;
  sentimentRating: SentimentRating | string;
  executiveSummary: string;
  positivePercentage: number;
  neutralPercentage: number;
  negativePercentage: number;
  strengths: string[];
  painPoints: string[];
  topRequestedFeatures: RequestedFeature[];
  recommendedActions: string[];
  analyzedVotesCount: number;
  analyzedFeedbackCount: number;
}

export interface SentimentVote {
  choice?: string;
  feedbackText?: string | null;
  userDisplayName?: string | null;
}

type SentimentFeedback = Pick<FeedbackItem, 'category' | 'title' | 'content'>;

export interface SentimentDigestRequest {
  appName: string;
  pitchTitle?: string;
  votes?: SentimentVote[];
  feedbacks?: SentimentFeedback[];
  onChunk?: OnChunk;
  signal?: AbortSignal;
}

export interface VoteTally {
  wouldPlay: number;
  mightPlay: number;
  wouldNotPlay: number;
  votes: number;
  positivePercentage: number;
  neutralPercentage: number;
  negativePercentage: number;
}

const REPORT_LINES = 15;
const REPORT_CONTENT_CHARS = 150;
const SUMMARY_CHARS = 200;

export function tallyVotes(votes: SentimentVote[]): VoteTally {
  const count = (choice: string) => votes.filter((vote) => vote.choice === choice).length;
  const wouldPlay = count('would_play');
  const mightPlay = count('might_play');
  const wouldNotPlay = count('would_not_play');
  const share = (n: number, none: number) => (votes.length === 0 ? none : Math.round((n / votes.length) * 100));
  return {
    wouldPlay,
    mightPlay,
    wouldNotPlay,
    votes: votes.length,
    positivePercentage: share(wouldPlay, 75),
    neutralPercentage: share(mightPlay, 20),
    negativePercentage: share(wouldNotPlay, 5),
  };
}

export function fallbackRating(positive: number): SentimentRating {
  if (positive >= 85) return 'overwhelmingly_positive';
  if (positive >= 65) return 'mostly_positive';
  if (positive >= 40) return 'mixed';
  return 'needs_work';
}

const TEMPLATE = `{
  "overallScore": number (0 to 100, based on enthusiastic versus critical feedback),
  "sentimentRating": "overwhelmingly_positive" | "mostly_positive" | "mixed" | "needs_work",
  "executiveSummary": "2-3 sentence summary of the community reception",
  "strengths": ["Strength 1", "Strength 2", "Strength 3"],
  "painPoints": ["Pain point 1", "Pain point 2"],
  "topRequestedFeatures": [
    { "feature": "Requested feature", "requestCountEstimate": "High" | "Medium" | "Low", "suggestedCategory": "feature" | "bug" | "art" | "sound" | "design" | "polish" }
  ],
  "recommendedActions": ["Action 1", "Action 2", "Action 3"]
}`;

function buildSentimentPrompt({ appName, pitchTitle, votes = [], feedbacks = [] }: SentimentDigestRequest): string {
  const tally = tallyVotes(votes);
  const comments = votes
    .filter((vote) => typeof vote.feedbackText === 'string' && vote.feedbackText.trim() !== '')
    .map((vote) => `[Vote: ${vote.choice ? vote.choice.toUpperCase() : 'VOTE'} by ${vote.userDisplayName || 'Player'}]: "${vote.feedbackText}"`);
  const reports = feedbacks
    .slice(0, REPORT_LINES)
    .map((item) => `[Playtester Feedback - Cat: ${item.category}]: "${item.title} - ${(item.content ?? '').slice(0, REPORT_CONTENT_CHARS)}"`);
  const pitch = pitchTitle ? ` (Pitch: "${pitchTitle}")` : '';
  return [
    'You are a Principal Games Producer and Audience Insights Analyst.',
    `Analyze the community voting reviews, player sentiment, and playtest bug reports for the game "${appName}"${pitch}.`,
    '',
    'VOTING STATISTICS:',
    `- Would Play: ${tally.wouldPlay} (${tally.positivePercentage}%)`,
    `- Might Play: ${tally.mightPlay} (${tally.neutralPercentage}%)`,
    `- Would Not Play: ${tally.wouldNotPlay} (${tally.negativePercentage}%)`,
    `- Total Player Reviews Analyzed: ${tally.votes}`,
    `- Playtester Reports Analyzed: ${feedbacks.length}`,
    '',
    'COMMUNITY REVIEWS & FEEDBACK:',
    comments.length > 0 ? comments.join('\n') : 'No written vote comments submitted yet.',
    '',
    'PLAYTESTER REPORTS:',
    reports.length > 0 ? reports.join('\n') : 'No playtester reports submitted yet.',
    '',
    'Return ONLY a valid JSON object matching this exact TypeScript structure with no extra text or markdown formatting outside the JSON:',
    TEMPLATE,
  ].join('\n');
}

function readFeatures(value: unknown): RequestedFeature[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry) => {
    if (typeof entry === 'string') return { feature: entry, requestCountEstimate: '', suggestedCategory: '' };
    const r = record(entry);
    return { feature: asText(r.feature), requestCountEstimate: asText(r.requestCountEstimate), suggestedCategory: asText(r.suggestedCategory) };
  });
}

function counts(tally: VoteTally, feedbacks: SentimentFeedback[]) {
  return {
    positivePercentage: tally.positivePercentage,
    neutralPercentage: tally.neutralPercentage,
    negativePercentage: tally.negativePercentage,
    analyzedVotesCount: tally.votes,
    analyzedFeedbackCount: feedbacks.length,
  };
}

function readDigest(parsed: unknown, tally: VoteTally, feedbacks: SentimentFeedback[]): SentimentDigest {
  const r = record(parsed);
  const positive = tally.positivePercentage;
  return {
    overallScore: numberOr(r.overallScore, positive),
    sentimentRating: textOr(r.sentimentRating, positive >= 80 ? 'mostly_positive' : 'mixed'),
    executiveSummary: textOr(r.executiveSummary, 'Community reaction is positive with key interest in upcoming features.'),
    ...counts(tally, feedbacks),
    strengths: textListOr(r.strengths, ['Engaging core loop']),
    painPoints: textListOr(r.painPoints, ['General balance adjustments needed']),
    topRequestedFeatures: readFeatures(r.topRequestedFeatures),
    recommendedActions: textListOr(r.recommendedActions, ['Continue playtest iterations']),
  };
}

function digestFallback(cleaned: string, appName: string, tally: VoteTally, feedbacks: SentimentFeedback[]): SentimentDigest {
  const positive = tally.positivePercentage;
  const bugs = feedbacks.filter((item) => item.category === 'bug').slice(0, 2).map((item) => item.title);
  const wishes = feedbacks.filter((item) => item.category === 'feature' || item.category === 'gameplay').slice(0, 3);
  return {
    overallScore: positive,
    sentimentRating: fallbackRating(positive),
    executiveSummary:
      cleaned.slice(0, SUMMARY_CHARS) ||
      `Analyzed ${tally.votes} Greenlight community votes (${positive}% positive) and ${feedbacks.length} playtester reports for ${appName}.`,
    ...counts(tally, feedbacks),
    strengths: ['Core game mechanics and hook', 'Strong community interest in playtesting'],
    painPoints: bugs.length > 0 ? bugs : ['Pacing and early-game onboarding polish'],
    topRequestedFeatures: wishes.map((item) => ({
      feature: item.title,
      requestCountEstimate: 'Medium',
      suggestedCategory: item.category === 'feature' ? 'feature' : 'design',
    })),
    recommendedActions: ['Triage open playtester bug reports into Kanban tasks', 'Schedule a community playtest bounty session for the next build'],
  };
}

export async function generateSentimentDigest(deps: JsonTaskDeps, request: SentimentDigestRequest): Promise<SentimentDigest> {
  const votes = request.votes ?? [];
  const feedbacks = request.feedbacks ?? [];
  const tally = tallyVotes(votes);
  const fallback = (cleaned: string) => digestFallback(cleaned, request.appName, tally, feedbacks);
  // Without a key nothing is sent: the digest is built from the counts alone.
  if (!deps.isConfigured()) return fallback('');
  return runJsonTask(deps, {
    method: 'generateSentimentDigest',
    prefix: 'sentiment-',
    prompt: buildSentimentPrompt({ ...request, votes, feedbacks }),
    onChunk: request.onChunk,
    signal: request.signal,
    accept: (parsed) => readDigest(parsed, tally, feedbacks),
    fallback,
  });
}
