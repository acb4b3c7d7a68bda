// The hub's playtester feedback tab: the title's submissions on the left, the shown one on the right.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { CatalogApp } from '../../frame/catalog/types';
import type { DeveloperTask, FeedbackItem } from '../../frame/api/types';
import { findTaskForKey } from '../hub/hub_rules';
import { FeedbackDetail, NoFeedbackShown } from './FeedbackDetail';
import { FeedbackList } from './FeedbackList';
import { notesOf, selectionAfterLoad, shownItem, type StatusFilter } from './feedback_rules';
import { useFeedbackActions, type ListUpdate, type TabMessage } from './useFeedbackActions';

export interface FeedbackTabProps {
  app: CatalogApp;
  feedback: FeedbackItem[];
  loading: boolean;
  // "Created task [KEY] on Kanban!" after the diagnostics dialog made a task.
  message: string | null;
  onOpenDigest: () => void;
  onOpenTask: (task: DeveloperTask) => void;
  onOpenAiAssistant?: (prompt?: string) => void;
  // The hub's setter for its list, so that the open-feedback badge follows local changes.
  onFeedbackChange?: ListUpdate;
}

export function FeedbackTab(props: FeedbackTabProps) {
  const { app, feedback, loading, onOpenDigest, onFeedbackChange } = props;
  // Without the hub's setter the tab keeps its own copy, replaced by every list the hub hands down.
  const [ownCopy, setOwnCopy] = useState(feedback);
  useEffect(() => setOwnCopy(feedback), [feedback]);
  const items = onFeedbackChange ? feedback : ownCopy;
  const updateList: ListUpdate = onFeedbackChange ?? setOwnCopy;

  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [categoryFilter, setCategoryFilter] = useState('all');
  const [notes, setNotes] = useState('');

  const shown = shownItem(items, selectedId);
  const shownId = useRef<string | null>(null);
  shownId.current = shown?.id ?? null;

  const actions = useFeedbackActions({
    app,
    updateList,
    notes,
    setNotes,
    shownId: () => shownId.current,
    onOpenAiAssistant: props.onOpenAiAssistant,
  });

  // A new list keeps a selection it still contains, together with the notes being edited.
  useEffect(() => {
    const first = selectionAfterLoad(feedback, selectedId);
    if (first) {
      setSelectedId(first.id);
      setNotes(notesOf(first));
    }
    // Only a new list from the hub can drop the selection.
  }, [feedback]);

  const select = (item: FeedbackItem) => {
    setSelectedId(item.id);
    setNotes(notesOf(item));
    actions.clearMessage();
  };

  const openLinkedTask = async (key: string) => {
    const task = findTaskForKey(await apiClient.getDeveloperTasks(app.id), key);
    if (task) props.onOpenTask(task);
  };

  // The hub's own message (a task made by the diagnostics dialog) shows while it lasts.
  const message: TabMessage | null = props.message ? { text: props.message, kind: 'success' } : actions.message;
  const proposal = actions.proposal && shown && actions.proposal.feedbackId === shown.id ? actions.proposal : null;
  const triageError = actions.triageError && shown && actions.triageError.feedbackId === shown.id ? actions.triageError.text : null;

  return (
    <div className="flex flex-col gap-4 lg:flex-row" data-testid="feedback-tab">
      <FeedbackList
        items={items}
        loading={loading}
        shownId={shown?.id ?? null}
        statusFilter={statusFilter}
        categoryFilter={categoryFilter}
        onStatusFilter={setStatusFilter}
        onCategoryFilter={setCategoryFilter}
        onSelect={select}
        onOpenDigest={onOpenDigest}
      />
      {shown ? (
        <FeedbackDetail
          item={shown}
          notes={notes}
          onNotes={setNotes}
          saving={actions.saving}
          message={message}
          triaging={actions.triaging}
          proposal={
            proposal && {
              proposal,
              creating: actions.creating,
              onEdit: actions.editProposal,
              onDiscard: actions.discardProposal,
              onCreate: () => void actions.createTaskFromTriage(),
            }
          }
          triageError={triageError}
          onTriage={() => void actions.triageFeedback(shown)}
          onOpenDigest={onOpenDigest}
          onStatus={(status) => void actions.setFeedbackStatus(shown, status)}
          onSaveNotes={() => void actions.saveDevNotes(shown)}
          onOpenLinkedTask={(key) => void openLinkedTask(key)}
        />
      ) : (
        <NoFeedbackShown onOpenDigest={onOpenDigest} />
      )}
    </div>
  );
}
