// The digest dialog's rules: how a rating is shown, whose votes are read when none are given,
// the task a requested feature becomes, and the hand-over to the assistant.
import type { PitchVersionEntry } from '../../api/admin';
import type { NewDeveloperTask, PitchVote } from '../../api/types';
import type { CatalogApp } from '../../catalog/types';
import type { SentimentDigest } from '../../ai/ai_service';

export interface RatingLook {
  label: string;
  tone: string;
}

// Whole class names, so that the style build finds them.
const RATINGS: Readonly<Record<string, RatingLook>> = {
  overwhelmingly_positive: { label: 'Overwhelmingly Positive', tone: 'border-emerald-500/50 bg-emerald-500/20 text-emerald-200' },
  mostly_positive: { label: 'Mostly Positive', tone: 'border-emerald-400/40 bg-emerald-400/10 text-emerald-300' },
  mixed: { label: 'Mixed Reception', tone: 'border-amber-500/40 bg-amber-500/15 text-amber-300' },
};
const NEEDS_WORK: RatingLook = { label: 'Needs Polish / Iteration', tone: 'border-rose-500/40 bg-rose-500/15 text-rose-300' };

export const ratingLook = (rating: string): RatingLook => (Object.hasOwn(RATINGS, rating) ? RATINGS[rating] : NEEDS_WORK);

// The active version's recent votes, else the first version's.
export function pitchVotes(versions: PitchVersionEntry[]): PitchVote[] {
  const chosen = versions.find((entry) => entry.pitch?.status === 'active') ?? versions[0];
  return Array.isArray(chosen?.recentVotes) ? chosen.recentVotes : [];
}

export function featureTask(app: Pick<CatalogApp, 'id' | 'name'>, feature: string, suggestedCategory: string | undefined): NewDeveloperTask {
  return {
    appId: app.id,
    title: `[Community Request] ${feature}`,
    category: suggestedCategory || 'feature',
    priority: 'high',
    status: 'todo',
    description: [
      '### 🌟 Community Feature Request',
      `This feature was identified by Orvel Copilot as a top-requested community item from Greenlight voting reviews and playtester bug reports for **${app.name}**.`,
      '',
      '### Requirement',
      feature,
      '',
      '### Origin',
      'Greenlight Community Sentiment Digest',
    ].join('\n'),
  };
}

export function brainstormPrompt(appName: string, digest: SentimentDigest): string {
  return [
    `Let's review the community sentiment digest for ${appName} (Score: ${digest.overallScore}/100, Rating: ${digest.sentimentRating}).`,
    `Players love: ${digest.strengths.slice(0, 2).join('; ')}.`,
    `Main complaints: ${digest.painPoints.slice(0, 2).join('; ')}.`,
    'How should we prioritize game design updates and patch milestones to address this?',
  ].join('\n');
}
