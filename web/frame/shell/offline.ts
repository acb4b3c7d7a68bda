// The page while the web API cannot be reached with an account signed in: the notice over the
// main area, and the line a view that needs the service shows above itself.
import { isApiFailure, timeoutFailure } from '../api/failures';
import { ReplyShapeError } from '../api/read_reply';
import type { NavState } from './navigation';

const STILL_WORKS = 'You are still signed in: your library and installed games keep working.';

// The notice's words for what the account check met: its cause, then what still works.
export function offlineNoticeText(failure: unknown): string {
  if (failure instanceof ReplyShapeError) return `${failure.message} ${STILL_WORKS}`;
  const cause = isApiFailure(failure, 'unreachable') ? failure.causeText : 'the web service cannot be reached';
  return `${cause.charAt(0).toUpperCase()}${cause.slice(1)}. ${STILL_WORKS}`;
}

// The notice while the catalogue has not come within `waitedMs` and this machine's copy is shown.
export function stalledNoticeText(waitedMs: number): string {
  return offlineNoticeText(timeoutFailure(waitedMs));
}

// The notice while the catalogue shown is this machine's copy because the web API's reply to
// the catalogue could not be read.
export function unreadableCatalogText(failure: Error): string {
  return `The catalogue shown is this machine's copy: ${failure.message}`;
}

export type ServiceView = 'dms' | 'greenlight' | 'chat';

const NEEDS_SERVICE: Record<ServiceView, string> = {
  dms: 'Direct messages need the web service, which cannot be reached right now.',
  greenlight: 'The Greenlight Arena needs the web service, which cannot be reached right now.',
  chat: 'Chat needs the web service, which cannot be reached right now.',
};

// The view on screen that cannot work without the web API, if any (the catalogue, the title
// pages and the developer hub keep working from their local copies).
export function serviceViewOf(nav: Pick<NavState, 'isDMsActive' | 'isBrowseActive' | 'isGreenlightActive' | 'activeTab'>, titleShown: boolean): ServiceView | null {
  if (nav.isDMsActive) return 'dms';
  if (nav.isBrowseActive) return null;
  if (nav.isGreenlightActive) return 'greenlight';
  if (titleShown && nav.activeTab === 'chat') return 'chat';
  return null;
}

export function serviceNeededText(view: ServiceView): string {
  return NEEDS_SERVICE[view];
}
