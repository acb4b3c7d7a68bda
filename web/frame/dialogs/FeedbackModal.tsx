// Sends a private suggestion or bug report to the studio, optionally tidied by the assistant
// first.
import { useEffect, useState, type FormEvent } from 'react';
import { aiService } from '../ai/ai_service';
import { apiClient } from '../api/client';
import type { CurrentUser } from '../api/types';
import { messageOrFallback } from '../auth/auth_rules';
import type { CatalogApp } from '../catalog/types';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import {
  CONTENT_MAX_LENGTH,
  FEEDBACK_CATEGORIES,
  GENERAL_TARGET,
  TITLE_MAX_LENGTH,
  canPolish,
  canSubmitFeedback,
  checkFeedback,
  defaultTarget,
  feedbackBody,
  polishPrompt,
  submitterName,
  targetAppName,
  titleFromAnswer,
  type FeedbackCategoryId,
} from './feedback_rules';

export interface FeedbackModalProps {
  isOpen: boolean;
  onClose: () => void;
  apps: CatalogApp[];
  defaultAppId?: string | null;
  currentUser: CurrentUser | null;
  onSubmitted?: () => void;
}

const FIELD = 'w-full rounded-lg border border-border bg-background px-3 py-2 text-sm text-slate-100 outline-none focus:border-primary';
const LABEL = 'block text-xs font-semibold text-slate-300';

function Required() {
  return <span className="text-red-400">*</span>;
}

export function FeedbackModal({ isOpen, onClose, apps, defaultAppId, currentUser, onSubmitted }: FeedbackModalProps) {
  const [target, setTarget] = useState(() => defaultTarget(defaultAppId, apps));
  const [category, setCategory] = useState<FeedbackCategoryId>('feature');
  const [title, setTitle] = useState('');
  const [content, setContent] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [submitted, setSubmitted] = useState(false);
  const [polishing, setPolishing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (defaultAppId) setTarget(defaultAppId);
    else if (apps.length > 0) setTarget(apps[0].id);
  }, [defaultAppId, apps]);

  if (!isOpen) return null;

  function close() {
    setTitle('');
    setContent('');
    setSubmitted(false);
    setError(null);
    onClose();
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    const checked = checkFeedback(title, content);
    if (checked.kind === 'incomplete') return;
    if (checked.kind === 'refused') {
      setError(checked.error);
      return;
    }
    setSubmitting(true);
    setError(null);
    try {
      await apiClient.submitFeedback(feedbackBody(target, category, checked.title, checked.content));
      setSubmitted(true);
      onSubmitted?.();
    } catch (failure) {
      setError(messageOrFallback(failure, 'Failed to submit feedback. Please try again.'));
    } finally {
      setSubmitting(false);
    }
  }

  async function polish() {
    if (content.trim() === '' || polishing) return;
    if (!aiService.isConfigured()) {
      setError('Please configure your AI API key in Settings -> AI Assistant first.');
      return;
    }
    setPolishing(true);
    setError(null);
    try {
      let answer = '';
      await aiService.streamChat({
        messages: [
          {
            id: 'enhance-prompt',
            role: 'user',
            timestamp: new Date().toISOString(),
            content: polishPrompt(category, targetAppName(target, apps), content),
          },
        ],
        onChunk: (piece) => {
          answer += piece;
        },
      });
      const polished = answer.trim();
      if (polished !== '') {
        setContent(polished);
        const suggested = titleFromAnswer(polished);
        // A title the user typed meanwhile is kept.
        setTitle((typed) => (typed.trim() === '' && suggested !== '' ? suggested : typed));
      }
    } catch (failure) {
      setError(`AI Polish failed: ${messageOrFallback(failure, String(failure))}`);
    } finally {
      setPolishing(false);
    }
  }

  return (
    <Backdrop label="Send Private Suggestion / Feedback" widthClass="max-w-2xl">
      <div className="rounded-2xl border border-border bg-surface shadow-2xl">
        <div className="flex items-start justify-between gap-4 border-b border-border p-6">
          <div>
            <div className="flex flex-wrap items-center gap-2">
              <Icon name="feedback" className="h-5 w-5 text-primary" />
              <h2 className="text-lg font-bold text-white">Send Private Suggestion / Feedback</h2>
              <span className="flex items-center rounded-full bg-amber-500/15 px-2 py-0.5 text-xs font-bold text-amber-300">
                <Icon name="lock" className="h-3 w-3" />
                {' Studio Only'}
              </span>
            </div>
            <p className="mt-1 text-sm text-slate-400">Sent directly to the studio admin and developers. This submission is completely private.</p>
          </div>
          <button type="button" aria-label="Close" title="Close" onClick={close} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
            <Icon name="x" />
          </button>
        </div>

        {submitted ? (
          <div className="flex flex-col items-center p-8 text-center">
            <div className="rounded-full bg-emerald-500/15 p-3 text-emerald-300">
              <Icon name="check" className="h-8 w-8" />
            </div>
            <h3 className="mt-4 text-lg font-bold text-white">Feedback Transmitted!</h3>
            <p className="mt-2 max-w-md text-sm text-slate-400">
              Thank you for supporting game development. Your notes have been stored securely in the studio database and will be reviewed by the developers.
            </p>
            <button type="button" onClick={close} className="mt-6 rounded-lg bg-primary px-6 py-2 text-sm font-bold text-white hover:bg-primary-hover">
              Done
            </button>
          </div>
        ) : (
          <form onSubmit={(event) => void submit(event)}>
            <div className="space-y-4 p-6">
              {error && (
                <div role="alert" className="flex items-start gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-300">
                  <Icon name="alert" className="mt-0.5 h-4 w-4 shrink-0" />
                  <span>{error}</span>
                </div>
              )}

              <label className={LABEL}>
                Game / Project
                <select value={target} onChange={(event) => setTarget(event.target.value)} className={`mt-1 ${FIELD}`}>
                  <option value={GENERAL_TARGET}>🌐 General Launcher / Studio Feedback</option>
                  {apps.map((app) => (
                    <option key={app.id} value={app.id}>
                      {`🎮 ${app.name}`}
                    </option>
                  ))}
                </select>
              </label>

              <fieldset>
                <legend className={LABEL}>Category</legend>
                <div className="mt-1 grid grid-cols-2 gap-2 sm:grid-cols-3">
                  {FEEDBACK_CATEGORIES.map((entry) => (
                    <button
                      key={entry.id}
                      type="button"
                      aria-pressed={category === entry.id}
                      onClick={() => setCategory(entry.id)}
                      className={`flex items-center gap-2 rounded-lg border px-3 py-2 text-left text-xs font-semibold ${
                        category === entry.id ? entry.activeClass : 'border-border bg-background text-slate-400 hover:text-white'
                      }`}
                    >
                      <Icon name={entry.icon} className="h-4 w-4 shrink-0" />
                      {entry.label}
                    </button>
                  ))}
                </div>
              </fieldset>

              <label className={LABEL}>
                Subject / Summary <Required />
                <input
                  value={title}
                  maxLength={TITLE_MAX_LENGTH}
                  onChange={(event) => setTitle(event.target.value)}
                  placeholder="e.g. Add keybinding options for quick turn, or Disc collision glitch in level 2"
                  className={`mt-1 ${FIELD}`}
                />
              </label>

              <div>
                <label className={LABEL}>
                  Detailed Feedback <Required />
                  <textarea
                    value={content}
                    rows={5}
                    maxLength={CONTENT_MAX_LENGTH}
                    onChange={(event) => setContent(event.target.value)}
                    placeholder="Describe what happened, what you'd love to see improved, steps to reproduce if it's a bug, or balance suggestions..."
                    className={`mt-1 resize-y ${FIELD}`}
                  />
                </label>
                <div className="mt-1 flex items-center justify-between gap-2">
                  <span className="text-xs text-slate-500">{`${content.length} / ${CONTENT_MAX_LENGTH}`}</span>
                  {canPolish(content) && (
                    <button
                      type="button"
                      title="Use AI to structure and polish this report"
                      disabled={polishing}
                      onClick={() => void polish()}
                      className="flex items-center gap-1.5 rounded-lg border border-dev/50 bg-dev/10 px-3 py-1 text-xs font-semibold text-violet-300 hover:bg-dev/20 disabled:opacity-60"
                    >
                      <Icon name={polishing ? 'loader' : 'sparkles'} className="h-3.5 w-3.5" />
                      {polishing ? 'Polishing...' : 'AI Polish Report'}
                    </button>
                  )}
                </div>
              </div>
            </div>

            <div className="flex flex-wrap items-center justify-between gap-3 border-t border-border p-6">
              <p className="text-xs text-slate-400">
                Submitting as <span className="font-semibold text-slate-200">{submitterName(currentUser)}</span>
              </p>
              <div className="flex items-center gap-2">
                <button type="button" onClick={close} className="rounded-lg px-4 py-2 text-sm font-semibold text-slate-300 hover:bg-surfaceHover hover:text-white">
                  Cancel
                </button>
                <button
                  type="submit"
                  disabled={!canSubmitFeedback(title, content, submitting)}
                  className="flex items-center gap-2 rounded-lg bg-primary px-4 py-2 text-sm font-bold text-white hover:bg-primary-hover disabled:opacity-60"
                >
                  {submitting && <Icon name="loader" />}
                  {submitting ? 'Sending...' : 'Submit Private Feedback'}
                </button>
              </div>
            </div>
          </form>
        )}
      </div>
    </Backdrop>
  );
}
