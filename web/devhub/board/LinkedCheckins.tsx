// The detail dialog's box of checkins whose descriptions name the task.
import type { DeveloperTask } from '../../frame/api/types';
import { LongText } from '../../frame/ui/LongText';
import type { Provider } from '../hub/hub_rules';
import { checkinTag, localDate, type LinkedCheckin } from './board_rules';
import { BUTTON, PANEL } from './board_ui';
import { TaskIcon } from './TaskIcon';

export interface LinkedCheckinsProps {
  task: DeveloperTask;
  checkins: LinkedCheckin[];
  activeProvider: Provider;
  onCopyTag: () => void;
  onSyncToRev: (revision: number) => void;
}

export function LinkedCheckins({ task, checkins, activeProvider, onCopyTag, onSyncToRev }: LinkedCheckinsProps) {
  return (
    <div className={PANEL} data-testid="linked-checkins">
      <div className="mb-2 flex items-center gap-2">
        <TaskIcon name="gitCommit" className="h-4 w-4 text-emerald-300" />
        <h4 className="text-xs font-bold uppercase tracking-wide text-slate-300">Linked Source Control Checkins</h4>
        <span className="ml-auto text-[11px] text-slate-500">
          {`Provider: ${activeProvider === 'kvsc' ? 'TovrenSourceControl' : 'Perforce'}`}
        </span>
      </div>
      {checkins.length === 0 ? (
        <div className="text-xs text-slate-400">
          <p>No checkins currently linked to this task.</p>
          <p className="mt-1">
            {'Include '}
            <code className="font-mono text-indigo-300">{checkinTag(task)}</code>
            {' in your checkin description to automatically link revisions.'}
          </p>
          <button type="button" className={`mt-2 ${BUTTON}`} onClick={onCopyTag}>
            Copy Tag
          </button>
        </div>
      ) : (
        <ul className="space-y-2">
          {checkins.map((checkin) => (
            <li key={`${checkin.provider}-${checkin.revision}`} className="rounded-lg border border-slate-800 bg-slate-950/60 p-2">
              <div className="flex flex-wrap items-center gap-2 text-[11px] text-slate-400">
                <span className="font-mono font-semibold text-emerald-300">{`Rev #${checkin.revision}`}</span>
                <span>{checkin.author}</span>
                <span>{`(${checkin.provider})`}</span>
                {checkin.date && <span>{localDate(checkin.date)}</span>}
                <button type="button" className={`ml-auto ${BUTTON}`} onClick={() => onSyncToRev(checkin.revision)}>
                  Sync to Rev
                </button>
              </div>
              <LongText as="p" text={checkin.description} className="mt-1 whitespace-pre-wrap text-xs text-slate-300" />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
