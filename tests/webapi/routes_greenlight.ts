// Greenlight voting as players see it: the active pitch versions with the caller's own vote, and
// one vote per user and version, credited with 10 Tovren Bucks.
import { failure, json, type Router } from './http';
import { body, signedIn, UNAUTHORIZED } from './routes_accounts';
import type { Json, WebApiState } from './state';

const CHOICES = new Set(['would_play', 'might_play', 'would_not_play']);
export const VOTE_REWARD = 10;

export function registerGreenlightRoutes(router: Router, state: WebApiState): void {
  router.on('GET', '/api/greenlight/pitches', (request) => {
    const user = signedIn(state, request);
    const ownVote = (pitch: Json) => (user ? state.votes.find((vote) => vote.pitchId === pitch.id && vote.userId === user.id) : undefined);
    const pitches = state.pitches
      .filter((pitch) => pitch.status === 'active')
      .map((pitch) => {
        const vote = ownVote(pitch);
        return { ...pitch, hasVoted: vote !== undefined, ...(vote ? { userVoteChoice: vote.choice, userVoteFeedback: vote.feedbackText ?? '' } : {}) };
      });
    return json({ pitches });
  });

  router.on('POST', '/api/greenlight/pitches/:id/vote', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const pitch = state.pitches.find((entry) => entry.id === request.params.id);
    if (!pitch) return failure(404, 'Pitch not found');
    if (pitch.status !== 'active') return failure(409, 'This pitch is not open for voting');
    const { choice, feedbackText } = body(request);
    if (typeof choice !== 'string' || !CHOICES.has(choice)) return failure(400, 'Choice must be would_play, might_play or would_not_play');
    if (feedbackText !== undefined && typeof feedbackText !== 'string') return failure(400, 'Feedback must be text');
    if (state.votes.some((vote) => vote.pitchId === pitch.id && vote.userId === user.id)) return failure(409, 'You already voted on this pitch');
    state.votes.push({ pitchId: pitch.id, userId: user.id, choice, feedbackText, createdAt: state.now() });
    pitch.voteCount = Number(pitch.voteCount ?? 0) + 1;
    user.tovrenBucks += VOTE_REWARD;
    return json({ success: true, voteCount: pitch.voteCount, bucksAwarded: VOTE_REWARD, newBalance: user.tovrenBucks });
  });

  router.on('DELETE', '/api/greenlight/pitches/:id/vote', (request) => {
    const user = signedIn(state, request);
    if (!user) return UNAUTHORIZED;
    const pitch = state.pitches.find((entry) => entry.id === request.params.id);
    if (!pitch) return failure(404, 'Pitch not found');
    const before = state.votes.length;
    state.votes = state.votes.filter((vote) => !(vote.pitchId === pitch.id && vote.userId === user.id));
    if (before !== state.votes.length) pitch.voteCount = Math.max(0, Number(pitch.voteCount ?? 0) - 1);
    return json({ success: true, voteCount: pitch.voteCount });
  });
}
