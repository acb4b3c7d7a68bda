// What a title's chat holds beyond the web API's records (its channels and members are those
// records as they are, in frame/api/types).
import type { ChatMessage as ApiMessage } from '../../frame/api/types';

// Two fields live only in the page: a message of one's own on its way, and why it did not go.
export interface ChatMessage extends ApiMessage {
  isSending?: boolean;
  error?: string;
}

export type ChatView = 'chat' | 'polls';
