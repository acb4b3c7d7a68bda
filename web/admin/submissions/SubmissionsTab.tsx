// The Public Submissions tab: the administrator's queue of listing requests, filtered by state.
import { ErrorLine } from '../../frame/ui/ErrorLine';
import { Icon } from '../../frame/ui/Icon';
import { imageSrc } from '../../frame/ui/image_src';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import { BUTTON, DANGER, PRIMARY, SECTION } from '../ui/styles';
import { QUEUE_FILTERS, chipLabel, filterQueue, queueBlurb } from './submission_rules';
import type { SubmissionEntry, Submissions } from './useSubmissions';

export interface SubmissionsTabProps {
  submissions: Submissions;
  // "Inspect in Catalog": opens the title in the projects tab when the catalogue has it.
  onInspect: (appId: string) => void;
}

const statusClasses = (status: string | undefined) =>
  status === 'approved' ? 'border-emerald-500/40 bg-emerald-500/15 text-emerald-300' : status === 'pending' ? 'animate-pulse border-amber-500/40 bg-amber-500/15 text-amber-300' : 'border-rose-500/40 bg-rose-500/15 text-rose-300';

export function SubmissionsTab({ submissions, onInspect }: SubmissionsTabProps) {
  const { queue, filter, reviewing } = submissions;
  const shown = filterQueue(queue, filter);
  return (
    <section className={`${SECTION} space-y-4`} data-testid="submissions-tab">
      <div className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="text-lg font-bold text-white">Public Game Submissions Queue</h3>
          <p className="text-xs text-slate-400">User-submitted titles requesting public catalog listing. Approving makes the title visible to all users.</p>
        </div>
        <button type="button" className={BUTTON} onClick={() => void submissions.loadQueue()}>
          <Icon name="refresh" className={`h-3.5 w-3.5 ${submissions.queueLoading ? 'animate-spin' : ''}`} />
          Refresh
        </button>
      </div>
      <div className="flex flex-wrap gap-1" role="group" aria-label="Submission filter">
        {QUEUE_FILTERS.map((entry) => (
          <button
            key={entry}
            type="button"
            aria-pressed={filter === entry}
            onClick={() => submissions.setFilter(entry)}
            className={`rounded-full border px-3 py-1 text-[11px] font-bold ${filter === entry ? 'border-primary bg-primary/20 text-white' : 'border-border text-slate-400 hover:text-white'}`}
          >
            {chipLabel(queue, entry)}
          </button>
        ))}
      </div>
      {submissions.queueLoading ? (
        <p className="py-8 text-center text-sm text-slate-400">Loading submissions...</p>
      ) : shown.length === 0 ? (
        <div className="py-8 text-center">
          <p className="font-semibold text-slate-300">No submissions found</p>
          <p className="mt-1 text-xs text-slate-400">{`There are no titles matching the selected filter (${filter}).`}</p>
        </div>
      ) : (
        <WindowedColumn items={shown} keyOf={entryKey} estimateSize={SUBMISSION_ROW_PX} gap={12} renderRow={(entry) => <QueueEntry entry={entry} reviewing={reviewing} onInspect={onInspect} submissions={submissions} />} />
      )}
    </section>
  );
}

// A submission's row before it was drawn, and the gap under it.
const SUBMISSION_ROW_PX = 140;
const entryKey = (entry: SubmissionEntry) => entry.id;

function QueueEntry({ entry, reviewing, onInspect, submissions }: { entry: SubmissionEntry; reviewing: boolean; onInspect: (appId: string) => void; submissions: Submissions }) {
  const icon = imageSrc(entry.iconUrl);
  return (
    <div className="rounded-xl border border-border p-3" data-testid={`submission-${entry.id}`}>
      <div className="flex flex-wrap items-start gap-3">
        {icon ? <img src={icon} alt="" className="h-12 w-12 rounded-lg object-cover" /> : <span className="flex h-12 w-12 items-center justify-center rounded-lg bg-surfaceHover"><Icon name="gamepad" /></span>}
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <span className="font-bold text-white">{entry.name}</span>
            <code className="rounded bg-surfaceHover px-1.5 font-mono text-[10px] text-slate-400">{entry.id}</code>
            <span className={`rounded-full border px-2 py-0.5 text-[10px] font-bold ${statusClasses(entry.submissionStatus)}`}>{entry.submissionStatus}</span>
          </div>
          <p className="mt-1 text-sm text-slate-300">{queueBlurb(entry)}</p>
          <p className="mt-1 text-xs text-slate-400">
            {`Submitter: ${entry.ownerDisplayName || 'User'}${entry.ownerEmail ? ` (${entry.ownerEmail})` : ''}`}
            {entry.submittedAt && <span className="ml-3">{`Date: ${new Date(entry.submittedAt).toLocaleString()}`}</span>}
          </p>
        </div>
        <div className="flex flex-wrap gap-2">
          <button type="button" className={BUTTON} onClick={() => onInspect(entry.id)}>
            Inspect in Catalog
          </button>
          {entry.submissionStatus === 'pending' && (
            <>
              <button type="button" className={PRIMARY} disabled={reviewing} onClick={() => void submissions.review(entry.id, 'approve')}>
                Approve
              </button>
              <button type="button" className={DANGER} disabled={reviewing} onClick={() => void submissions.denyFromQueue(entry)}>
                Deny
              </button>
            </>
          )}
        </div>
      </div>
      {entry.submissionNotes && (
        <div className="mt-3 rounded-lg bg-background p-2 text-xs text-slate-300">
          <span className="font-semibold">Developer Notes:</span> <span className="whitespace-pre-wrap">{entry.submissionNotes}</span>
        </div>
      )}
      <ErrorLine text={submissions.failureFor(entry.id)} className="mt-3" />
    </div>
  );
}
