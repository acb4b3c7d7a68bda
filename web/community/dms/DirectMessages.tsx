// The social view: friends and requests, direct and group conversations with near-live
// updates, game invites and joining friends' games. Everything lives in the web API; the view
// keeps its state in memory only and polls. The view itself chooses what is shown and wires it;
// the friends' actions, the sending and the group dialogs are hooks of their own.
import { useCallback, useState } from 'react';
import { nativeLocalServer, nativePackages } from '../../frame/native/wrappers';
import { withCause } from '../../frame/api/failures';
import type { Activity, CurrentUser } from '../../frame/api/types';
import type { AppLocalState, LauncherSettings } from '../../frame/native/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useCopiedMark } from '../../frame/ui/useCopiedMark';
import type { RunningGames } from '../../frame/install/running_games';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import { usePaneScroll } from '../chat/usePaneScroll';
import { ChatSummaryModal } from '../summary/ChatSummaryModal';
import { ChatPanel } from './ChatPanel';
import { ConversationColumn } from './ConversationColumn';
import { composerPlaceholder, summaryContextName, type FriendsTab } from './dm_rules';
import { FriendsPanel } from './FriendsPanel';
import { AddMembersModal, CreateGroupModal } from './GroupDialogs';
import { handleJoinGame } from './join_game';
import { useConversationStream } from './useConversationStream';
import { useDmSending } from './useDmSending';
import { useFriendActions } from './useFriendActions';
import { useGroupDialogs } from './useGroupDialogs';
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

const NO_APPS: CatalogApp[] = [];
const NO_STATES: Record<string, AppLocalState> = {};

export function DirectMessages(props: DirectMessagesProps) {
  const { currentUser, targetRecipientId, onClearTargetRecipient, onSelectApp, onSetActivity, settings, currentActivity, onOpenAiAssistant } = props;
  const apps = props.apps ?? NO_APPS;
  const appStates = props.appStates ?? NO_STATES;
  const userId = currentUser?.id ?? null;

  const [activeView, setActiveView] = useState<'friends' | 'chat'>('friends');
  const [friendsTab, setFriendsTab] = useState<FriendsTab>('online');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const { copied: copiedKey, copy: copyCode } = useCopiedMark<string>();
  const [summaryOpen, setSummaryOpen] = useState(false);
  // Why the latest action in the open conversation failed (the friends view and the group
  // dialogs keep their own).
  const [chatNotice, setChatNotice] = useState<string | null>(null);

  const social = useSocialData(userId);
  const scroll = usePaneScroll();
  const stream = useConversationStream(activeView === 'chat' ? selectedId : null, scroll.control);

  const conversation = social.conversations.find((entry) => entry.id === selectedId) ?? null;
  // What a reply does to the view (opening a conversation, closing a rename, leaving a group)
  // it does only while the view is still on the conversation it was asked from.
  const selection = useReplyScope(selectedId);

  const showConversation = useCallback((conversationId: string) => {
    setSelectedId(conversationId);
    setActiveView('chat');
    setChatNotice(null);
  }, []);
  const onLeft = useCallback(() => {
    setSelectedId(null);
    setActiveView('friends');
  }, []);
  const groups = useGroupDialogs({ selectedId, conversation, social, selection, showConversation, onLeft, setChatNotice });
  const { stopRename } = groups;
  const openConversation = useCallback(
    (conversationId: string) => {
      showConversation(conversationId);
      stopRename();
    },
    [showConversation, stopRename],
  );
  const friends = useFriendActions({ userId, targetRecipientId, onClearTargetRecipient, social, selection, openConversation });
  const composing = useDmSending({ selectedId, currentUser, currentActivity, stream, social, setChatNotice });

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
      // Said in the view the join was asked from: the conversation, or the friends list.
      onRunning: (notice) => (activeView === 'chat' ? setChatNotice(notice) : friends.setNotice(notice)),
      logger: console,
    }),
  );

  const showFriends = useLatestCallback(() => setActiveView('friends'));
  const onFindFriends = useLatestCallback(() => {
    setActiveView('friends');
    setFriendsTab('add_friend');
  });
  // Handlers of the rows and boxes below, of constant identity so that those stay as drawn.
  const onCopy = useLatestCallback((key: string, text: string) => void copyCode(key, text));
  const onRetryLoad = useLatestCallback(() => void stream.retryLoad());
  const onRetrySocial = useLatestCallback(() => void social.reload());
  const incoming = social.friendsData.incoming.length;

  return (
    <section className="flex h-full min-h-0" data-testid="direct-messages">
      <ConversationColumn
        conversations={social.conversations}
        loading={social.loadingConversations}
        loadFailure={social.conversationsError ? withCause('Your conversations could not be loaded', social.conversationsError) : null}
        onRetryLoad={onRetrySocial}
        incomingCount={incoming}
        selectedId={selectedId}
        chatShown={activeView === 'chat'}
        onFriends={showFriends}
        onFindFriends={onFindFriends}
        onCreateGroup={groups.openCreateGroup}
        onOpen={openConversation}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        {activeView === 'friends' ? (
          <FriendsPanel
            data={social.friendsData}
            tab={friendsTab}
            onTab={setFriendsTab}
            addEmail={friends.addEmail}
            onAddEmail={friends.setAddEmail}
            addStatus={friends.addStatus}
            onSendRequest={friends.onSendRequest}
            respondingId={friends.respondingId}
            onRespond={friends.onRespond}
            onCancelRequest={friends.onCancelRequest}
            onRemove={friends.onRemove}
            onMessage={friends.onMessage}
            onJoin={joinGame}
            notice={friends.notice}
            loadFailure={social.friendsError ? withCause('Your friends could not be loaded', social.friendsError) : null}
            onRetryLoad={onRetrySocial}
          />
        ) : (
          <ChatPanel
            conversation={conversation}
            messages={stream.messages}
            loading={stream.firstPageDue}
            scroll={scroll}
            header={{
              ...groups.header,
              onCatchMeUp: () => setSummaryOpen(true),
              onFriendsList: showFriends,
            }}
            viewer={currentUser}
            appStates={appStates}
            copiedKey={copiedKey}
            onCopy={onCopy}
            onJoinGame={joinGame}
            onOpenTitle={onSelectApp}
            onDelete={composing.deleteMessage}
            onRetry={composing.retryMessage}
            loadFailure={stream.loadError ? withCause('The messages could not be loaded', stream.loadError) : null}
            onRetryLoad={onRetryLoad}
            notice={chatNotice}
            composer={{
              onSend: composing.sendMessage,
              confirmed: composing.confirmed,
              sending: composing.sendInFlight,
              placeholder: composerPlaceholder(conversation),
              pickerOpen: composing.pickerOpen,
              onTogglePicker: composing.onTogglePicker,
              apps,
              appStates,
              onInvite: composing.onInvite,
              draft: composing.draft,
            }}
          />
        )}
      </div>
      {groups.createOpen && <CreateGroupModal friends={social.friendsData.friends} {...groups.create} />}
      {groups.addOpen && conversation?.isGroup && (
        <AddMembersModal friends={social.friendsData.friends} participantIds={new Set(conversation.participants.map((person) => person.id))} {...groups.add} />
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
