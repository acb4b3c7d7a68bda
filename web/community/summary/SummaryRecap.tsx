// The recap of a conversation: its statistics, the executive summary, the topics with their
// mood, the decisions and the reported problems. Every text is shown as text.
import type { ChatSummary } from '../../frame/ai/ai_service';
import { analyzedLine, contributorsLine, sentimentTag } from './summary_rules';

export interface SummaryRecapProps {
  summary: ChatSummary;
  onTriage?: () => void;
}

function Bullets({ items }: { items: string[] }) {
  return (
    <ul className="list-disc space-y-1 pl-5 text-sm text-slate-300">
      {items.map((item, index) => (
        <li key={index} className="whitespace-pre-wrap break-words">
          {item}
        </li>
      ))}
    </ul>
  );
}

const HEADING = 'mb-2 text-xs font-bold uppercase tracking-wider text-slate-400';

export function SummaryRecap({ summary, onTriage }: SummaryRecapProps) {
  const contributors = contributorsLine(summary.activeContributors);
  return (
    <div className="space-y-5" data-testid="chat-recap">
      <div className="flex flex-wrap gap-x-4 gap-y-1 text-xs text-slate-400" data-testid="recap-stats">
        <span className="font-semibold text-indigo-300">{analyzedLine(summary.analyzedMessageCount)}</span>
        <span>{summary.timeRange}</span>
        {contributors && <span>{contributors}</span>}
      </div>

      <section>
        <h3 className={HEADING}>Executive Summary</h3>
        <p className="whitespace-pre-wrap text-sm text-slate-100">{summary.executiveSummary}</p>
      </section>

      {summary.topics.length > 0 && (
        <section>
          <h3 className={HEADING}>Key Topics Discussed</h3>
          <div className="space-y-2">
            {summary.topics.map((topic, index) => {
              const tag = sentimentTag(topic.sentiment);
              return (
                <div key={index} className="rounded-lg border border-slate-800 bg-slate-950/50 p-3" data-testid="recap-topic">
                  <div className="flex items-center gap-2">
                    <span className="flex-1 text-sm font-semibold text-white">{topic.title}</span>
                    <span className={`rounded border px-1.5 py-px text-[10px] font-semibold ${tag.className}`}>{tag.label}</span>
                  </div>
                  <p className="mt-1 whitespace-pre-wrap text-sm text-slate-300">{topic.summary}</p>
                  {topic.keyParticipants.length > 0 && <p className="mt-1 text-[11px] text-slate-500">{`Contributors: ${topic.keyParticipants.join(', ')}`}</p>}
                </div>
              );
            })}
          </div>
        </section>
      )}

      {summary.actionItemsOrDecisions.length > 0 && (
        <section>
          <h3 className={HEADING}>Decisions & Scheduled Events</h3>
          <Bullets items={summary.actionItemsOrDecisions} />
        </section>
      )}

      {summary.bugsOrIssuesMentioned.length > 0 && (
        <section>
          <div className="flex items-center justify-between">
            <h3 className={HEADING}>Game Issues / Bugs Mentioned</h3>
            {onTriage && (
              <button type="button" className="text-xs font-semibold text-indigo-300 hover:text-indigo-200" onClick={onTriage}>
                Triage in Copilot →
              </button>
            )}
          </div>
          <Bullets items={summary.bugsOrIssuesMentioned} />
        </section>
      )}
    </div>
  );
}
