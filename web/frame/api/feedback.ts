// Polls, and player feedback with its review by developers and administrators.
import { enc, expectOk, query, readTolerant, type ApiContext, type ReadOptions } from './context';
import { readField, readList, readReceipt, readReply } from './read_reply';
import { FeedbackItemRecord, PollRecord, PollVoteReplyRecord } from './records_community';
import type { FeedbackFilters, FeedbackItem, JsonObject, NewFeedback, NewPoll, Poll, PollVoteReply } from './types';

export function feedbackOps(ctx: ApiContext) {
  return {
    async getPolls(appId: string, options?: ReadOptions): Promise<Poll[]> {
      return ctx.readQuietly(`/polls?appId=${enc(appId)}`, options, (body) => readList(PollRecord, body, 'polls'), () => [], 'Failed to fetch polls from backend:', 'Failed to load polls');
    },

    async createPoll(poll: NewPoll): Promise<Poll> {
      ctx.requireToken('You must be logged in to create a poll');
      const json = {
        appId: poll.appId,
        question: poll.question,
        description: poll.description,
        options: poll.options,
        allowMultiple: poll.allowMultiple,
      };
      const response = await ctx.send('/polls', { method: 'POST', json });
      return readField(PollRecord, await readTolerant(response, 'Failed to create poll'), 'poll', 'poll');
    },

    async votePoll(pollId: string, optionId: string): Promise<PollVoteReply> {
      ctx.requireToken('You must be logged in to vote');
      const response = await ctx.send(`/polls/${enc(pollId)}/vote`, { method: 'POST', json: { optionId } });
      return readReply(PollVoteReplyRecord, await readTolerant(response, 'Failed to submit vote'), 'vote');
    },

    async setPollStatus(pollId: string, isClosed: boolean): Promise<void> {
      ctx.requireToken('You must be logged in to manage polls');
      const response = await ctx.send(`/polls/${enc(pollId)}/status`, { method: 'PATCH', json: { isClosed } });
      await expectOk(response, 'Failed to update poll');
    },

    async deletePoll(pollId: string): Promise<void> {
      ctx.requireToken('You must be logged in to delete polls');
      const response = await ctx.send(`/polls/${enc(pollId)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to delete poll');
    },

    async submitFeedback(feedback: NewFeedback): Promise<JsonObject> {
      ctx.requireToken('You must be logged in to submit feedback');
      const json = { appId: feedback.appId, category: feedback.category, title: feedback.title, content: feedback.content };
      const response = await ctx.send('/feedback', { method: 'POST', json });
      return readReceipt(await readTolerant(response, 'Failed to submit feedback'));
    },

    async getDeveloperFeedback(appId: string, filters: FeedbackFilters = {}): Promise<FeedbackItem[]> {
      if (!ctx.token()) return [];
      const extra = query({ status: filters.status, category: filters.category });
      try {
        const response = await ctx.send(`/developer/feedback?appId=${enc(appId)}${extra ? `&${extra}` : ''}`);
        if (response.ok) return readList(FeedbackItemRecord, await response.json(), 'feedback');
      } catch (error) {
        ctx.warn('Failed to fetch developer feedback:', error);
      }
      return [];
    },

    async updateDeveloperFeedback(feedbackId: string, changes: { status?: string; devNotes?: string }): Promise<void> {
      ctx.requireToken('Authentication required');
      const response = await ctx.send(`/developer/feedback/${enc(feedbackId)}`, { method: 'PATCH', json: changes });
      await expectOk(response, 'Failed to update feedback');
    },

    async getAdminFeedback(filters: FeedbackFilters = {}): Promise<FeedbackItem[]> {
      if (!ctx.token()) return [];
      const params = query({ appId: filters.appId, status: filters.status, category: filters.category });
      try {
        const response = await ctx.send(`/admin/feedback?${params}`);
        if (response.ok) return readList(FeedbackItemRecord, await response.json(), 'feedback');
      } catch (error) {
        ctx.warn('Failed to fetch feedback submissions:', error);
      }
      return [];
    },

    async updateFeedback(feedbackId: string, changes: { status?: string; adminNotes?: string }): Promise<void> {
      ctx.requireToken('Admin authentication required');
      const response = await ctx.send(`/admin/feedback/${enc(feedbackId)}`, { method: 'PATCH', json: changes });
      await expectOk(response, 'Failed to update feedback');
    },

    async deleteFeedback(feedbackId: string): Promise<void> {
      ctx.requireToken('Admin authentication required');
      const response = await ctx.send(`/admin/feedback/${enc(feedbackId)}`, { method: 'DELETE' });
      await expectOk(response, 'Failed to delete feedback');
    },
  };
}
