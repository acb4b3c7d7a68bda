// The direct-messages view; the view itself lives in dms/.
export { DirectMessages } from './dms/DirectMessages';
