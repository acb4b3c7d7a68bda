// A title's community: text channels with their live stream, voice channels joined from the
// list, the member list, polls, and the "Catch Me Up" recap of the open channel.
import { useCallback, useMemo, useRef, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { Icon } from '../../frame/ui/Icon';
import { isUnsentChatId, UnsentMessageFailure } from '../../frame/api/chat';
import { ProfileModal } from '../../frame/people/ProfileModal';
import { withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import type { ChatChannel, ChatMember, CurrentUser } from '../../frame/api/types';
import type { Member } from '../../frame/people/profile_rules';
import { useCopiedMark } from '../../frame/ui/useCopiedMark';
import { useLatestCallback } from '../../frame/ui/useLatestCallback';
import { useVoice } from '../../frame/voice/use_voice';
import { CreatePollModal } from '../polls/CreatePollModal';
import { openPolls } from '../polls/poll_rules';
import { PollsView } from '../polls/PollsView';
import { usePolls } from '../polls/usePolls';
import { ChatSummaryModal } from '../summary/ChatSummaryModal';
import { ChannelColumn } from './ChannelColumn';
import { ChatHeader, PollBanner } from './ChatHeader';
import { activeTextChannel, authorAsMember, canDeleteMessage, canManageChat, channelLabel, isTextChannel, ownName, pendingMessage } from './chat_rules';
import type { ChatMessage, ChatView } from './chat_types';
import { Composer } from './Composer';
import { CreateChannelModal, type ChannelDraft, type ChannelType } from './CreateChannelModal';
import { MemberList } from './MemberList';
import { MessagePane } from './MessagePane';
import { useChannelMessages } from './useChannelMessages';
import { useChatDirectory } from './useChatDirectory';
import { usePaneScroll } from './usePaneScroll';

export interface CommunityChatProps {
  app: CatalogApp;
  currentUser: CurrentUser | null;
  onOpenDM: (userId: string) => void;
  onUpdateCurrentUser: (user: CurrentUser) => void;
  onOpenAiAssistant?: (prompt?: string) => void;
}

const WIDE_WINDOW_PX = 1_200;
const SEND_SCROLL_MS = 20;

export function CommunityChat({ app, currentUser, onOpenDM, onUpdateCurrentUser, onOpenAiAssistant }: CommunityChatProps) {
  const { channels, members, membersError, retryMembers, activeChannelId, setActiveChannelId, loading, addChannel } = useChatDirectory(app.id);
  const [view, setView] = useState<ChatView>('chat');
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [profileMember, setProfileMember] = useState<Member | null>(null);
  const [sending, setSending] = useState(false);
  const [showMembers, setShowMembers] = useState(() => window.innerWidth >= WIDE_WINDOW_PX);
  const { copied: copiedKey, copy: copyCode } = useCopiedMark<string>();
  const [channelDialogOpen, setChannelDialogOpen] = useState(false);
  const [channelDraft, setChannelDraft] = useState<ChannelDraft>({ type: 'voice', name: '', topic: '' });
  const [pollDialogOpen, setPollDialogOpen] = useState(false);
  const sendRunning = useRef(false);
  // The composer's text while the polls view hides the composer.
  const draft = useRef('');

  const scroll = usePaneScroll();
  const stream = useChannelMessages(activeChannelId, scroll.control);
  const polls = usePolls(app.id);
  const voice = useVoice();

  const canManage = canManageChat(currentUser, app);
  const active = activeTextChannel(channels, activeChannelId);
  const channelName = channelLabel(active);
  const open = openPolls(polls.polls);

  const { append, settle, fail, resend, remove, find } = stream;
  const { scrollToEnd } = scroll;
  // One message on its way at a time: a new one from the composer, or one that failed, again.
  // Only the web API's confirmation makes it sent; otherwise it keeps its text and its place,
  // marked with why, and can go again.
  const deliver = useCallback(
    (channelId: string, entryId: string, content: string, retryOf: string | null) => {
      sendRunning.current = true;
      setSending(true);
      void (async () => {
        try {
          settle(entryId, await apiClient.sendChatMessage(channelId, app.id, content, retryOf));
        } catch (error) {
          console.error('Failed to send message:', error);
          fail(entryId, error instanceof UnsentMessageFailure ? error.kept.id : entryId, withCause('Failed to send', error));
        } finally {
          sendRunning.current = false;
          setSending(false);
        }
      })();
    },
    [app.id, settle, fail],
  );

  // The composer's text is its own; it asks for a send and is emptied when one starts (the
  // message's entry keeps the text from then on).
  const send = useCallback(
    (text: string): boolean => {
      const content = text.trim();
      if (content === '' || activeChannelId === null || sendRunning.current) return false;
      const pending = pendingMessage({ channelId: activeChannelId, app, user: currentUser, content, now: new Date() });
      append(pending);
      setTimeout(() => scrollToEnd(), SEND_SCROLL_MS);
      deliver(activeChannelId, pending.id, content, null);
      return true;
    },
    [activeChannelId, app, currentUser, append, deliver, scrollToEnd],
  );

  const retry = useCallback(
    (id: string) => {
      const entry = find(id);
      if (!entry?.error || sendRunning.current) return;
      resend(id);
      deliver(entry.channelId, id, String(entry.content ?? ''), isUnsentChatId(id) ? id : null);
    },
    [find, resend, deliver],
  );

  // A message that never reached the web API leaves this machine's copy; only a sent one is
  // deleted on the web API.
  const deleteMessage = useCallback(
    (id: string) => {
      const entry = find(id);
      remove(id);
      if (isUnsentChatId(id)) {
        if (entry) apiClient.discardUnsentChatMessage(entry.channelId, id);
        return;
      }
      if (entry?.error) return;
      void apiClient.deleteChatMessage(id);
    },
    [find, remove],
  );

  const onCopy = useCallback((key: string, code: string) => void copyCode(key, code), [copyCode]);
  const canDelete = useCallback((message: ChatMessage) => canDeleteMessage(message, currentUser), [currentUser]);
  const onJump = useCallback(() => scrollToEnd(true), [scrollToEnd]);
  const { retryLoad } = stream;
  const onRetryLoad = useCallback(() => void retryLoad(), [retryLoad]);
  const onRetryMembers = useCallback(() => void retryMembers(), [retryMembers]);

  // The columns and the header keep their props' identity, so a poll that brings messages
  // draws the message pane alone.
  const onVoiceClick = useLatestCallback((channel: ChatChannel, connected: boolean) => {
    if (connected) {
      voice.leaveChannel().catch((error: unknown) => console.error('Failed to leave voice channel:', error));
      return;
    }
    if (!currentUser) return;
    voice
      .joinChannel({ id: channel.id, name: channel.name }, { id: currentUser.id, displayName: ownName(currentUser) })
      .catch((error: unknown) => console.error('Failed to join voice channel:', error));
  });

  const openCreateChannel = useCallback((type: ChannelType) => {
    setChannelDraft((draft) => ({ ...draft, type }));
    setChannelDialogOpen(true);
  }, []);
  const onSelectText = useCallback(
    (id: string) => {
      setActiveChannelId(id);
      setView('chat');
    },
    [setActiveChannelId],
  );
  const onOpenPolls = useCallback(() => setView('polls'), []);
  const onCatchUp = useCallback(() => setSummaryOpen(true), []);
  const { connectedChannel, participants, hasMicrophone, isSpeaking, isMuted, isDeafened } = voice;
  const voiceView = useMemo(
    () => ({ connectedChannelId: connectedChannel?.id ?? null, participants, hasMicrophone, isSpeaking, isMuted, isDeafened }),
    [connectedChannel, participants, hasMicrophone, isSpeaking, isMuted, isDeafened],
  );

  const onChannelCreated = (channel: ChatChannel) => {
    addChannel(channel);
    setChannelDialogOpen(false);
    setChannelDraft((draft) => ({ ...draft, name: '', topic: '' }));
    if (isTextChannel(channel)) {
      setActiveChannelId(channel.id);
      setView('chat');
    }
  };

  const showMember = useCallback((member: ChatMember) => setProfileMember({ id: member.id, displayName: member.displayName, role: member.role, avatarUrl: member.avatarUrl }), []);
  const showAuthor = useCallback((message: ChatMessage) => setProfileMember(authorAsMember(message, members)), [members]);

  const memberCount = members.length;
  const memberToggle = useMemo(
    () => (
    <button
      type="button"
      title={showMembers ? 'Hide Member List' : 'Show Member List'}
      className={`flex items-center gap-1 rounded-md px-2 py-1.5 text-xs font-semibold ${showMembers ? 'bg-slate-800 text-white' : 'text-slate-400 hover:bg-slate-800 hover:text-white'}`}
      onClick={() => setShowMembers((shown) => !shown)}
    >
      <Icon name="users" className="h-3.5 w-3.5" />
      {view === 'chat' ? `${memberCount} Members` : `${memberCount}`}
    </button>
    ),
    [showMembers, view, memberCount],
  );

  return (
    <div className="flex h-full min-h-0 bg-slate-950/20" data-testid="community-chat">
      <ChannelColumn
        appName={app.name}
        channels={channels}
        activeChannelId={activeChannelId}
        view={view}
        canManage={canManage}
        openPollCount={open.length}
        currentUser={currentUser}
        voice={voiceView}
        onSelectText={onSelectText}
        onVoiceClick={onVoiceClick}
        onCreate={openCreateChannel}
        onOpenPolls={onOpenPolls}
      />

      {view === 'chat' ? (
        <section className="flex min-h-0 min-w-0 flex-1 flex-col" data-testid="chat-view">
          <ChatHeader channelName={channelName} topic={active?.topic} appName={app.name} hasMessages={stream.messages.length > 0} onCatchUp={onCatchUp} memberToggle={memberToggle} />
          {open.length > 0 && <PollBanner poll={open[0]} onVoteNow={() => setView('polls')} />}
          <MessagePane
            loading={loading || (stream.firstPageDue && stream.messages.length === 0)}
            messages={stream.messages}
            channelName={channelName}
            appName={app.name}
            canDelete={canDelete}
            copiedKey={copiedKey}
            onCopy={onCopy}
            onOpenProfile={showAuthor}
            onDelete={deleteMessage}
            onRetry={retry}
            loadFailure={stream.loadError && stream.messages.length === 0 ? withCause(`The messages of #${channelName} could not be loaded`, stream.loadError) : null}
            onRetryLoad={onRetryLoad}
            paneRef={scroll.paneRef}
            endRef={scroll.endRef}
            listRef={scroll.listRef}
            onScroll={scroll.onScroll}
            showJump={scroll.showJump}
            onJump={onJump}
          />
          <Composer onSend={send} sending={sending} channelName={channelName} draft={draft} />
        </section>
      ) : (
        <PollsView
          appName={app.name}
          polls={polls.polls}
          loading={polls.loading}
          loadFailure={polls.loadError ? withCause('The community polls could not be loaded', polls.loadError) : null}
          canManage={canManage}
          voting={polls.voting}
          memberToggle={memberToggle}
          onRefresh={() => void polls.load()}
          onCreate={() => setPollDialogOpen(true)}
          onVote={(poll, optionId) => void polls.vote(poll, optionId)}
          onToggleStatus={(poll) => void polls.toggleStatus(poll)}
          onDelete={(poll) => void polls.remove(poll)}
        />
      )}

      {showMembers && (
        <MemberList
          members={members}
          currentUser={currentUser}
          onOpenProfile={showMember}
          onOpenDM={onOpenDM}
          failure={membersError && members.length === 0 ? withCause('The members could not be loaded', membersError) : null}
          onRetry={onRetryMembers}
        />
      )}

      {summaryOpen && (
        <ChatSummaryModal
          isOpen
          onClose={() => setSummaryOpen(false)}
          contextName={`#${channelName}`}
          messages={stream.messages.map((message) => ({ id: message.id, senderName: message.userName, content: message.content, createdAt: message.createdAt }))}
          gameTitle={app.name}
          onOpenAiAssistant={onOpenAiAssistant}
        />
      )}
      {profileMember && (
        <ProfileModal isOpen onClose={() => setProfileMember(null)} member={profileMember} currentUser={currentUser} app={app} onOpenDM={onOpenDM} onUpdateCurrentUser={onUpdateCurrentUser} />
      )}
      {channelDialogOpen && (
        <CreateChannelModal appId={app.id} draft={channelDraft} onDraftChange={setChannelDraft} onClose={() => setChannelDialogOpen(false)} onCreated={onChannelCreated} />
      )}
      <CreatePollModal
        isOpen={pollDialogOpen}
        onClose={() => setPollDialogOpen(false)}
        appId={app.id}
        appName={app.name}
        onPollCreated={(poll) => {
          polls.addCreated(poll);
          setView('polls');
        }}
      />
    </div>
  );
}
