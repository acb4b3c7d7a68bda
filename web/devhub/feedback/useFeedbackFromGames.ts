// A report a game sends reaches the web API through the game server, which tells the page it took
// one just before it forwards it. The hub loads its title's feedback again until the report is in
// the list, asking a few times, later each time, while the forward is under way; a report for
// another title loads nothing.
import { useEffect, useRef } from 'react';
import type { FeedbackItem } from '../../frame/api/types';
import { listenNative } from '../../frame/native/bridge';
import { NATIVE_EVENTS } from '../../frame/native/types';
import { subscribeNative } from '../../frame/presence/native_subscriptions';

// The waits before each load, from the game server's word.
export const RELOAD_WAITS_MS = [300, 1_000, 2_000, 4_000] as const;

export interface GameReport {
  title: string;
  content: string;
}

// The report of the game server's word, when it is for this title.
export function reportFor(payload: unknown, appId: string): GameReport | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { appId: target, title, content } = payload as Record<string, unknown>;
  if (target !== appId || typeof title !== 'string' || typeof content !== 'string') return null;
  return { title, content };
}

const holdsReport = (items: readonly FeedbackItem[], report: GameReport) => items.some((item) => item.title === report.title && item.content === report.content);

// `reload` gives the list it loaded, or null when the load failed or was overtaken.
export function useFeedbackFromGames(appId: string, reload: () => Promise<readonly FeedbackItem[] | null>, listen: typeof listenNative = listenNative): void {
  const latest = useRef(reload);
  latest.current = reload;
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let run = 0;
    const follow = (report: GameReport, attempt: number, mine: number) => {
      timer = setTimeout(() => {
        void latest.current().then((items) => {
          if (mine !== run || (items !== null && holdsReport(items, report))) return;
          if (attempt + 1 < RELOAD_WAITS_MS.length) follow(report, attempt + 1, mine);
        });
      }, RELOAD_WAITS_MS[attempt]);
    };
    const stop = subscribeNative(
      {
        [NATIVE_EVENTS.inGameFeedbackReceived]: (payload) => {
          const report = reportFor(payload, appId);
          if (!report) return;
          clearTimeout(timer);
          run += 1;
          follow(report, 0, run);
        },
      },
      listen,
    );
    return () => {
      run += 1;
      clearTimeout(timer);
      stop();
    };
  }, [appId, listen]);
}
