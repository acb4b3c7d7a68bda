// One feedback item: who sent it about what, its status, the bounty box and the private notes.
import type { CatalogApp } from '../../frame/catalog/types';
import type { FeedbackItem } from '../../frame/api/types';
import { BucksIcon } from '../../frame/people/BucksIcon';
import { Icon } from '../../frame/ui/Icon';
import { LongText } from '../../frame/ui/LongText';
import { MessageBar } from '../ui/MessageBar';
import { BADGE, BUTTON, INPUT, PRIMARY } from '../ui/styles';
import { BOUNTY_PRESETS, parseWholeNumber } from '../team/team_rules';
import { FEEDBACK_STATUSES, categoryClasses, spaced } from './feedback_rules';
import type { FeedbackTabState } from './useFeedbackTab';

export function FeedbackDetail({ item, feedback, apps, onBalance }: { item: FeedbackItem; feedback: FeedbackTabState; apps: CatalogApp[]; onBalance: (userId: string, balance: number) => void }) {
  const titleName = apps.find((app) => app.id === item.appId)?.name;
  // The select offers the statuses the inbox knows, which are all a feedback can have.
  const pickStatus = (value: string) => {
    const chosen = FEEDBACK_STATUSES.find((entry) => entry.value === value);
    if (chosen) void feedback.changeStatus(chosen.value);
  };
  return (
    <section className="space-y-4 rounded-xl border border-border bg-background/60 p-4" data-testid="feedback-detail">
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2 text-xs text-slate-400">
            <span className={`${BADGE} ${categoryClasses(item.category)}`}>{spaced(item.category)}</span>
            <span>{titleName ?? 'General Feedback'}</span>
            {item.createdAt && <span>{new Date(item.createdAt).toLocaleString()}</span>}
          </div>
          <h3 className="mt-1 text-lg font-bold text-white">{item.title}</h3>
        </div>
        <button type="button" title="Delete feedback" aria-label="Delete feedback" className="rounded-md p-1.5 text-rose-300 hover:bg-rose-500/10" onClick={() => void feedback.deleteItem(item.id)}>
          <Icon name="trash" className="h-4 w-4" />
        </button>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <span className="flex h-9 w-9 items-center justify-center rounded-full bg-surfaceHover font-bold text-white">{(item.userName?.[0] ?? 'A').toUpperCase()}</span>
        <span className="text-sm text-slate-200">
          {item.userName || 'Anonymous Submitter'}
          {item.userEmail && <span className="text-slate-400">{` (${item.userEmail})`}</span>}
        </span>
        <label className="ml-auto flex items-center gap-2 text-xs text-slate-400">
          Status:
          <select className={`${INPUT} w-auto`} value={item.status} onChange={(event) => pickStatus(event.target.value)}>
            {FEEDBACK_STATUSES.map((status) => (
              <option key={status.value} value={status.value}>
                {status.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div>
        <h4 className="text-xs font-semibold uppercase tracking-wide text-slate-400">Feedback Message / Description</h4>
        <LongText as="p" text={item.content} className="mt-1 whitespace-pre-wrap text-sm text-slate-200" testId="feedback-content" />
      </div>
      {item.userId && (
        <div className="rounded-xl border border-amber-500/30 bg-amber-500/5 p-4" data-testid="bounty-box">
          <h4 className="flex items-center gap-2 text-sm font-bold text-white">
            <BucksIcon />
            Award Playtest Bounty (Tovren Bucks)
          </h4>
          <p className="mt-1 text-xs text-slate-400">Incentivize this playtester by granting server-authoritative Tovren Bucks for their helpful feedback.</p>
          <div className="mt-3 flex flex-wrap items-center gap-2">
            <span className="text-xs text-slate-400">Bounty Amount:</span>
            {BOUNTY_PRESETS.map((preset) => (
              <button key={preset} type="button" aria-pressed={feedback.bounty === preset} className={`${BUTTON} ${feedback.bounty === preset ? 'border-amber-400 text-amber-200' : ''}`} onClick={() => feedback.setBounty(preset)}>
                {`+${preset} XQ`}
              </button>
            ))}
            <input aria-label="Bounty amount" type="number" min={1} className={`${INPUT} w-24`} value={feedback.bounty} onChange={(event) => feedback.setBounty(parseWholeNumber(event.target.value))} />
            <button type="button" className={PRIMARY} disabled={feedback.granting || feedback.bounty <= 0} onClick={() => void feedback.grantBounty(item, onBalance)}>
              {feedback.granting && <Icon name="loader" className="h-4 w-4 animate-spin" />}
              Send Bounty
            </button>
          </div>
        </div>
      )}
      <div>
        <div className="flex items-center gap-2">
          <div className="flex-1">
            <h4 className="text-xs font-semibold uppercase tracking-wide text-slate-400">Internal Developer / Admin Notes</h4>
            <p className="text-xs text-slate-500">Private internal notes for team tracking (not visible to submitter).</p>
          </div>
          <button type="button" className={BUTTON} disabled={feedback.busy} onClick={() => void feedback.saveNotes()}>
            Save Notes
          </button>
        </div>
        <textarea
          aria-label="Internal notes"
          rows={3}
          className={`${INPUT} mt-2`}
          placeholder="Log Jira/GitHub tickets, reproduction notes, or dev decisions here..."
          value={feedback.notes}
          onChange={(event) => feedback.setNotes(event.target.value)}
        />
      </div>
      {feedback.message && <MessageBar message={feedback.message} testId="feedback-message" />}
    </section>
  );
}
