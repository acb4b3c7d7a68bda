// A title's public listing: the administrator's queue, the submit dialog, and the submit,
// cancel and review operations that the title editor and the queue call.
import { useCallback, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import type { CatalogApp } from '../../frame';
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
}

const CLOSED: SubmitDialog = { open: false, appId: '', appName: '', notes: '' };

type Editor = Pick<TitleEditor, 'formRef' | 'setTitleForm' | 'begin' | 'titleFor' | 'markUnsaved'>;

export function useSubmissions(isAdmin: boolean, editor: Editor, onSaveApp: (app: CatalogApp, previousId?: string | null) => Promise<void>) {
  const [queue, setQueue] = useState<SubmissionEntry[]>([]);
  const [queueLoading, setQueueLoading] = useState(false);
  const [filter, setFilter] = useState<QueueFilter>('all');
  const [reviewing, setReviewing] = useState(false);
  const [dialog, setDialog] = useState<SubmitDialog>(CLOSED);
  const [submitting, setSubmitting] = useState(false);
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
    setDialog({ open: true, appId, appName, notes: '' });
  };
  const closeSubmitDialog = () => setDialog(CLOSED);
  const setNotes = (notes: string) => setDialog((current) => ({ ...current, notes }));

  const submit = async () => {
    const form = editor.formRef.current;
    if (!form.id) return;
    const notes = dialog.notes;
    const ticket = editor.begin();
    const opening = dialogScope.begin();
    setSubmitting(true);
    try {
      await apiClient.submitAppForPublic(form.id, notes);
      if (opening.current()) setDialog(CLOSED);
      const submittedAt = new Date().toISOString();
      storeChange(ticket, (app) => ({ ...app, submissionStatus: 'pending', submissionNotes: notes, submittedAt }));
    } catch (error) {
      window.alert(messageOrFallback(error, 'Failed to submit game'));
    } finally {
      if (opening.current()) setSubmitting(false);
    }
  };

  const cancel = async () => {
    const form = editor.formRef.current;
    if (!form.id) return;
    if (!window.confirm('Are you sure you want to cancel the public listing submission?')) return;
    const ticket = editor.begin();
    try {
      await apiClient.cancelAppSubmission(form.id);
      storeChange(ticket, (app) => ({ ...app, submissionStatus: 'none' }));
    } catch (error) {
      window.alert(messageOrFallback(error, 'Failed to cancel submission'));
    }
  };

  // The editor's copy follows a review without being saved: the web API has stored it.
  const review = async (appId: string, action: ReviewAction, notes?: string) => {
    setReviewing(true);
    try {
      await apiClient.reviewAppSubmission(appId, action, notes);
      await loadQueue();
      editor.setTitleForm((form) => (form.id === appId ? reviewedTitle(form, action, notes) : form));
    } catch (error) {
      window.alert(messageOrFallback(error, 'Failed to review submission'));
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

  return { queue, queueLoading, filter, setFilter, reviewing, dialog, submitting, loadQueue, openSubmitDialog, closeSubmitDialog, setNotes, submit, cancel, review, denyFromQueue };
}

export type Submissions = ReturnType<typeof useSubmissions>;
