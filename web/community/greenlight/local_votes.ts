// The pitch votes cast on this device, per user, so that a voted pitch stays out of that user's
// queue even when the web API did not take the vote; such a vote is marked not sent.
import type { PitchVoteChoice } from '../../frame/api/types';
import { pageStorage, readJson, type KeyValueStorage } from '../../frame/storage/page_storage';

const LOCAL_PITCH_VOTES_KEY = 'tovren_launcher_local_pitch_votes';

interface LocalPitchVote {
  choice: PitchVoteChoice;
  feedback: string;
  // Set (false) when the web API did not take the vote.
  sent?: false;
}

// Older entries hold a plain string: "voted", or the feedback itself.
type StoredPitchVote = LocalPitchVote | string;
export type LocalPitchVotes = Record<string, StoredPitchVote>;

const localVotesKey = (userId?: string | null) => (userId ? `${LOCAL_PITCH_VOTES_KEY}_${userId}` : LOCAL_PITCH_VOTES_KEY);

export function loadLocalPitchVotes(userId?: string | null, storage: KeyValueStorage = pageStorage): LocalPitchVotes {
  const value = readJson(storage, localVotesKey(userId));
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as LocalPitchVotes) : {};
}

export function saveLocalPitchVote(pitchId: string, feedback: string, choice: PitchVoteChoice, userId?: string | null, storage: KeyValueStorage = pageStorage, sent = true): void {
  try {
    const votes = loadLocalPitchVotes(userId, storage);
    votes[pitchId] = sent ? { choice, feedback } : { choice, feedback, sent: false };
    storage.setItem(localVotesKey(userId), JSON.stringify(votes));
  } catch {
    // A vote that cannot be kept on the device is still shown as cast.
  }
}

const CHOICES: readonly string[] = ['would_play', 'might_play', 'would_not_play'] satisfies PitchVoteChoice[];
const isChoice = (value: unknown): value is PitchVoteChoice => typeof value === 'string' && CHOICES.includes(value);

// What an entry says about the vote: a legacy string, like a choice this page does not know,
// counts as "would play".
export function readLocalVote(entry: unknown): { choice: PitchVoteChoice; feedback: string | undefined } {
  if (typeof entry === 'object' && entry !== null) {
    const vote = entry as Record<string, unknown>;
    return { choice: isChoice(vote.choice) ? vote.choice : 'would_play', feedback: typeof vote.feedback === 'string' ? vote.feedback : undefined };
  }
  return { choice: 'would_play', feedback: typeof entry === 'string' && entry !== 'voted' ? entry : undefined };
}

export const hasLocalVote = (votes: LocalPitchVotes, pitchId: string) => Object.hasOwn(votes, pitchId);
