// The Feedback & Ideas tab's state, held by the studio: the items the frame loads when it opens
// (for the badge) and on every visit, the filters, the selected item with its notes, and the
// bounty box.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { withCause } from '../../frame/api/failures';
import type { FeedbackItem } from '../../frame/api/types';
import { bountyReason, statusAfterBounty, type FeedbackFilters } from './feedback_rules';

export interface TabMessage {
  text: string;
  type: 'success' | 'error';
}

const STATUS_MESSAGE_MS = 3_000;
const BOUNTY_MESSAGE_MS = 4_000;

export function useFeedbackTab() {
  const [items, setItems] = useState<FeedbackItem[]>([]);
  const [loading, setLoading] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [filters, setFilters] = useState<FeedbackFilters>({ status: 'all', appId: 'all', category: 'all' });
  const [notes, setNotes] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<TabMessage | null>(null);
  const [bounty, setBounty] = useState(50);
  const [granting, setGranting] = useState(false);
  const live = useRef({ items, selectedId });
  live.current = { items, selectedId };
  // The list is the service's: of the badge's load and the tab's, only the latest lands. A
  // status or notes save reports under the item it was made for only.
  const listScope = useReplyScope(null);
  const selection = useReplyScope(selectedId);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const show = (next: TabMessage | null, ms?: number) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setMessage(next);
    if (next && ms) timer.current = setTimeout(() => setMessage(null), ms);
  };

  const select = useCallback((item: FeedbackItem | null) => {
    selection.select(item?.id ?? null);
    setSelectedId(item?.id ?? null);
    setNotes(item?.adminNotes ?? '');
    if (timer.current) clearTimeout(timer.current);
    setMessage(null);
  }, [selection]);

  const loadFeedback = useCallback(async () => {
    const ticket = listScope.begin('load');
    setLoading(true);
    const list = await apiClient.getAdminFeedback();
    if (!ticket.current()) return;
    setItems(list);
    if (list.length > 0 && !live.current.selectedId) {
      selection.select(list[0].id);
      setSelectedId(list[0].id);
      setNotes(list[0].adminNotes ?? '');
    }
    setLoading(false);
  }, [listScope, selection]);

  // The badge's load when the studio opens: no spinner, no selection, and a failure changes nothing.
  const prefetchFeedback = useCallback(async () => {
    const ticket = listScope.begin('load');
    try {
      const list = await apiClient.getAdminFeedback();
      if (ticket.current()) setItems(list);
    } catch {
      // The tab's own load reports nothing either.
    }
  }, [listScope]);

  const patchItem = (id: string, change: Partial<FeedbackItem>) => setItems((list) => list.map((item) => (item.id === id ? { ...item, ...change } : item)));

  const changeStatus = async (status: FeedbackItem['status']) => {
    const id = selectedId;
    if (!id) return;
    const ticket = selection.begin();
    setBusy(true);
    try {
      await apiClient.updateFeedback(id, { status });
      patchItem(id, { status });
      if (ticket.current()) show({ text: `Status updated to "${status}"`, type: 'success' }, STATUS_MESSAGE_MS);
    } catch (error) {
      if (ticket.current()) show({ text: withCause('Failed to update feedback', error), type: 'error' });
    } finally {
      setBusy(false);
    }
  };

  const saveNotes = async () => {
    const id = selectedId;
    if (!id) return;
    const text = notes;
    const ticket = selection.begin();
    setBusy(true);
    try {
      await apiClient.updateFeedback(id, { adminNotes: text });
      patchItem(id, { adminNotes: text });
      if (ticket.current()) show({ text: 'Internal admin notes saved!', type: 'success' }, STATUS_MESSAGE_MS);
    } catch (error) {
      if (ticket.current()) show({ text: withCause('Failed to save notes', error), type: 'error' });
    } finally {
      setBusy(false);
    }
  };

  const deleteItem = async (id: string) => {
    if (!window.confirm('Are you sure you want to delete this feedback submission?')) return;
    const ticket = selection.begin();
    try {
      await apiClient.deleteFeedback(id);
      const remaining = live.current.items.filter((item) => item.id !== id);
      setItems(remaining);
      if (live.current.selectedId === id) select(remaining[0] ?? null);
    } catch (error) {
      if (ticket.current()) show({ text: withCause('Failed to delete feedback', error), type: 'error' });
    }
  };

  // setAuthorBalance updates the team tab's list, which may or may not hold the author.
  const grantBounty = async (item: FeedbackItem, setAuthorBalance: (userId: string, balance: number) => void) => {
    if (!item.userId) {
      show({ text: 'This feedback was submitted anonymously or without an authenticated account.', type: 'error' });
      return;
    }
    const amount = bounty;
    setGranting(true);
    try {
      const reply = await apiClient.adjustTovrenBucks(item.userId, amount, bountyReason(item.title));
      setAuthorBalance(item.userId, Number(reply?.newBalance ?? 0));
      const current = live.current.items.find((entry) => entry.id === item.id) ?? item;
      const next = statusAfterBounty(current.status);
      if (next) {
        try {
          await apiClient.updateFeedback(item.id, { status: next });
          patchItem(item.id, { status: next });
        } catch (error) {
          console.error('Could not auto-advance status after reward:', error);
        }
      }
      show({ text: `Granted ${amount} Tovren Bucks to ${item.userName || 'user'}!`, type: 'success' }, BOUNTY_MESSAGE_MS);
    } catch (error) {
      show({ text: withCause('Failed to grant Tovren Bucks', error), type: 'error' });
    } finally {
      setGranting(false);
    }
  };

  return {
    items,
    setItems,
    loading,
    loadFeedback,
    prefetchFeedback,
    selectedId,
    selected: items.find((item) => item.id === selectedId) ?? null,
    select,
    filters,
    setFilter: (change: Partial<FeedbackFilters>) => setFilters((current) => ({ ...current, ...change })),
    notes,
    setNotes,
    busy,
    message,
    dismissMessage: () => show(null),
    changeStatus,
    saveNotes,
    deleteItem,
    bounty,
    setBounty,
    granting,
    grantBounty,
  };
}

export type FeedbackTabState = ReturnType<typeof useFeedbackTab>;
