// The title's polls: loaded when the chat opens and on request. Votes, status changes and
// deletions show at once; a failure reloads the list, which shows the web API's state again. A
// load that fails keeps the polls shown, and says why while there are none.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { Poll } from '../../frame/api/types';
import { applyLocalVote, applyVoteReply, votingKey } from './poll_rules';

export function usePolls(appId: string) {
  const [polls, setPolls] = useState<Poll[]>([]);
  const [loading, setLoading] = useState(false);
  const [voting, setVoting] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const alive = useRef(true);
  // Only the newest load may set the list.
  const loads = useRef(0);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    const mine = ++loads.current;
    setLoading(true);
    try {
      const list = await apiClient.getPolls(appId, { strict: true });
      if (alive.current && loads.current === mine) {
        setPolls(list);
        setLoadError(null);
      }
    } catch (error) {
      console.error('Failed to load polls:', error);
      if (alive.current && loads.current === mine) setLoadError(error);
    } finally {
      if (alive.current && loads.current === mine) setLoading(false);
    }
  }, [appId]);

  useEffect(() => {
    void load();
  }, [load]);

  const change = (pollId: string, update: (poll: Poll) => Poll) =>
    setPolls((list) => list.map((poll) => (poll.id === pollId ? update(poll) : poll)));

  const vote = async (poll: Poll, optionId: string) => {
    if (poll.isClosed) return;
    setVoting(votingKey(poll.id, optionId));
    change(poll.id, (current) => applyLocalVote(current, optionId));
    try {
      const reply = await apiClient.votePoll(poll.id, optionId);
      if (alive.current) change(poll.id, (current) => applyVoteReply(current, reply));
    } catch (error) {
      console.error('Failed to vote on poll:', error);
      if (alive.current) void load();
    } finally {
      if (alive.current) setVoting(null);
    }
  };

  const toggleStatus = async (poll: Poll) => {
    const closed = !poll.isClosed;
    change(poll.id, (current) => ({ ...current, isClosed: closed }));
    try {
      await apiClient.setPollStatus(poll.id, closed);
    } catch (error) {
      console.error('Failed to toggle poll status:', error);
      if (alive.current) void load();
    }
  };

  const remove = async (poll: Poll) => {
    if (!window.confirm('Are you sure you want to delete this community poll?')) return;
    setPolls((list) => list.filter((entry) => entry.id !== poll.id));
    try {
      await apiClient.deletePoll(poll.id);
    } catch (error) {
      console.error('Failed to delete poll:', error);
      if (alive.current) void load();
    }
  };

  const addCreated = useCallback((poll: Poll) => setPolls((list) => [poll, ...list.filter((entry) => entry.id !== poll.id)]), []);

  return { polls, loading, loadError, voting, load, vote, toggleStatus, remove, addCreated };
}
