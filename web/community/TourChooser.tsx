// The tour's first screen: the two tracks to choose from.
import { Icon } from '../frame/ui/Icon';
import type { TourTrack } from './tour_steps';

interface TrackCard {
  track: TourTrack;
  title: string;
  text: string;
  points: [string, string, string];
  button: string;
  accent: string;
}

const CARDS: TrackCard[] = [
  {
    track: 'playtester',
    title: 'Playtester & Discovery Tour',
    text: 'Learn how Orvel’s "Never-Ending Next Fest" matches games to your taste, how to answer multiplayer beacons, and how to earn Tovren Bucks.',
    points: ['Anti-Snowball Taste Matching & Scout Queue', 'Greenlight Arena Voting (+10 XQ)', 'Live Matchmaking Beacons & F8 Bug Overlay'],
    button: 'Start Playtester Tour',
    accent: 'sky',
  },
  {
    track: 'developer',
    title: 'Developer & Studio Tour',
    text: 'Walk through 1-click engine launching, the zero-SDK localhost bridge (`127.0.0.1:27088`) for custom/AI games, TovrenSourceControl, and AI triage.',
    points: ['1-Click "Copy AI SDK Prompt" & Custom Engines', 'TovrenSourceControl (KVSC) & Binary File Locking', 'AI Bug Triage, Studio Kanban & R2 Publishing'],
    button: 'Start Developer Tour',
    accent: 'emerald',
  },
];

const ACCENTS: Record<string, { card: string; tag: string; button: string }> = {
  sky: { card: 'hover:border-sky-500/70', tag: 'bg-sky-500/15 text-sky-300', button: 'bg-sky-600 hover:bg-sky-500' },
  emerald: { card: 'hover:border-emerald-500/70', tag: 'bg-emerald-500/15 text-emerald-300', button: 'bg-emerald-600 hover:bg-emerald-500' },
};

export interface TourChooserProps {
  isDevPrivileged: boolean;
  onStartTrack: (track: TourTrack) => void;
  onClose: () => void;
}

export function TourChooser({ isDevPrivileged, onStartTrack, onClose }: TourChooserProps) {
  return (
    <div className="fixed inset-0 z-[80] flex items-center justify-center bg-slate-950/80 p-6" data-testid="tour-chooser">
      <div role="dialog" aria-modal="true" aria-label="Interactive Orvel Walkthroughs" className="w-full max-w-3xl rounded-2xl border border-border bg-surface p-6 shadow-2xl">
        <div className="flex items-start justify-between gap-4">
          <div>
            <div className="flex items-center gap-2">
              <h2 className="text-xl font-black text-white">Interactive Orvel Walkthroughs</h2>
              <span className="rounded-full bg-amber-500/15 px-2 py-0.5 text-[10px] font-bold uppercase text-amber-300">Click-to-Proceed</span>
            </div>
            <p className="mt-1 text-sm text-slate-400">Choose a guided tour below. Orvel will automatically navigate each screen and spotlight key features.</p>
          </div>
          <button type="button" title="Close" aria-label="Close" onClick={onClose} className="rounded-lg p-1.5 text-slate-400 hover:bg-surfaceHover hover:text-white">
            <Icon name="x" />
          </button>
        </div>

        <div className="mt-5 grid grid-cols-1 gap-4 md:grid-cols-2">
          {CARDS.map((card) => {
            const accent = ACCENTS[card.accent];
            return (
              // The whole card starts its track; the button inside reaches it by the click bubbling up.
              <div
                key={card.track}
                data-track={card.track}
                onClick={() => onStartTrack(card.track)}
                className={`flex cursor-pointer flex-col rounded-xl border border-border bg-background/60 p-5 ${accent.card}`}
              >
                <span className={`self-start rounded-full px-2 py-0.5 text-[10px] font-bold uppercase ${accent.tag}`}>7 Interactive Steps</span>
                <h3 className="mt-3 text-lg font-bold text-white">{card.title}</h3>
                <p className="mt-1 text-sm text-slate-400">{card.text}</p>
                <ul className="mt-3 flex-1 space-y-1.5 text-xs text-slate-300">
                  {card.points.map((point) => (
                    <li key={point} className="flex items-center gap-2">
                      <Icon name="check" className="h-3.5 w-3.5 shrink-0 text-emerald-400" /> {point}
                    </li>
                  ))}
                </ul>
                <button type="button" className={`mt-4 flex items-center justify-center gap-2 rounded-lg px-4 py-2 text-sm font-semibold text-white ${accent.button}`}>
                  {card.button} <Icon name="arrowRight" className="h-3.5 w-3.5" />
                </button>
              </div>
            );
          })}
        </div>

        {!isDevPrivileged && (
          <div className="mt-5 flex flex-wrap items-center justify-between gap-3 border-t border-border pt-4 text-xs text-slate-400" data-testid="tour-chooser-footer">
            <p>
              Tip: Anyone can add a game title via the <b>+ Add</b> button to unlock full Dev Studio Mode.
            </p>
            <button type="button" onClick={onClose} className="rounded-lg border border-border px-3 py-1.5 font-semibold text-slate-300 hover:bg-surfaceHover">
              Maybe Later
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
