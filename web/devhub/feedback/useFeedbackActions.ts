// The tab's changes to feedback items: status, notes, AI triage and the task made from it. Each
// result applies to the item it was started for, whichever item is shown by then.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { CatalogApp } from '../../frame/catalog/types';
import type { FeedbackItem } from '../../frame/api/types';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import { aiService } from '../../frame/ai/ai_service';
import { errorText } from '../hub/hub_rules';
import { buildTriagePrompt, notesWithLink, parseTriageReply, taskLinkLine, type TriageProposal } from './triage_rules';

export type ListUpdate = (update: (items: FeedbackItem[]) => FeedbackItem[]) => void;

export interface TabMessage {
  text: string;
  kind: 'success' | 'error';
}

const SAVED_MS = 3_000;
const TASK_CREATED_MS = 5_000;

interface ActionInputs {
  app: CatalogApp;
  updateList: ListUpdate;
  // The notes field and the item it currently belongs to.
  notes: string;
  setNotes: (notes: string) => void;
  shownId: () => string | null;
  onOpenAiAssistant?: (prompt?: string) => void;
}

function patchItem(id: string, fields: Partial<FeedbackItem>): (items: FeedbackItem[]) => FeedbackItem[] {
  return (items) => items.map((item) => (item.id === id ? { ...item, ...fields } : item));
}

export function useFeedbackActions(inputs: ActionInputs) {
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<TabMessage | null>(null);
  const [triaging, setTriaging] = useState(false);
  const [creating, setCreating] = useState(false);
  const [proposal, setProposal] = useState<TriageProposal | null>(null);
  const [triageError, setTriageError] = useState<{ feedbackId: string; text: string } | null>(null);

  const live = useRef(inputs);
  live.current = inputs;
  const alive = useRef(true);
  const messageTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (messageTimer.current) clearTimeout(messageTimer.current);
    };
  }, []);

  // A new message replaces the old one and its timer; errors stay until replaced.
  const show = (next: TabMessage | null, ms?: number) => {
    if (!alive.current) return;
    if (messageTimer.current) clearTimeout(messageTimer.current);
    messageTimer.current = null;
    setMessage(next);
    if (ms !== undefined) {
      messageTimer.current = setTimeout(() => {
        messageTimer.current = null;
        setMessage(null);
      }, ms);
    }
  };

  const update = async (item: FeedbackItem, fields: { status?: FeedbackItem['status']; devNotes?: string }, success: string, fallback: string) => {
    if (saving) return;
    setSaving(true);
    try {
      await apiClient.updateDeveloperFeedback(item.id, fields);
      if (!alive.current) return;
      live.current.updateList(patchItem(item.id, fields));
      show({ text: success, kind: 'success' }, SAVED_MS);
    } catch (error) {
      show({ text: messageOrFallback(error, fallback), kind: 'error' });
    } finally {
      if (alive.current) setSaving(false);
    }
  };

  const setFeedbackStatus = (item: FeedbackItem, status: FeedbackItem['status']) => update(item, { status }, `Status updated to "${status}"`, 'Failed to update status');

  const saveDevNotes = (item: FeedbackItem) => update(item, { devNotes: live.current.notes }, 'Developer notes saved!', 'Failed to save notes');

  const triageFeedback = async (item: FeedbackItem | null) => {
    if (!item || triaging) return;
    if (!aiService.isConfigured()) {
      live.current.onOpenAiAssistant?.();
      return;
    }
    setTriaging(true);
    setTriageError(null);
    setProposal(null);
    try {
      let reply = '';
      const now = new Date();
      await aiService.streamChat({
        messages: [{ id: `triage-${now.getTime()}`, role: 'user', content: buildTriagePrompt(live.current.app.name, item), timestamp: now.toISOString() }],
        onChunk: (piece) => {
          reply += piece;
        },
      });
      const next = parseTriageReply(reply, item);
      if (alive.current) setProposal(next);
    } catch (error) {
      console.error('Failed to triage feedback:', error);
      if (alive.current) setTriageError({ feedbackId: item.id, text: `AI Triage failed: ${errorText(error)}` });
    } finally {
      if (alive.current) setTriaging(false);
    }
  };

  const createTaskFromTriage = async () => {
    const chosen = proposal;
    if (!chosen || creating) return;
    // The notes field holds this item's notes: the panel is only shown with its item.
    const notesBefore = live.current.notes;
    setCreating(true);
    setTriageError(null);
    try {
      const task = await apiClient.createDeveloperTask({
        appId: live.current.app.id,
        title: chosen.title,
        category: chosen.category,
        priority: chosen.priority,
        description: chosen.description,
        status: 'todo',
      });
      const devNotes = notesWithLink(notesBefore, taskLinkLine(task));
      // Another item's notes field is never overwritten with this item's notes.
      if (alive.current && live.current.shownId() === chosen.feedbackId) live.current.setNotes(devNotes);
      await apiClient.updateDeveloperFeedback(chosen.feedbackId, { status: 'in_progress', devNotes });
      if (!alive.current) return;
      live.current.updateList(patchItem(chosen.feedbackId, { status: 'in_progress', devNotes }));
      setProposal((current) => (current === chosen ? null : current));
      show({ text: `Created task [${task.taskKey ?? ''}] on Kanban!`, kind: 'success' }, TASK_CREATED_MS);
    } catch (error) {
      console.error('Failed to create task from triage:', error);
      if (alive.current) setTriageError({ feedbackId: chosen.feedbackId, text: `Failed to create task: ${errorText(error)}` });
    } finally {
      if (alive.current) setCreating(false);
    }
  };

  return {
    saving,
    message,
    clearMessage: () => show(null),
    triaging,
    creating,
    proposal,
    editProposal: (fields: Partial<TriageProposal>) => setProposal((current) => (current ? { ...current, ...fields } : current)),
    discardProposal: () => setProposal(null),
    triageError,
    setFeedbackStatus,
    saveDevNotes,
    triageFeedback,
    createTaskFromTriage,
  };
}
