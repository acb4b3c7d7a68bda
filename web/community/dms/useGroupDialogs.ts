// Group conversations: the create dialog, renaming the open group, the add-members dialog, and
// leaving. A dialog's failure is told in that dialog; a rename's or a leave's in the open
// conversation, and only while the view is still on the conversation it was asked from.
import { useCallback, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { withCause } from '../../frame/api/failures';
import type { DMConversation } from '../../frame/api/types';
import type { ReplyScope } from '../../frame/replies/reply_scope';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import type { useSocialData } from './useSocialData';

export interface GroupDialogsInput {
  selectedId: string | null;
  conversation: DMConversation | null;
  social: ReturnType<typeof useSocialData>;
  selection: ReplyScope<string | null>;
  // Shows a conversation in the view; a rename under way is closed here.
  showConversation: (conversationId: string) => void;
  // Back to the friends view once the open group was left.
  onLeft: () => void;
  setChatNotice: (notice: string | null) => void;
}

export function useGroupDialogs({ selectedId, conversation, social, selection, showConversation, onLeft, setChatNotice }: GroupDialogsInput) {
  const [createOpen, setCreateOpen] = useState(false);
  const [groupTitle, setGroupTitle] = useState('');
  const [createSearch, setCreateSearch] = useState('');
  const [createSelection, setCreateSelection] = useState<string[]>([]);
  const [creatingGroup, setCreatingGroup] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [renaming, setRenaming] = useState(false);
  const [renameInput, setRenameInput] = useState('');
  const [addOpen, setAddOpen] = useState(false);
  const [addSearch, setAddSearch] = useState('');
  const [addSelection, setAddSelection] = useState<string[]>([]);
  const [addingMembers, setAddingMembers] = useState(false);
  const [addError, setAddError] = useState<string | null>(null);

  // Another conversation opened closes the rename of the one before.
  const stopRename = useCallback(() => setRenaming(false), []);

  const openCreateGroup = useLatestCallback(() => {
    setCreateSelection([]);
    setGroupTitle('');
    setCreateSearch('');
    setCreateError(null);
    setCreateOpen(true);
  });

  const createGroup = async () => {
    if (createSelection.length === 0 || creatingGroup) return;
    setCreatingGroup(true);
    setCreateError(null);
    try {
      const title = groupTitle.trim();
      const reply = await apiClient.createGroupDM(createSelection, title === '' ? undefined : title);
      await social.reload();
      showConversation(String(reply.conversationId));
      setRenaming(false);
      setCreateOpen(false);
      setGroupTitle('');
      setCreateSelection([]);
    } catch (error) {
      setCreateError(withCause('Failed to create group', error));
    } finally {
      setCreatingGroup(false);
    }
  };

  const saveRename = async () => {
    if (!selectedId) return;
    const ticket = selection.begin();
    setChatNotice(null);
    try {
      await apiClient.updateGroupDMTitle(selectedId, renameInput.trim());
      await social.reload();
      if (ticket.current()) setRenaming(false);
    } catch (error) {
      if (ticket.current()) setChatNotice(withCause('Failed to update group title', error));
    }
  };

  const openAddMembers = () => {
    setAddSelection([]);
    setAddSearch('');
    setAddError(null);
    setAddOpen(true);
  };

  const addMembers = async () => {
    if (!selectedId || addSelection.length === 0 || addingMembers) return;
    setAddingMembers(true);
    setAddError(null);
    try {
      await apiClient.addGroupDMParticipants(selectedId, addSelection);
      await social.reload();
      setAddOpen(false);
      setAddSelection([]);
    } catch (error) {
      setAddError(withCause('Failed to add members', error));
    } finally {
      setAddingMembers(false);
    }
  };

  const leaveGroup = async () => {
    if (!selectedId || !window.confirm('Are you sure you want to leave this group chat?')) return;
    const ticket = selection.begin();
    setChatNotice(null);
    try {
      await apiClient.leaveGroupDM(selectedId);
      await social.reload();
      if (!ticket.current()) return;
      onLeft();
    } catch (error) {
      if (ticket.current()) setChatNotice(withCause('Failed to leave group', error));
    }
  };

  return {
    stopRename,
    openCreateGroup,
    createOpen,
    // The create dialog's props.
    create: {
      title: groupTitle,
      onTitle: setGroupTitle,
      search: createSearch,
      onSearch: setCreateSearch,
      selection: createSelection,
      onSelection: setCreateSelection,
      creating: creatingGroup,
      error: createError,
      onCancel: () => setCreateOpen(false),
      onCreate: () => void createGroup(),
    },
    addOpen,
    // The add-members dialog's props, but the open group's members.
    add: {
      search: addSearch,
      onSearch: setAddSearch,
      selection: addSelection,
      onSelection: setAddSelection,
      adding: addingMembers,
      error: addError,
      onCancel: () => setAddOpen(false),
      onAdd: () => void addMembers(),
    },
    // The open group's header actions.
    header: {
      renaming,
      renameInput,
      onRenameInput: setRenameInput,
      onStartRename: () => {
        setRenameInput(conversation?.title ?? '');
        setRenaming(true);
      },
      onSaveRename: () => void saveRename(),
      onCancelRename: () => setRenaming(false),
      onAddMembers: openAddMembers,
      onLeave: () => void leaveGroup(),
    },
  };
}
