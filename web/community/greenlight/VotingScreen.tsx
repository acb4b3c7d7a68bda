// One whole concept at a time: the queue bar, the pitch head, its media and plan, and the verdict.
import { memo, useLayoutEffect, useRef } from 'react';
import type { GreenlightPitch } from '../../frame/api/types';
import { scrollParentOf } from '../../frame/lists/useWindowedList';
import { Icon } from '../../frame/ui/Icon';
import { imageSrc } from '../../frame/ui/image_src';
import { LongText } from '../../frame/ui/LongText';
import { PitchMedia } from './PitchMedia';
import { goalPercent, postedDate, progressPercent, VOTE_GOAL } from './pitch_rules';
import type { GreenlightArenaState } from './useGreenlightArena';
import { VerdictPanel } from './VerdictPanel';

function QueueBar({ arena }: { arena: GreenlightArenaState }) {
  const length = arena.queue.length;
  return (
    <div className="flex flex-wrap items-center gap-3 rounded-xl border border-border bg-surface px-4 py-3">
      <button type="button" onClick={arena.exitVoting} className="flex items-center gap-1 text-sm font-semibold text-slate-300 hover:text-white">
        <Icon name="chevronLeft" className="h-4 w-4" />
        Exit Voting
      </button>
      <span className="rounded-full bg-primary/15 px-3 py-1 text-xs font-bold text-primary">
        Voting Queue <span data-testid="queue-position">{`${arena.position} of ${length}`}</span>
      </span>
      <div className="min-w-[10rem] flex-1">
        <div className="flex justify-between gap-2 whitespace-nowrap text-xs text-slate-400">
          <span>Queue Progress</span>
          <span>{`${length} Unvoted Remaining`}</span>
        </div>
        <div className="mt-1 h-1.5 overflow-hidden rounded-full bg-background">
          <div className="h-full bg-primary" style={{ width: `${progressPercent(arena.position, length)}%` }} />
        </div>
      </div>
      <span className="rounded-full bg-amber-500/15 px-2 py-1 text-xs font-bold text-amber-300">+10 XQ per Vote</span>
      {length > 1 && (
        <button type="button" onClick={arena.skip} title="Skip to next pitch without voting" className="flex items-center gap-1 rounded-lg border border-border px-3 py-1 text-sm text-slate-200 hover:bg-surfaceHover">
          Skip
          <Icon name="chevronRight" className="h-4 w-4" />
        </button>
      )}
    </div>
  );
}

// The pitch's own parts are drawn again only for another pitch, not at every key typed in the
// verdict's box.
const PitchHead = memo(function PitchHead({ pitch }: { pitch: GreenlightPitch }) {
  const banner = imageSrc(pitch.appBannerUrl);
  const icon = imageSrc(pitch.appIconUrl);
  const goal = goalPercent(pitch.voteCount);
  const version = pitch.versionNumber ?? 1;
  return (
    <div className="relative overflow-hidden rounded-2xl border border-border bg-surface">
      {banner && <img src={banner} alt="" aria-hidden="true" className="absolute inset-0 h-full w-full scale-110 object-cover opacity-30 blur-xl" />}
      <div className="relative flex flex-wrap items-center gap-4 p-5">
        {icon ? (
          <img src={icon} alt="" className="h-16 w-16 rounded-xl object-cover" />
        ) : (
          <div className="flex h-16 w-16 items-center justify-center rounded-xl bg-background">
            <Icon name="gamepad" className="h-8 w-8 text-slate-500" />
          </div>
        )}
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="text-xl font-bold text-white">{pitch.appName}</h2>
            <span className="rounded bg-primary/20 px-2 py-0.5 text-xs font-bold text-primary">{`Pitch v${version}`}</span>
            {version > 1 && <span className="rounded bg-emerald-500/20 px-2 py-0.5 text-xs font-bold text-emerald-300">New Version</span>}
          </div>
          <p className="mt-1 text-xs text-slate-400">
            {(pitch.appTags ?? []).join(', ')}
            <span className="mx-1.5">•</span>
            {`Posted ${postedDate(pitch.createdAt)}`}
          </p>
        </div>
        <div className="w-40 rounded-xl bg-background/80 p-3">
          <p className="font-bold text-white">{`${pitch.voteCount ?? 0} Votes`}</p>
          <p className="text-xs text-slate-400">{`${goal}% of Goal (${VOTE_GOAL})`}</p>
          <div className="mt-1 h-1.5 overflow-hidden rounded-full bg-surface">
            <div className="h-full bg-emerald-500" style={{ width: `${goal}%` }} />
          </div>
        </div>
      </div>
    </div>
  );
});

const PitchWords = memo(function PitchWords({ pitch }: { pitch: GreenlightPitch }) {
  return (
    <div>
      <h1 className="text-2xl font-black text-white">{pitch.title}</h1>
      {pitch.summary && (
        <p className="mt-1 italic text-slate-300">
          &quot;
          <LongText as="span" text={pitch.summary} />
          &quot;
        </p>
      )}
    </div>
  );
});

const PitchPlan = memo(function PitchPlan({ text }: { text: string }) {
  return (
    <section>
      <h3 className="mb-2 text-sm font-bold uppercase tracking-wide text-slate-300">Core Pillars &amp; Development Plan</h3>
      <LongText text={text} className="max-h-72 overflow-y-auto whitespace-pre-wrap rounded-xl border border-border bg-surface p-4 text-sm text-slate-200" testId="pitch-text" />
    </section>
  );
});

export function VotingScreen({ arena, pitch }: { arena: GreenlightArenaState; pitch: GreenlightPitch }) {
  const canSkip = arena.queue.length > 1;
  const screen = useRef<HTMLDivElement>(null);
  // Each pitch opens at its top, not where the verdict of the one before left the view.
  useLayoutEffect(() => {
    const element = screen.current;
    const scroller = element ? scrollParentOf(element) : null;
    if (scroller) scroller.scrollTop = 0;
  }, [pitch.id]);
  return (
    <div ref={screen} className="mx-auto flex max-w-4xl flex-col gap-5 p-6" data-testid="arena-voting" data-pitch-id={pitch.id}>
      <QueueBar arena={arena} />
      <PitchHead pitch={pitch} />
      <PitchWords pitch={pitch} />
      <PitchMedia key={pitch.id} pitch={pitch} mediaIndex={arena.mediaIndex} onSelect={arena.setMediaIndex} />
      <PitchPlan text={pitch.pitchText ?? ''} />
      <VerdictPanel
        feedback={arena.feedback}
        onFeedbackChange={arena.setFeedback}
        onChip={arena.addChip}
        error={arena.error}
        submitting={arena.submitting}
        canSkip={canSkip}
        onSkip={arena.skip}
        onVote={(choice) => void arena.castVote(choice)}
      />
    </div>
  );
}
