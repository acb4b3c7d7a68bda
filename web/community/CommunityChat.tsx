// The title's chat tab; the view itself lives in chat/.
export { CommunityChat } from './chat/CommunityChat';
