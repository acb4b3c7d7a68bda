// How the presence, beacon, feedback, task, poll and Greenlight records of the web API (and the
// page's kept copies of tasks) are read (see decode/fields).
import * as v from 'valibot';
import {
  count,
  flag,
  id,
  listOf,
  nullableText,
  oneOf,
  optionalCount,
  optionalFlag,
  optionalNullableText,
  optionalOneOf,
  optionalOrNull,
  optionalText,
  optionalTextList,
  record,
  requiredNumber,
  text,
  textList,
} from '../decode/fields';

const ActivityRecord = record({
  type: oneOf(['playing', 'developing'], 'playing'),
  text: text(),
  appId: optionalText(),
  sessionId: optionalText(),
  joinable: optionalFlag(),
  currentPlayers: optionalCount(),
  maxPlayers: optionalCount(),
});
export type Activity = v.InferOutput<typeof ActivityRecord>;
// Absent or unreadable activity is idle.
export const optionalActivity = () => optionalOrNull(ActivityRecord);

export const MatchBeaconRecord = record({
  id: id(),
  appId: text(),
  appName: text(),
  appIconUrl: text(),
  sessionId: text(),
  isHost: flag(),
  hasClaimed: flag(),
  hostDisplayName: text(),
  bountyBucks: count(),
  mode: text(),
  region: text(),
  currentPlayers: count(),
  maxPlayers: count(),
});
export type MatchBeacon = v.InferOutput<typeof MatchBeaconRecord>;

export const BountyClaimRecord = record({ bucksAwarded: count(), appName: optionalText(), newBalance: optionalCount() });
export type BountyClaim = v.InferOutput<typeof BountyClaimRecord>;

const FEEDBACK_CATEGORIES = ['feature', 'bug', 'gameplay', 'balance', 'art_audio', 'other'] as const;
const FEEDBACK_STATUSES = ['open', 'reviewed', 'in_progress', 'archived'] as const;

// A feedback without a category is "other"; one without a status has not been looked at yet.
export const FeedbackItemRecord = record({
  id: id(),
  // Null: about the launcher itself.
  appId: nullableText(),
  category: oneOf(FEEDBACK_CATEGORIES, 'other'),
  title: text(),
  content: text(),
  status: oneOf(FEEDBACK_STATUSES, 'open'),
  devNotes: optionalText(),
  adminNotes: optionalText(),
  userId: optionalText(),
  userName: optionalText(),
  userEmail: optionalText(),
  createdAt: optionalText(),
  source: optionalText(),
});
export type FeedbackItem = v.InferOutput<typeof FeedbackItemRecord>;

export const DeveloperTaskRecord = record({
  id: id(),
  appId: text(),
  taskNumber: optionalCount(),
  taskKey: optionalText(),
  title: text(),
  description: optionalNullableText(),
  status: oneOf(['todo', 'in_progress', 'review', 'done'], 'todo'),
  priority: oneOf(['critical', 'high', 'medium', 'low'], 'medium'),
  category: oneOf(['feature', 'bug', 'art', 'sound', 'design', 'polish'], 'feature'),
  assignedToUserId: optionalNullableText(),
  createdByUserId: optionalNullableText(),
  createdByName: optionalText(),
  orderIndex: optionalCount(),
  branchOrTag: optionalNullableText(),
  createdAt: optionalText(),
  updatedAt: optionalText(),
});
export type DeveloperTask = v.InferOutput<typeof DeveloperTaskRecord>;

const PollOptionRecord = record({ id: id(), text: text() });
const voteCounts = () => v.fallback(v.optional(v.record(v.string(), requiredNumber())), undefined);

// What a poll card needs is always there: counts, choices and flags missing or unreadable read
// as none, zero and false.
export const PollRecord = record({
  id: id(),
  appId: text(),
  question: text(),
  description: optionalText(),
  options: listOf(PollOptionRecord),
  votes: v.fallback(v.record(v.string(), requiredNumber()), (): Record<string, number> => ({})),
  totalVotes: count(),
  userVotedOptionIds: textList(),
  allowMultiple: flag(),
  isClosed: flag(),
  creatorName: text(),
  createdAt: text(),
});
export type Poll = v.InferOutput<typeof PollRecord>;

export const PollVoteReplyRecord = record({ votes: voteCounts(), totalVotes: optionalCount(), userVotedOptionIds: optionalTextList() });
export type PollVoteReply = v.InferOutput<typeof PollVoteReplyRecord>;

// One version of one title's pitch, as the web API lists it.
export const GreenlightPitchRecord = record({
  id: id(),
  appId: text(),
  appName: optionalText(),
  appIconUrl: optionalText(),
  appBannerUrl: optionalText(),
  appTags: optionalTextList(),
  title: text(),
  summary: optionalText(),
  // Plain text with line breaks, never markup.
  pitchText: optionalText(),
  trailerUrl: optionalText(),
  mediaUrls: optionalTextList(),
  status: optionalOneOf(['active', 'draft', 'archived']),
  versionNumber: optionalCount(),
  voteCount: optionalCount(),
  hasVoted: optionalFlag(),
  userVoteChoice: optionalOneOf(['would_play', 'might_play', 'would_not_play']),
  userVoteFeedback: optionalText(),
  createdAt: optionalText(),
  updatedAt: optionalText(),
});
export type GreenlightPitch = v.InferOutput<typeof GreenlightPitchRecord>;

// One player's recorded vote on a pitch version.
export const PitchVoteRecord = record({
  id: id(),
  userDisplayName: optionalText(),
  choice: oneOf(['would_play', 'might_play', 'would_not_play'], 'would_play'),
  feedbackText: optionalText(),
  createdAt: optionalText(),
});
export type PitchVote = v.InferOutput<typeof PitchVoteRecord>;

export const PitchVoteResultRecord = record({
  success: optionalFlag(),
  voteCount: optionalCount(),
  bucksAwarded: optionalCount(),
  newBalance: optionalCount(),
  error: optionalText(),
});
export type PitchVoteResult = v.InferOutput<typeof PitchVoteResultRecord>;
