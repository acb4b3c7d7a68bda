// A title's community polls: the vote applied before the web
// API answers, what a card shows, and the checks of a new poll.
import type { NewPoll, Poll, PollVoteReply } from '../../frame/api/types';

const MIN_POLL_OPTIONS = 2;
const MAX_POLL_OPTIONS = 10;
export const QUESTION_MAX = 200;
export const NOTES_MAX = 500;
export const OPTION_MAX = 100;

// A missing count is taken as the one vote being withdrawn.
const lowered = (votes: Record<string, number>, id: string) => Math.max(0, (votes[id] ?? 1) - 1);

// The poll after a click on an option, before the web API has answered: a click on a chosen
// option withdraws it; a single-choice poll moves the vote; a multi-select poll adds it.
export function applyLocalVote(poll: Poll, optionId: string): Poll {
  const votes = { ...poll.votes };
  let total = poll.totalVotes;
  let chosen = poll.userVotedOptionIds;
  if (chosen.includes(optionId)) {
    votes[optionId] = lowered(votes, optionId);
    total = Math.max(0, total - 1);
    chosen = chosen.filter((id) => id !== optionId);
  } else {
    if (!poll.allowMultiple) {
      for (const id of chosen) {
        votes[id] = lowered(votes, id);
        total = Math.max(0, total - 1);
      }
      chosen = [];
    }
    votes[optionId] = (votes[optionId] ?? 0) + 1;
    total += 1;
    chosen = [...chosen, optionId];
  }
  return { ...poll, votes, totalVotes: total, userVotedOptionIds: chosen };
}

// The web API's counts after a vote replace the page's guess; what the reply leaves out stays.
export function applyVoteReply(poll: Poll, reply: PollVoteReply): Poll {
  return {
    ...poll,
    votes: reply.votes ?? poll.votes,
    totalVotes: reply.totalVotes ?? poll.totalVotes,
    userVotedOptionIds: reply.userVotedOptionIds ?? poll.userVotedOptionIds,
  };
}

export function optionStats(poll: Poll, optionId: string): { count: number; percent: number } {
  const n = poll.votes[optionId] ?? 0;
  return { count: n, percent: poll.totalVotes > 0 ? Math.round((n / poll.totalVotes) * 100) : 0 };
}

export function openPolls(polls: Poll[]): Poll[] {
  return polls.filter((poll) => !poll.isClosed);
}

export function countText(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

export function votingKey(pollId: string, optionId: string): string {
  return `${pollId}_${optionId}`;
}

export interface PollDraft {
  question: string;
  notes: string;
  options: string[];
  allowMultiple: boolean;
}

export const EMPTY_POLL_DRAFT: PollDraft = { question: '', notes: '', options: ['', ''], allowMultiple: false };

export function canPublish(draft: PollDraft, submitting: boolean): boolean {
  return !submitting && draft.question.trim() !== '' && draft.options.filter((option) => option.trim() !== '').length >= MIN_POLL_OPTIONS;
}

// The request to send, or the reason the draft cannot be sent.
export function pollRequest(appId: string, draft: PollDraft): { request: NewPoll } | { error: string } {
  const question = draft.question.trim();
  if (question.length < 3) return { error: 'Please provide a question with at least 3 characters.' };
  const options = draft.options.map((option) => option.trim()).filter((option) => option !== '');
  if (options.length < MIN_POLL_OPTIONS) return { error: 'A poll must have at least 2 valid options.' };
  const notes = draft.notes.trim();
  return { request: { appId, question, ...(notes ? { description: notes } : {}), options, allowMultiple: draft.allowMultiple } };
}

export const canAddOption = (options: string[]) => options.length < MAX_POLL_OPTIONS;
export const canRemoveOption = (options: string[]) => options.length > MIN_POLL_OPTIONS;
