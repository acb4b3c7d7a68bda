// What players said about a title, its pitch votes and the playtester reports, condensed by the
// assistant into a digest; requested features go onto the board with one click.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../api/client';
import type { FeedbackItem, PitchVote } from '../../api/types';
import type { CatalogApp } from '../../catalog/types';
import { Icon } from '../../ui/Icon';
import { aiService, type SentimentDigest } from '../../ai/ai_service';
import { Backdrop } from '../../ui/Backdrop';
import { DialogHeading } from '../../ui/DialogHeading';
import { BUTTON } from '../../ui/buttons';
import { DigestReport } from './DigestReport';
import { brainstormPrompt, featureTask, pitchVotes } from './digest_rules';

export interface SentimentDigestModalProps {
  isOpen: boolean;
  onClose: () => void;
  app: CatalogApp;
  pitchTitle?: string;
  votes?: PitchVote[];
  feedbacks?: FeedbackItem[];
  onOpenAiAssistant?: (prompt: string) => void;
  onTaskCreated?: (taskKey: string) => void;
}

export function SentimentDigestModal(props: SentimentDigestModalProps) {
  const { isOpen, app, pitchTitle } = props;
  const [digest, setDigest] = useState<SentimentDigest | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [created, setCreated] = useState<Record<string, string>>({});
  const [creatingRow, setCreatingRow] = useState<number | null>(null);

  const live = useRef(props);
  live.current = props;
  const alive = useRef(true);
  // Only the latest analysis may set what is shown.
  const run = useRef(0);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const analyze = async () => {
    const mine = ++run.current;
    const current = () => alive.current && run.current === mine;
    const { app: title, pitchTitle: pitch } = live.current;
    setBusy(true);
    setError(null);
    let votes = live.current.votes ?? [];
    let feedbacks = live.current.feedbacks ?? [];
    if (votes.length === 0) {
      try {
        votes = pitchVotes(await apiClient.fetchAppPitchVersions(title.id));
      } catch {
        // Without pitch versions the digest reads the feedback alone.
      }
    }
    if (feedbacks.length === 0) {
      try {
        feedbacks = await apiClient.getDeveloperFeedback(title.id);
      } catch {
        // Without feedback the digest reads the votes alone.
      }
    }
    try {
      const result = await aiService.generateSentimentDigest({ appName: title.name, pitchTitle: pitch || title.tagline, votes, feedbacks });
      if (current()) setDigest(result);
    } catch (failure) {
      console.error('Failed to generate sentiment digest:', failure);
      if (current()) setError(failure instanceof Error && failure.message ? failure.message : 'Failed to analyze community sentiment.');
    } finally {
      if (current()) setBusy(false);
    }
  };

  useEffect(() => {
    if (isOpen) {
      void analyze();
      return;
    }
    run.current += 1;
    setBusy(false);
    setDigest(null);
    setError(null);
    setCreated({});
  }, [isOpen, app.id, pitchTitle]);

  if (!isOpen) return null;

  const addToBoard = async (index: number, feature: string, category: string | undefined) => {
    if (creatingRow !== null) return;
    setCreatingRow(index);
    try {
      const task = await apiClient.createDeveloperTask(featureTask(app, feature, category));
      if (!alive.current) return;
      setCreated((map) => ({ ...map, [feature]: task.taskKey ?? '' }));
      live.current.onTaskCreated?.(task.taskKey ?? '');
    } catch (failure) {
      console.error('Failed to create task:', failure);
    } finally {
      if (alive.current) setCreatingRow(null);
    }
  };

  const brainstorm = () => {
    if (!digest || !props.onOpenAiAssistant) return;
    const prompt = brainstormPrompt(app.name, digest);
    props.onClose();
    props.onOpenAiAssistant(prompt);
  };

  return (
    <Backdrop label="Community Sentiment & Review Digest" widthClass="max-w-3xl">
      <div className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <DialogHeading title="Community Sentiment & Review Digest" badge="Orvel Copilot" subtitle={`AI synthesis of Greenlight community votes, playtester reviews, and wishlist requests for ${app.name}.`} onClose={props.onClose} />

        {busy ? (
          <div className="flex flex-col items-center gap-2 py-10 text-center" role="status">
            <Icon name="loader" className="h-6 w-6 text-indigo-300" />
            <p className="text-sm font-semibold text-white">Synthesizing Community Reception...</p>
            <p className="max-w-md text-xs text-slate-400">Parsing player vote choices, comments, and playtester bug reports to generate your executive sentiment digest.</p>
          </div>
        ) : (
          <>
            {error && (
              <div role="alert" className="flex items-center gap-3 rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200">
                <span className="flex-1 whitespace-pre-wrap">{error}</span>
                <button type="button" className={BUTTON} onClick={() => void analyze()}>
                  Retry
                </button>
              </div>
            )}
            {digest && (
              <DigestReport
                appName={app.name}
                digest={digest}
                created={created}
                creatingRow={creatingRow}
                onAddToBoard={(index, entry) => void addToBoard(index, entry.feature, entry.suggestedCategory)}
                onReanalyze={() => void analyze()}
                onBrainstorm={brainstorm}
              />
            )}
          </>
        )}
      </div>
    </Backdrop>
  );
}
