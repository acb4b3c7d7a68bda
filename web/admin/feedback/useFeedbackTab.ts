// The Feedback & Ideas tab's state, held by the studio: the items the frame loads when it opens
// (for the badge) and on every visit.
import { useCallback, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { FeedbackItem } from '../../frame';

export function useFeedbackTab() {
  const [items, setItems] = useState<FeedbackItem[]>([]);
  const [loading, setLoading] = useState(false);

  const loadFeedback = useCallback(async () => {
    setLoading(true);
    try {
      setItems(await apiClient.getAdminFeedback());
    } catch (error) {
      console.error('Failed to load feedback submissions:', error);
    } finally {
      setLoading(false);
    }
  }, []);

  // The badge's load when the studio opens: no spinner, and a failure changes nothing.
  const prefetchFeedback = useCallback(async () => {
    try {
      setItems(await apiClient.getAdminFeedback());
    } catch {
      // The tab's own load reports nothing either.
    }
  }, []);

  return { items, setItems, loading, loadFeedback, prefetchFeedback };
}

export type FeedbackTabState = ReturnType<typeof useFeedbackTab>;
