// The arena's state: the pitch list and its loading, the voting mode and queue place, the visit's
// counters, the feedback box and the vote in flight with its reward toast. Only a vote the web API
// confirmed is credited; one it did not take stays the user's vote, marked not sent, with why.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { userMessage, withCause } from '../../frame/api/failures';
import type { CurrentUser, GreenlightPitch, PitchVoteChoice, PitchVoteResult } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { useMountedRef } from '../../frame/ui/useMountedRef';
import { DEMO_PITCHES } from './demo_pitches';
import { loadLocalPitchVotes, saveLocalPitchVote } from './local_votes';
import {
  appendChip,
  applyLocalVotes,
  awardedXq,
  completeDemoPitches,
  completeServerPitches,
  currentPitch,
  indexAfterVote,
  skipIndex,
  votedPitch,
  votingQueue,
} from './pitch_rules';

const TOAST_MS = 4000;

export interface RewardToastState {
  pitchTitle: string;
  xq: number;
  choice: PitchVoteChoice | string;
}

// A vote of this visit that the web API did not take, and why.
export interface UnsentVote {
  pitchId: string;
  text: string;
}

export interface ArenaOptions {
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  onOpenLogin: () => void;
  onRewardReceived: (bucks: number, newBalance: number) => void;
}

async function loadArenaPitches(apps: readonly CatalogApp[], userId: string | undefined): Promise<GreenlightPitch[]> {
  const local = loadLocalPitchVotes(userId);
  try {
    const pitches = await apiClient.fetchGreenlightPitches();
    return pitches.length > 0 ? completeServerPitches(pitches, apps, local) : completeDemoPitches(DEMO_PITCHES, apps, local);
  } catch (error) {
    console.warn('Failed to load greenlight pitches:', error);
    return applyLocalVotes(DEMO_PITCHES, local);
  }
}

export function useGreenlightArena({ apps, currentUser, onOpenLogin, onRewardReceived }: ArenaOptions) {
  const [pitches, setPitches] = useState<GreenlightPitch[]>([]);
  const [loading, setLoading] = useState(true);
  const [votingMode, setVotingMode] = useState(false);
  const [index, setIndex] = useState(0);
  const [votesCast, setVotesCast] = useState(0);
  const [xqEarned, setXqEarned] = useState(0);
  const [feedback, setFeedback] = useState('');
  const [mediaIndex, setMediaIndex] = useState(0);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [toast, setToast] = useState<RewardToastState | null>(null);
  const [unsent, setUnsent] = useState<UnsentVote[]>([]);

  const alive = useMountedRef();
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(toastTimer.current), []);

  const userId = currentUser?.id;
  // The pitches and their votes are the account's; only the latest load lands.
  const scope = useReplyScope(userId ?? null);
  const reload = useCallback(async () => {
    const ticket = scope.begin('load');
    setLoading(true);
    const list = await loadArenaPitches(apps, userId);
    if (!ticket.current()) return;
    setPitches(list);
    setLoading(false);
  }, [apps, userId, scope]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const queue = votingQueue(pitches);
  const current = currentPitch(queue, index);

  const clearPitchInput = () => {
    setError(null);
    setFeedback('');
    setMediaIndex(0);
  };

  const startVoting = () => {
    if (!currentUser) {
      onOpenLogin();
      return;
    }
    setIndex(0);
    clearPitchInput();
    setVotingMode(true);
  };

  const skip = () => {
    clearPitchInput();
    setIndex((i) => skipIndex(i, queue.length));
  };

  const showToast = (next: RewardToastState) => {
    clearTimeout(toastTimer.current);
    setToast(next);
    toastTimer.current = setTimeout(() => {
      if (alive.current) setToast(null);
    }, TOAST_MS);
  };

  const castVote = async (choice: PitchVoteChoice) => {
    const pitch = current;
    if (!pitch) return;
    if (!currentUser) {
      onOpenLogin();
      return;
    }
    setSubmitting(true);
    setError(null);
    const feedbackText = feedback.trim();
    const queueLengthBefore = queue.length;
    let reply: PitchVoteResult | null;
    let refusal: unknown = null;
    try {
      reply = (await apiClient.voteGreenlightPitch(pitch.id, feedbackText === '' ? undefined : feedbackText, choice)) ?? {};
    } catch (failure) {
      console.warn('Vote not sent, kept on this device:', failure);
      reply = null;
      refusal = failure;
    }
    // Kept even when the arena was left meanwhile: the user cast it.
    try {
      saveLocalPitchVote(pitch.id, feedbackText, choice, currentUser.id, undefined, reply !== null);
      setPitches((list) => list.map((entry) => (entry.id === pitch.id ? votedPitch(entry, reply, choice, feedbackText) : entry)));
      if (reply === null) {
        const text = withCause(`Your vote on "${pitch.title}" was not sent`, refusal);
        setUnsent((list) => [...list.filter((entry) => entry.pitchId !== pitch.id), { pitchId: pitch.id, text }]);
      } else {
        const xq = awardedXq(reply);
        // The shell's callback of the voter's account, which leaves another account's balance alone.
        if (typeof reply.newBalance === 'number') onRewardReceived(xq, reply.newBalance);
        showToast({ pitchTitle: pitch.title, xq, choice });
        setVotesCast((count) => count + 1);
        setXqEarned((total) => total + xq);
      }
      setFeedback('');
      setMediaIndex(0);
      setIndex((i) => indexAfterVote(i, queueLengthBefore));
    } catch (failure) {
      setError(userMessage(failure, 'Failed to submit vote. Please try again.'));
    } finally {
      setSubmitting(false);
    }
  };

  return {
    pitches,
    loading,
    queue,
    current,
    position: current ? queue.indexOf(current) + 1 : 0,
    votingMode,
    exitVoting: () => setVotingMode(false),
    votesCast,
    xqEarned,
    feedback,
    setFeedback,
    addChip: (chip: string) => setFeedback((text) => appendChip(text, chip)),
    mediaIndex,
    setMediaIndex,
    submitting,
    error,
    toast,
    unsent,
    reload,
    startVoting,
    skip,
    castVote,
  };
}

export type GreenlightArenaState = ReturnType<typeof useGreenlightArena>;
