// The social view: friends and requests, direct and group conversations with near-live
// updates, game invites and joining friends' games. Everything lives in the web API; the view
// keeps its state in memory only and polls.
import { useCallback, useEffect, useRef, useState } from 'react';
import { apiClient, nativeLocalServer, nativePackages, userMessage, withCause, type Activity, type AppLocalState, type CatalogApp, type CurrentUser, type LauncherSettings } from '../../frame';
import { useTimedSlot } from '../../frame/dialogs/settings/useTimedSlot';
import type { RunningGames } from '../../frame/install/running_games';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import { usePaneScroll } from '../chat/usePaneScroll';
import { ChatSummaryModal } from '../summary/ChatSummaryModal';
import { ChatPanel } from './ChatPanel';
import { ConversationColumn } from './ConversationColumn';
import { composerPlaceholder, failedWithText, participantsOf, pendingDm, summaryContextName, withLastMessage, type DmMessage, type FriendsTab } from './dm_rules';
import type { ConfirmedSend } from './DmComposer';
import { FriendsPanel, type AddFriendStatus } from './FriendsPanel';
import { AddMembersModal, CreateGroupModal } from './GroupDialogs';
import { inviteText } from './invite_rules';
import { handleJoinGame } from './join_game';
import { useConversation } from './useConversation';
import { useSocialData } from './useSocialData';

export interface DirectMessagesProps {
  currentUser: CurrentUser | null;
  targetRecipientId: string | null;
  onClearTargetRecipient: () => void;
  apps?: CatalogApp[];
  appStates?: Record<string, AppLocalState>;
  onSelectApp: (appId: string) => void;
  onSetActivity: (activity: Activity | null) => void;
  settings: LauncherSettings;
  currentActivity: Activity | null;
  onOpenAiAssistant: (prompt?: string) => void;
  // The shell's running games: a join of a title whose game runs starts no second copy.
  runningGames?: RunningGames;
}

const COPIED_MS = 2_000;
const NO_APPS: CatalogApp[] = [];
const NO_STATES: Record<string, AppLocalState> = {};

// A failed action's message in the view: the view's sentence and the cause in plain words, never
// the engine's own error text.
const failureText = (lead: string, error: unknown) => withCause(lead, error);

export function DirectMessages(props: DirectMessagesProps) {
  const { currentUser, targetRecipientId, onClearTargetRecipient, onSelectApp, onSetActivity, settings, currentActivity, onOpenAiAssistant } = props;
  const apps = props.apps ?? NO_APPS;
  const appStates = props.appStates ?? NO_STATES;
  const userId = currentUser?.id ?? null;

  const [activeView, setActiveView] = useState<'friends' | 'chat'>('friends');
  const [friendsTab, setFriendsTab] = useState<FriendsTab>('online');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [sendInFlight, setSendInFlight] = useState(false);
  const [addFriendEmail, setAddFriendEmail] = useState('');
  const [addFriendStatus, setAddFriendStatus] = useState<AddFriendStatus>({ type: 'none', message: '' });
  const [respondingId, setRespondingId] = useState<string | null>(null);
  const [copiedKey, showCopied] = useTimedSlot<string>();
  const [createOpen, setCreateOpen] = useState(false);
  const [groupTitle, setGroupTitle] = useState('');
  const [createSearch, setCreateSearch] = useState('');
  const [createSelection, setCreateSelection] = useState<string[]>([]);
  const [creatingGroup, setCreatingGroup] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const [renameInput, setRenameInput] = useState('');
  const [addOpen, setAddOpen] = useState(false);
  const [addSearch, setAddSearch] = useState('');
  const [addSelection, setAddSelection] = useState<string[]>([]);
  const [addingMembers, setAddingMembers] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [summaryOpen, setSummaryOpen] = useState(false);
  // Why the latest action failed, shown where it was asked: in the friends view, in the open
  // conversation, or in the group dialog it came from.
  const [friendsNotice, setFriendsNotice] = useState<string | null>(null);
  const [chatNotice, setChatNotice] = useState<string | null>(null);
  const [createError, setCreateError] = useState<string | null>(null);
  const [addError, setAddError] = useState<string | null>(null);
  // The text of the latest confirmed send, for the composer that still holds it.
  const [confirmed, setConfirmed] = useState<ConfirmedSend | null>(null);

  const social = useSocialData(userId);
  const scroll = usePaneScroll();
  const stream = useConversation(activeView === 'chat' ? selectedId : null, scroll.control);
  const sending = useRef(false);
  // The composer's text while the friends view hides the composer.
  const draft = useRef('');
  const selectedRef = useRef(selectedId);
  selectedRef.current = selectedId;

  const conversation = social.conversations.find((entry) => entry.id === selectedId) ?? null;
  // What a reply does to the view (opening a conversation, closing a rename, leaving a group)
  // it does only while the view is still on the conversation it was asked from.
  const selection = useReplyScope(selectedId);

  const openConversation = useCallback((conversationId: string) => {
    setSelectedId(conversationId);
    setActiveView('chat');
    setRenaming(false);
    setChatNotice(null);
  }, []);

  // A profile's or a title's "message" action opens the conversation with that user.
  useEffect(() => {
    if (!targetRecipientId || !userId) return;
    let live = true;
    const ticket = selection.begin('open');
    void (async () => {
      try {
        const reply = await apiClient.getOrCreateDMConversation(targetRecipientId);
        await social.reload();
        if (!live || !ticket.current()) return;
        openConversation(String(reply.conversationId));
        onClearTargetRecipient();
      } catch (error) {
        console.error('Failed to open DM with target user:', error);
        if (live && ticket.current()) setFriendsNotice(failureText('Failed to open conversation', error));
      }
    })();
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [targetRecipientId, userId]);

  const messageFriend = useLatestCallback(async (friendId: string) => {
    const ticket = selection.begin('open');
    setFriendsNotice(null);
    try {
      const reply = await apiClient.getOrCreateDMConversation(friendId);
      await social.reload();
      if (ticket.current()) openConversation(String(reply.conversationId));
    } catch (error) {
      if (ticket.current()) setFriendsNotice(failureText('Failed to open conversation', error));
    }
  });

  // One message on its way at a time: a new one from the composer, or one that failed, again.
  // Only the web API's confirmation makes it sent (and empties the composer if it still holds
  // that text); otherwise the entry keeps its text and place, marked with why, and can go again.
  const deliver = useLatestCallback((conversationId: string, entry: DmMessage) => {
    sending.current = true;
    setSendInFlight(true);
    const text = String(entry.content ?? '');
    void (async () => {
      try {
        const sent = await apiClient.sendDMMessage(conversationId, text);
        stream.settle(conversationId, entry.id, sent);
        social.setConversations((list) => withLastMessage(list, conversationId, sent));
        setConfirmed((previous) => ({ conversationId, text, seq: (previous?.seq ?? 0) + 1 }));
        // A composer hidden meanwhile (the friends view) starts again from the kept copy.
        if (draft.current.trim() === text) draft.current = '';
      } catch (error) {
        console.error('Failed to send DM message:', error);
        stream.fail(conversationId, entry.id, entry, withCause('Failed to send', error));
      } finally {
        sending.current = false;
        setSendInFlight(false);
      }
    })();
  });

  // The composer keeps its text until the send is confirmed. The same text sent again after it
  // failed is that message again, not a second copy.
  const sendMessage = useLatestCallback((raw: string): boolean => {
    const text = raw.trim();
    if (text === '' || !selectedId || sending.current) return false;
    const conversationId = selectedId;
    const failed = failedWithText(stream.messages, conversationId, text);
    if (failed) {
      stream.resend(failed.id);
      deliver(conversationId, failed);
      return true;
    }
    const pending = pendingDm({ conversationId, user: currentUser, content: text, now: new Date() });
    stream.append(pending);
    deliver(conversationId, pending);
    return true;
  });

  const retryMessage = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    if (!entry?.error || !selectedId || sending.current) return;
    stream.resend(id);
    deliver(String(entry.conversationId || selectedId), entry);
  });

  // A message that never reached the web API only leaves the list; a sent one is deleted there.
  const deleteMessage = useLatestCallback((id: string) => {
    const entry = stream.find(id);
    stream.remove(id);
    if (entry?.error || entry?.isSending) return;
    void apiClient.deleteDMMessage(id);
  });

  const copyCode = useLatestCallback(async (key: string, code: string) => {
    try {
      await navigator.clipboard.writeText(code);
    } catch {
      return;
    }
    showCopied(key, COPIED_MS);
  });

  const joinGame = useLatestCallback((appId: string, sessionId: string | undefined) =>
    void handleJoinGame(appId, sessionId, {
      apps,
      defaultInstallDir: settings.defaultInstallDir,
      currentUser,
      setPendingJoin: nativeLocalServer.setPendingJoin,
      getInstalled: nativePackages.getInstalled,
      launchGame: nativePackages.launchGame,
      running: props.runningGames,
      onSetActivity,
      onSelectApp,
      logger: console,
    }),
  );

  const sendInvite = async (app: CatalogApp) => {
    if (!selectedId) return;
    const conversationId = selectedId;
    setPickerOpen(false);
    setChatNotice(null);
    try {
      await apiClient.sendDMMessage(conversationId, inviteText(app, currentActivity));
    } catch (error) {
      if (selectedRef.current === conversationId) setChatNotice(failureText('Failed to send game invite', error));
      return;
    }
    await stream.refetch(conversationId);
  };

  const sendFriendRequest = async () => {
    const email = addFriendEmail.trim();
    if (email === '') return;
    setAddFriendStatus({ type: 'none', message: '' });
    try {
      const reply = await apiClient.sendFriendRequest({ email });
      setAddFriendStatus({ type: 'success', message: reply.accepted === true ? `You are now friends with ${email}!` : `Friend request sent to ${email}!` });
      setAddFriendEmail('');
      await social.reload();
    } catch (error) {
      setAddFriendStatus({ type: 'error', message: userMessage(error, 'Failed to send friend request') });
    }
  };

  const respond = async (friendshipId: string, action: 'accept' | 'decline', marksRow: boolean) => {
    if (marksRow) setRespondingId(friendshipId);
    setFriendsNotice(null);
    try {
      await apiClient.respondToFriendRequest(friendshipId, action);
      await social.reload();
    } catch (error) {
      setFriendsNotice(failureText('Action failed', error));
    } finally {
      if (marksRow) setRespondingId(null);
    }
  };

  const removeFriend = useLatestCallback(async (friendshipId: string) => {
    if (!window.confirm('Are you sure you want to remove this friend?')) return;
    setFriendsNotice(null);
    try {
      await apiClient.removeFriend(friendshipId);
      await social.reload();
    } catch (error) {
      setFriendsNotice(failureText('Failed to remove friend', error));
    }
  });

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
      openConversation(String(reply.conversationId));
      setCreateOpen(false);
      setGroupTitle('');
      setCreateSelection([]);
    } catch (error) {
      setCreateError(failureText('Failed to create group', error));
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
      if (ticket.current()) setChatNotice(failureText('Failed to update group title', error));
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
      setAddError(failureText('Failed to add members', error));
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
      setSelectedId(null);
      setActiveView('friends');
    } catch (error) {
      if (ticket.current()) setChatNotice(failureText('Failed to leave group', error));
    }
  };

  const showFriends = useLatestCallback(() => setActiveView('friends'));
  const onFindFriends = useLatestCallback(() => {
    setActiveView('friends');
    setFriendsTab('add_friend');
  });
  // Handlers of the rows and boxes below, of constant identity so that those stay as drawn.
  const onCopy = useLatestCallback((key: string, text: string) => void copyCode(key, text));
  const onSendRequest = useLatestCallback(() => void sendFriendRequest());
  const onRespond = useLatestCallback((id: string, action: 'accept' | 'decline') => void respond(id, action, true));
  const onCancelRequest = useLatestCallback((id: string) => void respond(id, 'decline', false));
  const onRemoveFriend = useLatestCallback((id: string) => void removeFriend(id));
  const onMessageFriend = useLatestCallback((id: string) => void messageFriend(id));
  const onTogglePicker = useLatestCallback(() => setPickerOpen((open) => !open));
  const onInvite = useLatestCallback((app: CatalogApp) => void sendInvite(app));
  const onRetryLoad = useLatestCallback(() => void stream.retryLoad());
  const onRetrySocial = useLatestCallback(() => void social.reload());
  const incoming = social.friendsData.incoming.length;

  return (
    <section className="flex h-full min-h-0" data-testid="direct-messages">
      <ConversationColumn
        conversations={social.conversations}
        loading={social.loadingConversations}
        loadFailure={social.loadError ? failureText('Your conversations could not be loaded', social.loadError) : null}
        onRetryLoad={onRetrySocial}
        incomingCount={incoming}
        selectedId={selectedId}
        chatShown={activeView === 'chat'}
        onFriends={showFriends}
        onFindFriends={onFindFriends}
        onCreateGroup={openCreateGroup}
        onOpen={openConversation}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        {activeView === 'friends' ? (
          <FriendsPanel
            data={social.friendsData}
            tab={friendsTab}
            onTab={setFriendsTab}
            addEmail={addFriendEmail}
            onAddEmail={setAddFriendEmail}
            addStatus={addFriendStatus}
            onSendRequest={onSendRequest}
            respondingId={respondingId}
            onRespond={onRespond}
            onCancelRequest={onCancelRequest}
            onRemove={onRemoveFriend}
            onMessage={onMessageFriend}
            onJoin={joinGame}
            notice={friendsNotice}
            loadFailure={social.loadError ? failureText('Your friends could not be loaded', social.loadError) : null}
            onRetryLoad={onRetrySocial}
          />
        ) : (
          <ChatPanel
            conversation={conversation}
            messages={stream.messages}
            loading={stream.loading}
            scroll={scroll}
            header={{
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
              onCatchMeUp: () => setSummaryOpen(true),
              onFriendsList: showFriends,
            }}
            viewer={currentUser}
            appStates={appStates}
            copiedKey={copiedKey}
            onCopy={onCopy}
            onJoinGame={joinGame}
            onOpenTitle={onSelectApp}
            onDelete={deleteMessage}
            onRetry={retryMessage}
            loadFailure={stream.loadError && stream.messages.length === 0 ? withCause('The messages could not be loaded', stream.loadError) : null}
            onRetryLoad={onRetryLoad}
            notice={chatNotice}
            composer={{
              onSend: sendMessage,
              confirmed: confirmed && confirmed.conversationId === selectedId ? confirmed : null,
              sending: sendInFlight,
              placeholder: composerPlaceholder(conversation),
              pickerOpen,
              onTogglePicker,
              apps,
              appStates,
              onInvite,
              draft,
            }}
          />
        )}
      </div>
      {createOpen && (
        <CreateGroupModal
          friends={social.friendsData.friends}
          title={groupTitle}
          onTitle={setGroupTitle}
          search={createSearch}
          onSearch={setCreateSearch}
          selection={createSelection}
          onSelection={setCreateSelection}
          creating={creatingGroup}
          error={createError}
          onCancel={() => setCreateOpen(false)}
          onCreate={() => void createGroup()}
        />
      )}
      {addOpen && conversation?.isGroup && (
        <AddMembersModal
          friends={social.friendsData.friends}
          participantIds={new Set(participantsOf(conversation).map((person) => person.id))}
          search={addSearch}
          onSearch={setAddSearch}
          selection={addSelection}
          onSelection={setAddSelection}
          adding={addingMembers}
          error={addError}
          onCancel={() => setAddOpen(false)}
          onAdd={() => void addMembers()}
        />
      )}
      {summaryOpen && conversation && (
        <ChatSummaryModal
          isOpen
          onClose={() => setSummaryOpen(false)}
          contextName={summaryContextName(conversation)}
          messages={stream.messages.map((message) => ({ id: message.id, senderName: message.senderName, content: message.content, createdAt: message.createdAt }))}
          isDirectMessage
          onOpenAiAssistant={onOpenAiAssistant}
        />
      )}
    </section>
  );
}
