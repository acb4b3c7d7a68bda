// The "What Should I Play?" dialog's presets and examples, and what it derives from an answer.
import type { GameRecommendation, GameRecommendationSet } from '../../frame/ai/ai_recommend';
import type { CatalogApp } from '../../frame/catalog/types';
import type { IconName } from '../../frame/ui/Icon';

export const VIBE_PRESETS: readonly { id: string; label: string; icon: IconName }[] = [
  { id: 'quick_burst', label: 'Quick 15-Min Burst', icon: 'zap' },
  { id: 'coop_friends', label: 'Co-Op Squad Play', icon: 'users' },
  { id: 'high_bounty', label: 'High Bounty Rewards', icon: 'coins' },
  { id: 'hardcore', label: 'Hardcore & Tactical', icon: 'shieldAlert' },
  { id: 'relaxing', label: 'Cozy & Atmospheric', icon: 'coffee' },
  { id: 'greenlight', label: 'Greenlight Pitches', icon: 'rocket' },
];

export const OPENING_VIBE = 'quick_burst';

export const RECOMMEND_EXAMPLE_QUERIES = [
  'Something with fast-paced movement and guns',
  'A chill game I can play while listening to a podcast',
  'What game gives me the best TovrenBucks bounty right now?',
  'Tactical squad game with voice chat',
  'An indie game with unique art style and mechanics',
] as const;

export interface RecommendationView {
  topTitle: CatalogApp | undefined;
  topRecommendation: GameRecommendation | undefined;
  further: GameRecommendation[];
}

export function recommendationView(result: GameRecommendationSet, apps: readonly CatalogApp[]): RecommendationView {
  const topTitle = result.topPickAppId ? apps.find((app) => app.id === result.topPickAppId) : undefined;
  const topRecommendation = result.recommendations.find((entry) => entry.appId === result.topPickAppId) ?? result.recommendations[0];
  const excluded = topTitle ? topTitle.id : topRecommendation?.appId;
  return { topTitle, topRecommendation, further: result.recommendations.filter((entry) => entry.appId !== excluded) };
}

// The banner text the catalogue shows for the handed-over picks.
export function picksFilterLabel(selectedVibe: string | null, wish: string): string {
  if (selectedVibe) return VIBE_PRESETS.find((preset) => preset.id === selectedVibe)?.label ?? 'AI Recommended';
  return wish.trim() !== '' ? wish.trim() : 'AI Picks';
}

export function copilotPrompt(wish: string): string {
  return wish.trim() !== ''
    ? `Help me find a game to play. I'm looking for: ${wish.trim()}`
    : 'Give me personalized game recommendations based on my library and current playtest bounties.';
}

export const bountyOf = (app: CatalogApp) => (typeof app.matchmakingBounty === 'number' && app.matchmakingBounty > 0 ? app.matchmakingBounty : 0);

// The footer of a further pick: its bounty, else its first tag, else "Game".
export function furtherFooter(app: CatalogApp): { bounty: number } | { label: string } {
  if (bountyOf(app) > 0) return { bounty: bountyOf(app) };
  const tag = Array.isArray(app.tags) ? app.tags.find((entry) => typeof entry === 'string' && entry !== '') : undefined;
  return { label: tag ?? 'Game' };
}
