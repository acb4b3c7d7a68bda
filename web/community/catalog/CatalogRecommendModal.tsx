// "What Should I Play?": picks from the catalogue for a mood, a wish or an example question,
// which the player can open, follow, hand back to the catalogue or take to the assistant.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { aiService, type GameRecommendationSet } from '../../frame/ai/ai_service';
import type { CurrentUser } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { Backdrop } from '../../frame/ui/Backdrop';
import { useEscapeToClose } from '../../frame/ui/useEscapeToClose';
import { Icon } from '../../frame/ui/Icon';
import { RecommendResult } from './RecommendResult';
import { copilotPrompt, OPENING_VIBE, picksFilterLabel, RECOMMEND_EXAMPLE_QUERIES, VIBE_PRESETS } from './recommend_rules';

export interface CatalogRecommendModalProps {
  isOpen: boolean;
  onClose: () => void;
  apps: CatalogApp[];
  currentUser: CurrentUser | null;
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
  onApplyCatalogFilter?: (appIds: string[], label: string) => void;
  onOpenAiAssistant?: (prompt: string) => void;
}

export function CatalogRecommendModal(props: CatalogRecommendModalProps) {
  const { isOpen, onClose, apps } = props;
  const [selectedVibe, setSelectedVibe] = useState<string | null>(null);
  const [wish, setWish] = useState('');
  const [loading, setLoading] = useState(false);
  const [result, setResult] = useState<GameRecommendationSet | null>(null);
  const [error, setError] = useState<string | null>(null);

  const live = useRef(props);
  live.current = props;
  // Only the latest question's answer is shown: an earlier one answering last is dropped.
  const scope = useReplyScope(null);

  const request = async (vibe: string | null, text: string) => {
    const ticket = scope.begin('ask');
    setLoading(true);
    setError(null);
    try {
      const query = text.trim();
      const answer = await aiService.recommendGames({
        apps: live.current.apps,
        query: query === '' ? undefined : query,
        vibe: vibe ?? undefined,
        currentUser: live.current.currentUser,
      });
      if (ticket.current()) setResult(answer);
    } catch (failure) {
      console.error('Failed to get recommendations:', failure);
      if (ticket.current()) setError(failure instanceof Error && failure.message ? failure.message : 'Failed to generate recommendations. Please try again.');
    } finally {
      if (ticket.current()) setLoading(false);
    }
  };

  const chooseVibe = (vibe: string) => {
    setSelectedVibe(vibe);
    void request(vibe, wish);
  };
  const ask = (question: string) => {
    setWish(question);
    void request(selectedVibe, question);
  };

  useEffect(() => {
    if (isOpen && live.current.apps.length > 0) chooseVibe(OPENING_VIBE);
    // Once per opening: the catalogue mounts the dialog afresh each time.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEscapeToClose(isOpen, onClose);

  if (!isOpen) return null;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!loading) void request(selectedVibe, wish);
  };
  const openTitle = (appId: string) => {
    onClose();
    props.onSelectApp(appId);
  };
  const applyFilter = () => {
    if (!result || !props.onApplyCatalogFilter) return;
    props.onApplyCatalogFilter(
      result.recommendations.map((entry) => entry.appId),
      picksFilterLabel(selectedVibe, wish),
    );
    onClose();
  };
  const openAssistant = () => {
    onClose();
    props.onOpenAiAssistant?.(copilotPrompt(wish));
  };

  return (
    <Backdrop label="What Should I Play?" widthClass="max-w-3xl">
      <div className="space-y-4 rounded-xl border border-slate-800 bg-slate-900 p-5 shadow-xl">
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="flex flex-wrap items-center gap-2 text-lg font-bold text-white">
              What Should I Play?
              <span className="rounded-full border border-indigo-500/40 bg-indigo-500/15 px-2 py-0.5 text-[11px] font-semibold text-indigo-300">Orvel AI Concierge</span>
            </h2>
            <p className="mt-1 text-xs text-slate-400">Tell us your current vibe, time constraint, or game style to get personalized catalog picks.</p>
          </div>
          <button type="button" className="rounded-md p-1 text-slate-400 hover:bg-slate-800 hover:text-white" title="Close" aria-label="Close" onClick={onClose}>
            <Icon name="x" />
          </button>
        </div>

        <section>
          <p className="mb-2 text-xs font-bold uppercase tracking-wide text-slate-400">Pick Your Vibe</p>
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
            {VIBE_PRESETS.map((preset) => (
              <button
                key={preset.id}
                type="button"
                disabled={loading}
                aria-pressed={selectedVibe === preset.id}
                onClick={() => chooseVibe(preset.id)}
                className={`flex items-center gap-2 rounded-lg border px-3 py-2 text-sm font-semibold disabled:opacity-60 ${
                  selectedVibe === preset.id ? 'border-indigo-400 bg-indigo-500/20 text-white' : 'border-border bg-surface text-slate-300 hover:bg-surfaceHover'
                }`}
              >
                <Icon name={preset.icon} className="h-4 w-4" />
                {preset.label}
              </button>
            ))}
          </div>
        </section>

        <form onSubmit={submit} className="flex gap-2">
          <div className="relative flex-1">
            <input
              value={wish}
              onChange={(event) => setWish(event.target.value)}
              placeholder="Or describe anything: 'tactical extraction shooter with friends', 'cozy retro puzzle'..."
              aria-label="Describe what you want to play"
              className="w-full rounded-lg border border-border bg-background px-3 py-2 pr-8 text-sm text-slate-100 placeholder:text-slate-500 focus:border-indigo-400 focus:outline-none"
            />
            {wish !== '' && (
              <button type="button" aria-label="Clear wish" onClick={() => setWish('')} className="absolute right-2 top-1/2 -translate-y-1/2 text-slate-400 hover:text-white">
                ×
              </button>
            )}
          </div>
          <button type="submit" disabled={loading} className="flex items-center gap-2 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-bold text-white hover:bg-indigo-500 disabled:opacity-60">
            {loading ? (
              <>
                <Icon name="loader" className="h-4 w-4" />
                Finding...
              </>
            ) : (
              'Recommend'
            )}
          </button>
        </form>

        <div className="flex flex-wrap items-center gap-2 text-xs">
          <span className="text-slate-400">Try asking:</span>
          {RECOMMEND_EXAMPLE_QUERIES.map((question) => (
            <button key={question} type="button" onClick={() => ask(question)} className="rounded-full border border-border px-2.5 py-1 text-slate-300 hover:bg-surfaceHover">
              {`"${question}"`}
            </button>
          ))}
        </div>

        {error && (
          <div role="alert" className="whitespace-pre-wrap rounded-lg border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-200">
            {error}
          </div>
        )}

        {loading ? (
          <div role="status" className="flex flex-col items-center gap-2 py-8 text-center">
            <Icon name="loader" className="h-6 w-6 text-indigo-300" />
            <p className="text-sm font-semibold text-white">Orvel AI is surveying the library &amp; matchmaking bounties...</p>
            <p className="text-xs text-slate-400">Matching game loops, genres, session length, and active playtest calls.</p>
          </div>
        ) : (
          result && <RecommendResult result={result} apps={apps} onOpenTitle={openTitle} onToggleFollow={props.onToggleFollow} onAsk={ask} />
        )}

        <div className="flex flex-wrap justify-end gap-2 border-t border-slate-800 pt-4">
          {props.onOpenAiAssistant && (
            <button type="button" onClick={openAssistant} className="flex items-center gap-2 rounded-lg border border-border px-3 py-2 text-sm text-slate-200 hover:bg-surfaceHover">
              <Icon name="bot" className="h-4 w-4" />
              Chat in Copilot Drawer
            </button>
          )}
          {result && props.onApplyCatalogFilter && (
            <button type="button" onClick={applyFilter} className="rounded-lg bg-indigo-600 px-3 py-2 text-sm font-semibold text-white hover:bg-indigo-500">
              Filter Catalog by these Picks
            </button>
          )}
          <button type="button" onClick={onClose} className="rounded-lg border border-border px-3 py-2 text-sm text-slate-300 hover:bg-surfaceHover">
            Close
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
