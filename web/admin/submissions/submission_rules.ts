// The rules of a title's public listing: what a review does to the editor's copy, the queue's
// filter chips, and the question a denial asks.
import type { CatalogApp } from '../../frame/catalog/types';

export type QueueFilter = 'all' | 'pending' | 'approved' | 'rejected';
export type ReviewAction = 'approve' | 'deny';

export const QUEUE_FILTERS: QueueFilter[] = ['all', 'pending', 'approved', 'rejected'];

// An approval makes the title public and drops any old reason; a denial keeps it private with
// the reason, an empty one included.
export function reviewedTitle(form: CatalogApp, action: ReviewAction, notes?: string): CatalogApp {
  const approved = action === 'approve';
  const next: CatalogApp = { ...form, submissionStatus: approved ? 'approved' : 'rejected', defaultAccess: approved ? 'public' : 'invite_only' };
  if (approved) delete next.submissionNotes;
  else next.submissionNotes = notes ?? '';
  return next;
}

export function filterQueue<Entry extends CatalogApp>(queue: Entry[], filter: QueueFilter): Entry[] {
  return filter === 'all' ? queue : queue.filter((entry) => entry.submissionStatus === filter);
}

export function chipLabel(queue: CatalogApp[], filter: QueueFilter): string {
  return `${filter.toUpperCase()} (${filterQueue(queue, filter).length})`;
}

export const pendingCount = (queue: CatalogApp[]) => filterQueue(queue, 'pending').length;

export function queueDenyQuestion(name: string): string {
  return `Provide feedback / reason for denying "${name}":`;
}

export function queueBlurb(entry: CatalogApp): string {
  return entry.tagline || entry.description || 'No description provided';
}
