// The title's chat tab; the view itself lives in chat/.
export { CommunityChat, type CommunityChatProps } from './chat/CommunityChat';
