// The records of a title's chat as the page holds them.
import type { ChatChannel as ApiChannel, ChatMessage as ApiMessage } from '../../frame/api/types';

export type { ChatMember } from '../../frame/api/types';

export type ChatChannel = ApiChannel;

// Two fields live only in the page: a message of one's own on its way, and why it did not go.
export interface ChatMessage extends ApiMessage {
  isSending?: boolean;
  error?: string;
}

export type ChatView = 'chat' | 'polls';
