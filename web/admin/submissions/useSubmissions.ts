// A title's public listing: the administrator's queue, the submit dialog, and the submit,
// cancel and review operations that the title editor and the queue call.
import { useCallback, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import type { ReplyTicket } from '../../frame/replies/reply_scope';
import type { TitleEditor } from '../titles/useTitleEditor';
import { queueDenyQuestion, reviewedTitle, type QueueFilter, type ReviewAction } from './submission_rules';

export type SubmissionEntry = CatalogApp & { ownerDisplayName?: string; ownerEmail?: string };
export type { QueueFilter, ReviewAction };

export interface SubmitDialog {
  open: boolean;
  appId: string;
  appName: string;
  notes: string;
  // Why the last submit from this opening failed.
  error: string | null;
}

// A cancel or review that failed, for the title it was asked for.
export interface ListingFailure {
  appId: string;
  text: string;
}

const CLOSED: SubmitDialog = { open: false, appId: '', appName: '', notes: '', error: null };

type Editor = Pick<TitleEditor, 'formRef' | 'setTitleForm' | 'begin' | 'titleFor' | 'markUnsaved'>;

export function useSubmissions(isAdmin: boolean, editor: Editor, onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>) {
  const [queue, setQueue] = useState<SubmissionEntry[]>([]);
  const [queueLoading, setQueueLoading] = useState(false);
  const [filter, setFilter] = useState<QueueFilter>('all');
  const [reviewing, setReviewing] = useState(false);
  const [dialog, setDialog] = useState<SubmitDialog>(CLOSED);
  const [submitting, setSubmitting] = useState(false);
  const [failure, setFailure] = useState<ListingFailure | null>(null);
  const live = useRef({ isAdmin, onSaveApp });
  live.current = { isAdmin, onSaveApp };
  // The queue is the service's: only the latest load lands. Each opening of the submit dialog
  // is an item of its own.
  const queueScope = useReplyScope(null);
  const dialogScope = useReplyScope(0);

  const loadQueue = useCallback(async () => {
    if (!live.current.isAdmin) return;
    const ticket = queueScope.begin('load');
    setQueueLoading(true);
    try {
      const list = (await apiClient.getPendingSubmissions()) as SubmissionEntry[];
      if (ticket.current()) setQueue(list);
    } catch (error) {
      console.error('Failed to load submissions:', error);
    } finally {
      if (ticket.current()) setQueueLoading(false);
    }
  }, [queueScope]);

  // Stores the title the operation was started for without waiting: the form, other unsaved
  // edits included, while that title is still in the editor, else its own record. A store that
  // fails leaves the form marked unsaved.
  const storeChange = (ticket: ReplyTicket<string>, change: (app: CatalogApp) => CatalogApp) => {
    const target = editor.titleFor(ticket);
    if (!target) return;
    const next = change(target.app);
    if (target.inEditor) editor.setTitleForm(next);
    live.current.onSaveApp(next, target.previousId).catch((error: unknown) => {
      console.error('Failed to save game configuration:', error);
      editor.markUnsaved(ticket);
    });
    if (live.current.isAdmin) void loadQueue();
  };

  const openSubmitDialog = (appId: string, appName: string) => {
    dialogScope.renew();
    setSubmitting(false);
    setDialog({ open: true, appId, appName, notes: '', error: null });
  };
  const closeSubmitDialog = () => {
    dialogScope.renew();
    setSubmitting(false);
    setDialog(CLOSED);
  };
  const setNotes = (notes: string) => setDialog((current) => ({ ...current, notes }));

  const submit = async () => {
    const form = editor.formRef.current;
    if (!form.id) return;
    const notes = dialog.notes;
    const ticket = editor.begin();
    const opening = dialogScope.begin();
    setSubmitting(true);
    setDialog((current) => ({ ...current, error: null }));
    try {
      await apiClient.submitAppForPublic(form.id, notes);
      if (opening.current()) setDialog(CLOSED);
      const submittedAt = new Date().toISOString();
      storeChange(ticket, (app) => ({ ...app, submissionStatus: 'pending', submissionNotes: notes, submittedAt }));
    } catch (error) {
      if (opening.current()) setDialog((current) => ({ ...current, error: withCause('Failed to submit game', error) }));
    } finally {
      if (opening.current()) setSubmitting(false);
    }
  };

  const cancel = async () => {
    const form = editor.formRef.current;
    if (!form.id) return;
    if (!window.confirm('Are you sure you want to cancel the public listing submission?')) return;
    const ticket = editor.begin();
    setFailure(null);
    try {
      await apiClient.cancelAppSubmission(form.id);
      storeChange(ticket, (app) => ({ ...app, submissionStatus: 'none' }));
    } catch (error) {
      setFailure({ appId: form.id, text: withCause('Failed to cancel submission', error) });
    }
  };

  // The editor's copy follows a review without being saved: the web API has stored it.
  const review = async (appId: string, action: ReviewAction, notes?: string) => {
    setReviewing(true);
    setFailure(null);
    try {
      await apiClient.reviewAppSubmission(appId, action, notes);
      await loadQueue();
      editor.setTitleForm((form) => (form.id === appId ? reviewedTitle(form, action, notes) : form));
    } catch (error) {
      setFailure({ appId, text: withCause('Failed to review submission', error) });
    } finally {
      setReviewing(false);
    }
  };

  // The queue's "Deny" asks for the reason first; a cancelled prompt sends nothing.
  const denyFromQueue = async (entry: SubmissionEntry) => {
    const reason = window.prompt(queueDenyQuestion(entry.name));
    if (reason === null) return;
    await review(entry.id, 'deny', reason);
  };

  // Said under the title it is about, in the editor and in the queue.
  const failureFor = (appId: string) => (failure?.appId === appId ? failure.text : null);

  return { queue, queueLoading, filter, setFilter, reviewing, dialog, submitting, failureFor, loadQueue, openSubmitDialog, closeSubmitDialog, setNotes, submit, cancel, review, denyFromQueue };
}

export type Submissions = ReturnType<typeof useSubmissions>;
