// The right column: one submission with its triage, telemetry and the developers' notes.
import { Icon } from '../../frame/ui/Icon';
import type { FeedbackItem } from '../../frame/api/types';
import { LongText } from '../../frame/ui/LongText';
import { BUTTON, FIELD, PANEL, PRIMARY_BUTTON } from '../hub/ui';
import { BADGE_BASE, STATUS_CHOICES, categoryColour, hasMetadata, linkedTaskKey, localDateTime, metadataView, notesOf, spaced, submitterInitial } from './feedback_rules';
import { TriageProposalPanel, type TriageProposalPanelProps } from './TriageProposalPanel';
import type { TabMessage } from './useFeedbackActions';

export interface FeedbackDetailProps {
  item: FeedbackItem;
  notes: string;
  onNotes: (notes: string) => void;
  saving: boolean;
  message: TabMessage | null;
  triaging: boolean;
  // The proposal and the triage error only when they belong to this item.
  proposal: Omit<TriageProposalPanelProps, 'error'> | null;
  triageError: string | null;
  onTriage: () => void;
  onOpenDigest: () => void;
  onStatus: (status: FeedbackItem['status']) => void;
  onSaveNotes: () => void;
  onOpenLinkedTask: (key: string) => void;
}

const SECTION_HEADING = 'mb-2 text-xs font-bold uppercase tracking-wide text-slate-400';

export function FeedbackDetail(props: FeedbackDetailProps) {
  const { item } = props;
  const taskKey = linkedTaskKey(notesOf(item));
  // The select offers the statuses a feedback can have.
  const pickStatus = (value: string) => {
    const chosen = STATUS_CHOICES.find((choice) => choice.value === value);
    if (chosen) props.onStatus(chosen.value);
  };
  return (
    <article className={`${PANEL} flex min-w-0 flex-1 flex-col gap-4`} data-testid="feedback-detail">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2 text-[11px] text-slate-500">
            <span className={`${BADGE_BASE} ${categoryColour(item.category)}`}>{spaced(item.category)}</span>
            {item.source && <span>Source: {item.source}</span>}
            <span>{localDateTime(item.createdAt)}</span>
          </div>
          <h3 className="mt-1 break-words text-lg font-bold text-white">{item.title}</h3>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" className={PRIMARY_BUTTON} title="Analyze with AI and generate a structured Kanban task" disabled={props.triaging} onClick={props.onTriage}>
            <Icon name={props.triaging ? 'loader' : 'bot'} className="h-3.5 w-3.5" />
            {props.triaging ? 'Triaging with AI...' : 'AI Triage to Kanban'}
          </button>
          <button type="button" className={BUTTON} title="Analyze community sentiment and top requested features across all playtest feedback" onClick={props.onOpenDigest}>
            <Icon name="sparkles" className="h-3.5 w-3.5" />
            Sentiment Digest
          </button>
          <label className="flex items-center gap-1.5 text-xs text-slate-400">
            Status:
            <select className={`${FIELD} w-auto py-1 text-xs`} value={item.status} disabled={props.saving} onChange={(event) => pickStatus(event.target.value)}>
              {STATUS_CHOICES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
        </div>
      </header>

      <div className="flex flex-wrap items-center justify-between gap-2 border-y border-slate-800 py-2">
        <div className="flex items-center gap-2 text-sm text-slate-300">
          <span className="flex h-7 w-7 items-center justify-center rounded-full bg-indigo-700 text-xs font-bold text-white" aria-hidden="true">
            {submitterInitial(item.userName)}
          </span>
          <span className="font-semibold">{item.userName || 'Playtester'}</span>
          {item.userEmail && <span className="text-xs text-slate-500">({item.userEmail})</span>}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {taskKey && (
            <button type="button" className={BUTTON} title="Jump to associated task on Kanban board" onClick={() => props.onOpenLinkedTask(taskKey)}>
              Linked Task: {taskKey} →
            </button>
          )}
          {props.message && (
            <span role="status" className={`text-xs font-semibold ${props.message.kind === 'success' ? 'text-emerald-300' : 'text-red-300'}`}>
              {props.message.text}
            </span>
          )}
        </div>
      </div>

      {props.proposal ? (
        <TriageProposalPanel {...props.proposal} error={props.triageError} />
      ) : (
        props.triageError && (
          <p role="alert" className="rounded-lg border border-red-800 bg-red-950/40 p-3 text-sm text-red-300">
            {props.triageError}
          </p>
        )
      )}

      <section>
        <h4 className={SECTION_HEADING}>Player Description & Details</h4>
        <LongText as="p" text={item.content} className="whitespace-pre-wrap break-words text-sm text-slate-200" testId="feedback-content" />
      </section>

      {hasMetadata(item.metadata) && <Telemetry metadata={item.metadata} />}

      <section>
        <div className="mb-2 flex items-center justify-between">
          <h4 className={SECTION_HEADING}>Internal Developer Notes</h4>
          <button type="button" className={BUTTON} disabled={props.saving} onClick={props.onSaveNotes}>
            Save Notes
          </button>
        </div>
        <textarea
          aria-label="Internal Developer Notes"
          className={FIELD}
          rows={3}
          value={props.notes}
          placeholder="Record reproduction steps, issue tracker links, or patch milestone notes..."
          onChange={(event) => props.onNotes(event.target.value)}
        />
      </section>
    </article>
  );
}

function Telemetry({ metadata }: { metadata: unknown }) {
  const view = metadataView(metadata);
  return (
    <section>
      <h4 className={SECTION_HEADING}>Client Diagnostics & Game Telemetry</h4>
      {view.kind === 'tiles' ? (
        <dl className="grid gap-2 sm:grid-cols-2">
          {view.tiles.map((tile, index) => (
            <div key={index} className="rounded-lg border border-slate-800 bg-slate-950/50 p-2">
              <dt className="text-[10px] font-semibold uppercase tracking-wide text-slate-500">{tile.label}</dt>
              <dd className="break-all font-mono text-xs text-slate-200">{tile.value}</dd>
            </div>
          ))}
        </dl>
      ) : (
        <pre className="whitespace-pre-wrap break-all rounded-lg border border-slate-800 bg-slate-950/50 p-2 font-mono text-xs text-slate-200">{view.text}</pre>
      )}
    </section>
  );
}

export function NoFeedbackShown({ onOpenDigest }: { onOpenDigest: () => void }) {
  return (
    <div className={`${PANEL} flex flex-1 flex-col items-center justify-center gap-3 py-12 text-center`} data-testid="feedback-detail-empty">
      <Icon name="feedback" className="h-8 w-8 text-slate-500" />
      <h3 className="text-base font-bold text-white">Playtester Feedback & Sentiment</h3>
      <p className="max-w-md text-sm text-slate-400">
        Select a submission on the left to triage or inspect diagnostics, or generate an AI executive digest summarizing all playtester reviews.
      </p>
      <button type="button" className={PRIMARY_BUTTON} onClick={onOpenDigest}>
        Open Community Sentiment Digest
      </button>
    </div>
  );
}
