// Quick reactions, the feedback box and the three verdict buttons under a pitch.
import { Icon, type IconName } from '../../frame/ui/Icon';
import { PITCH_FEEDBACK_CHIPS, VOTE_CHOICES, type VerdictTone } from './pitch_rules';
import type { PitchVoteChoice } from '../../frame/api/types';

const TONE_CLASSES: Record<VerdictTone, string> = {
  red: 'border-red-500/40 bg-red-500/10 text-red-200 hover:bg-red-500/20',
  amber: 'border-amber-500/40 bg-amber-500/10 text-amber-200 hover:bg-amber-500/20',
  green: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-200 hover:bg-emerald-500/20',
};
const TONE_ICONS: Record<VerdictTone, IconName> = { red: 'thumbsDown', amber: 'meh', green: 'thumbsUp' };

export interface VerdictPanelProps {
  feedback: string;
  onFeedbackChange: (text: string) => void;
  onChip: (chip: string) => void;
  error: string | null;
  submitting: boolean;
  canSkip: boolean;
  onSkip: () => void;
  onVote: (choice: PitchVoteChoice) => void;
}

export function VerdictPanel({ feedback, onFeedbackChange, onChip, error, submitting, canSkip, onSkip, onVote }: VerdictPanelProps) {
  return (
    <section className="space-y-3">
      <div className="flex items-center gap-2">
        <span className="text-sm font-semibold text-slate-200">Quick Playtester Reactions:</span>
        <span className="text-xs text-slate-500">Tap to add feedback</span>
      </div>
      <div className="flex flex-wrap gap-2">
        {PITCH_FEEDBACK_CHIPS.map((chip) => (
          <button key={chip} type="button" onClick={() => onChip(chip)} className="rounded-full border border-border bg-surface px-3 py-1 text-xs text-slate-200 hover:bg-surfaceHover">
            {chip}
          </button>
        ))}
      </div>
      <div className="relative">
        <textarea
          rows={2}
          value={feedback}
          onChange={(event) => onFeedbackChange(event.target.value)}
          placeholder="Share your thoughts, suggestions, or desired features with the developer (optional)..."
          aria-label="Feedback for the developer"
          className="w-full resize-none rounded-lg border border-border bg-background p-3 pr-10 text-sm text-slate-100 placeholder:text-slate-500 focus:border-primary focus:outline-none"
        />
        {feedback !== '' && (
          <button type="button" onClick={() => onFeedbackChange('')} aria-label="Clear feedback" className="absolute right-2 top-2 rounded p-1 text-slate-400 hover:text-white">
            <Icon name="x" className="h-4 w-4" />
          </button>
        )}
      </div>
      {error && (
        <p role="alert" className="whitespace-pre-wrap text-sm text-red-400">
          {error}
        </p>
      )}
      <div className="flex flex-wrap items-center justify-between gap-2 text-sm text-slate-300">
        <p>
          Select your verdict to award <strong className="text-amber-300">+10 Tovren Bucks</strong> and advance:
        </p>
        {canSkip && (
          <button type="button" onClick={onSkip} className="text-xs text-slate-400 underline hover:text-white">
            Skip this concept
          </button>
        )}
      </div>
      <div className="grid grid-cols-3 gap-3">
        {VOTE_CHOICES.map((entry) => (
          <button
            key={entry.choice}
            type="button"
            disabled={submitting}
            onClick={() => onVote(entry.choice)}
            aria-label={entry.button}
            className={`flex flex-col items-center gap-1 rounded-xl border p-4 font-bold disabled:cursor-not-allowed disabled:opacity-50 ${TONE_CLASSES[entry.tone]}`}
          >
            <Icon name={TONE_ICONS[entry.tone]} className="h-6 w-6" />
            <span>{entry.button}</span>
            <span className="text-xs font-normal opacity-75">{entry.word}</span>
            <span className="rounded-full bg-black/25 px-2 py-0.5 text-xs">+10 XQ</span>
          </button>
        ))}
      </div>
    </section>
  );
}
