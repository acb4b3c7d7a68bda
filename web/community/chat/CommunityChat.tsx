// A title's community: text channels with their live stream, voice channels joined from the
// list, the member list, polls, and the "Catch Me Up" recap of the open channel.
import { useCallback, useMemo, useRef, useState } from 'react';
import { Icon } from '../../frame/ui/Icon';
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
import { Composer, type Emptying } from '../messages/Composer';
import { activeTextChannel, authorAsMember, canDeleteMessage, canManageChat, channelLabel, isTextChannel, ownName } from './chat_rules';
import type { ChatMessage, ChatView } from './chat_types';
import { CreateChannelModal, type ChannelDraft, type ChannelType } from './CreateChannelModal';
import { MemberList } from './MemberList';
import { MessagePane } from './MessagePane';
import { useChannelStream } from './useChannelStream';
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
const COMPOSER_MAX_PX = 160;
// The box lets go of the text as its send starts: the message's entry keeps it from then on.
const EMPTIES_AS_SEND_STARTS: Emptying = { when: 'send-starts' };

export function CommunityChat({ app, currentUser, onOpenDM, onUpdateCurrentUser, onOpenAiAssistant }: CommunityChatProps) {
  const { channels, members, membersError, retryMembers, activeChannelId, setActiveChannelId, loading, addChannel } = useChatDirectory(app.id);
  const [view, setView] = useState<ChatView>('chat');
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [profileMember, setProfileMember] = useState<Member | null>(null);
  const [showMembers, setShowMembers] = useState(() => window.innerWidth >= WIDE_WINDOW_PX);
  const { copied: copiedKey, copy: copyCode } = useCopiedMark<string>();
  const [channelDialogOpen, setChannelDialogOpen] = useState(false);
  const [channelDraft, setChannelDraft] = useState<ChannelDraft>({ type: 'voice', name: '', topic: '' });
  const [pollDialogOpen, setPollDialogOpen] = useState(false);
  // The composer's text while the polls view hides the composer.
  const draft = useRef('');

  const scroll = usePaneScroll();
  const { stream, sending } = useChannelStream(activeChannelId, scroll.control, app, currentUser);
  const polls = usePolls(app.id);
  const voice = useVoice();

  const canManage = canManageChat(currentUser, app);
  const active = activeTextChannel(channels, activeChannelId);
  const channelName = channelLabel(active);
  const open = openPolls(polls.polls);

  const onCopy = useCallback((key: string, code: string) => void copyCode(key, code), [copyCode]);
  const canDelete = useCallback((message: ChatMessage) => canDeleteMessage(message, currentUser), [currentUser]);
  const { scrollToEnd } = scroll;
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
            onDelete={sending.remove}
            onRetry={sending.retry}
            loadFailure={stream.loadError ? withCause(`The messages of #${channelName} could not be loaded`, stream.loadError) : null}
            onRetryLoad={onRetryLoad}
            paneRef={scroll.paneRef}
            endRef={scroll.endRef}
            listRef={scroll.listRef}
            onScroll={scroll.onScroll}
            showJump={scroll.showJump}
            onJump={onJump}
          />
          <Composer
            onSend={sending.send}
            sending={sending.sending}
            placeholder={`Message #${channelName} (Enter to send, Shift+Enter for newline)`}
            draft={draft}
            emptying={EMPTIES_AS_SEND_STARTS}
            maxHeightPx={COMPOSER_MAX_PX}
          />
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
