// The arena's rules: completing pitches from the catalogue and the local votes, the voting queue,
// the verdicts, feedback chips, and how a vote moves the queue and credits the voter.
import type { CurrentUser, GreenlightPitch, PitchVoteChoice, PitchVoteResult } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { hasLocalVote, readLocalVote, type LocalPitchVotes } from './local_votes';

export const VOTE_REWARD_XQ = 10;
export const VOTE_GOAL = 50;

export type VerdictTone = 'red' | 'amber' | 'green';

export const VOTE_CHOICES: readonly { choice: PitchVoteChoice; button: string; word: string; verdict: string; tone: VerdictTone }[] = [
  { choice: 'would_not_play', button: 'I would NOT play this', word: 'Negative', verdict: 'I would NOT play this', tone: 'red' },
  { choice: 'might_play', button: 'I MIGHT play this', word: 'Neutral', verdict: 'I MIGHT play this', tone: 'amber' },
  { choice: 'would_play', button: 'I WOULD play this', word: 'Positive', verdict: 'I WOULD play this!', tone: 'green' },
];

export const PITCH_FEEDBACK_CHIPS = [
  '🔥 Brilliant concept',
  '🎮 Core gameplay looks crisp',
  '🎨 Art style is phenomenal',
  '👥 Needs co-op / multiplayer',
  '⚡ High competitive potential',
  '⚖️ Watch out for balance',
] as const;

const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);
const tags = (value: unknown) => (Array.isArray(value) && value.length > 0 ? (value as string[]) : undefined);
const titleOf = (apps: readonly CatalogApp[], appId: string) => apps.find((app) => app.id === appId);

function withLocalVote(pitch: GreenlightPitch, local: LocalPitchVotes, serverFirst: boolean): GreenlightPitch {
  const voted = hasLocalVote(local, pitch.id);
  const vote = voted ? readLocalVote(local[pitch.id]) : undefined;
  if (!serverFirst) return { ...pitch, hasVoted: voted, userVoteChoice: vote?.choice, userVoteFeedback: vote?.feedback };
  return {
    ...pitch,
    hasVoted: pitch.hasVoted === true || voted,
    userVoteChoice: pitch.userVoteChoice ?? vote?.choice,
    userVoteFeedback: text(pitch.userVoteFeedback) ?? vote?.feedback,
  };
}

// Pitches of the web API: their own fields first, the catalogue title's where they have none.
export function completeServerPitches(pitches: readonly GreenlightPitch[], apps: readonly CatalogApp[], local: LocalPitchVotes): GreenlightPitch[] {
  return pitches.map((pitch) => {
    const app = titleOf(apps, pitch.appId);
    return withLocalVote(
      {
        ...pitch,
        appName: text(pitch.appName) ?? text(app?.name) ?? 'Untitled Game',
        appIconUrl: text(pitch.appIconUrl) ?? text(app?.iconUrl),
        appBannerUrl: text(pitch.appBannerUrl) ?? text(app?.bannerUrl),
        appTags: tags(pitch.appTags) ?? tags(app?.tags) ?? [],
      },
      local,
      true,
    );
  });
}

// The demo pitches: the catalogue title's name and images win over the demo's own.
export function completeDemoPitches(demos: readonly GreenlightPitch[], apps: readonly CatalogApp[], local: LocalPitchVotes): GreenlightPitch[] {
  return demos.map((pitch) => {
    const app = titleOf(apps, pitch.appId);
    return withLocalVote(
      {
        ...pitch,
        appName: text(app?.name) ?? pitch.appName,
        appIconUrl: text(app?.iconUrl) ?? pitch.appIconUrl,
        appBannerUrl: text(app?.bannerUrl) ?? pitch.appBannerUrl,
        appTags: tags(app?.tags) ?? pitch.appTags,
      },
      local,
      false,
    );
  });
}

export const applyLocalVotes = (demos: readonly GreenlightPitch[], local: LocalPitchVotes) => demos.map((pitch) => withLocalVote(pitch, local, false));

export const votingQueue = (pitches: readonly GreenlightPitch[]) => pitches.filter((pitch) => pitch.hasVoted !== true && pitch.status === 'active');

const currentIndex = (index: number, queueLength: number) => Math.max(0, Math.min(index, queueLength - 1));

export function currentPitch(queue: readonly GreenlightPitch[], index: number): GreenlightPitch | undefined {
  return queue.length === 0 ? undefined : queue[currentIndex(index, queue.length)];
}

export const goalPercent = (voteCount: unknown) => Math.min(100, Math.round((num(voteCount) / VOTE_GOAL) * 100));
export const progressPercent = (position: number, queueLength: number) => (queueLength === 0 ? 0 : Math.round((position / queueLength) * 100));

// The text a chip adds: without its emoji and blanks.
const chipText = (chip: string) => chip.replace(/^[^A-Za-z0-9]+/, '').trim();

export function appendChip(feedback: string, chip: string): string {
  const addition = chipText(chip);
  const current = feedback.trim();
  if (current === '') return addition;
  if (feedback.includes(addition)) return feedback;
  return `${current} • ${addition}`;
}

export const skipIndex = (index: number, queueLength: number) => (queueLength > 1 ? (index + 1) % queueLength : index);

// After a vote the same place shows the next pitch; from the last place it wraps to the first.
export const indexAfterVote = (index: number, queueLengthBefore: number) => (index >= queueLengthBefore - 1 ? 0 : index);

const countGain = (choice: string) => (choice === 'would_play' ? 1 : 0);

// The pitch with the user's vote. A vote the web API did not take (no reply) is the user's vote
// all the same, but counts for nothing.
export function votedPitch(pitch: GreenlightPitch, reply: PitchVoteResult | null, choice: PitchVoteChoice, feedback: string): GreenlightPitch {
  const replied = num(reply?.voteCount);
  return {
    ...pitch,
    hasVoted: true,
    voteCount: reply === null ? pitch.voteCount : replied !== 0 ? replied : num(pitch.voteCount) + countGain(choice),
    userVoteChoice: choice,
    userVoteFeedback: feedback === '' ? undefined : feedback,
  };
}

export const awardedXq = (reply: PitchVoteResult) => num(reply.bucksAwarded) || VOTE_REWARD_XQ;

export function verdictOf(choice: string) {
  return VOTE_CHOICES.find((entry) => entry.choice === choice) ?? VOTE_CHOICES[2];
}

export const rewardToastLine = (choice: string, pitchTitle: string) => `Voted: "${verdictOf(choice).verdict}" on "${pitchTitle}". Loading next...`;

export function isPitchManager(user: CurrentUser | null, apps: readonly CatalogApp[]): boolean {
  if (!user) return false;
  return user.globalRole === 'admin' || apps.some((app) => app.isOwner === true || (!!app.ownerId && app.ownerId === user.id));
}

// The screenshots of a pitch: its media, else its banner alone.
export function pitchPictures(pitch: GreenlightPitch): string[] {
  const media = (pitch.mediaUrls ?? []).filter((url) => url.trim() !== '');
  if (media.length > 0) return media;
  return pitch.appBannerUrl ? [pitch.appBannerUrl] : [];
}

export function postedDate(createdAt: string | undefined): string {
  if (createdAt === undefined) return '';
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : date.toLocaleDateString();
}
