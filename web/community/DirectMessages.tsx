// The direct-messages view; the view itself lives in dms/.
export { DirectMessages, type DirectMessagesProps } from './dms/DirectMessages';
