// The one-line texts of the conversation column and the member list are cut to their box: each
// carries its whole text as its hover text.
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMember, DMConversation } from '../../frame/api/types';
import { MemberList } from '../chat/MemberList';
import { ConversationColumn } from './ConversationColumn';

afterEach(cleanup);

const LONG = 'a message long enough that the column shows only its start, the rest of it cut at the edge';
const playing = { type: 'playing', text: 'Playing Vantrel: the long weekend playtest (2/4)', appId: 'vantrel' };

describe('cut texts', () => {
  it.each<[string, DMConversation, string]>([
    ['a direct conversation\'s last message', { id: 'c1', isGroup: false, participants: [], recipient: { id: 'ann', displayName: 'Ann', isOnline: false }, lastMessage: { id: 'm', conversationId: 'c1', senderId: 'ann', senderName: 'Ann', content: LONG, createdAt: 't' } } as DMConversation, LONG],
    ['a friend\'s game', { id: 'c1', isGroup: false, participants: [], recipient: { id: 'ann', displayName: 'Ann', isOnline: true, activity: playing } } as DMConversation, `🎮 ${playing.text}`],
    ['a group\'s last message', { id: 'g1', isGroup: true, title: 'Squad', participants: [], lastMessage: { id: 'm', conversationId: 'g1', senderId: 'ann', senderName: 'Ann', content: LONG, createdAt: 't' } } as DMConversation, `Ann: ${LONG}`],
  ])('the preview of %s has its whole text on hover', (_name, conversation, whole) => {
    render(<ConversationColumn conversations={[conversation]} loading={false} incomingCount={0} selectedId={null} chatShown={false} onFriends={vi.fn()} onFindFriends={vi.fn()} onCreateGroup={vi.fn()} onOpen={vi.fn()} />);
    const preview = screen.getByTestId('conversation-preview');
    expect(preview.title).toBe(whole);
    expect(preview.textContent).toContain(whole.slice(0, 20));
  });

  it('a member\'s activity has its whole text on hover', () => {
    const member = { id: 'ann', displayName: 'Ann', role: 'playtester', isOnline: true, activity: playing } as unknown as ChatMember;
    render(<MemberList members={[member]} currentUser={null} onOpenProfile={vi.fn()} onOpenDM={vi.fn()} />);
    expect(screen.getByText(`🎮 ${playing.text}`).title).toBe(`🎮 ${playing.text}`);
  });
});
