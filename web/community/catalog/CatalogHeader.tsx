// The catalogue's heading and its discovery actions: scout, ask AI, search, add a game.
import type { FormEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';

export interface CatalogHeaderProps {
  total: number;
  hasScoutQueue: boolean;
  onScout: () => void;
  onAskAi: () => void;
  searchText: string;
  onSearchTextChange: (text: string) => void;
  onClearSearch: () => void;
  onSemanticSearch: () => void;
  searching: boolean;
  aiMode: boolean;
  onAddGame?: () => void;
}

function Label({ wide, narrow }: { wide: string; narrow: string }) {
  return (
    <>
      <span className="hidden lg:inline">{wide}</span>
      <span className="lg:hidden" aria-hidden="true">
        {narrow}
      </span>
    </>
  );
}

export function CatalogHeader(props: CatalogHeaderProps) {
  const { searchText, searching, aiMode } = props;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSemanticSearch();
  };
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div>
        <h1 className="flex items-center gap-3 text-3xl font-black text-white">
          Explore Games
          <span className="rounded-full bg-primary/15 px-2.5 py-0.5 text-sm font-bold text-primary">{`${props.total} Available`}</span>
        </h1>
        <p className="mt-1 text-sm text-slate-400">Never-ending Next Fest: matched to your taste, boosting fresh builds that need human playtesters.</p>
      </div>
      <div className="flex flex-wrap items-center gap-2" data-tour-id="browse-ai-discovery">
        {props.hasScoutQueue && (
          <button
            type="button"
            onClick={props.onScout}
            aria-label="Scout Fresh Build"
            title="Jump into an under-tested build matched to your taste and earn Scout Bonus Tovren Bucks"
            className="flex items-center gap-1.5 rounded-lg bg-cyan-600 px-3 py-2 text-sm font-bold text-white hover:bg-cyan-500"
          >
            <Icon name="compass" className="h-4 w-4" />
            <Label wide="Scout Fresh Build" narrow="Scout" />
          </button>
        )}
        <button
          type="button"
          onClick={props.onAskAi}
          aria-label="What Should I Play?"
          title="Get personalized game recommendations based on your vibe, playtime, or friends"
          className="flex items-center gap-1.5 rounded-lg bg-indigo-600 px-3 py-2 text-sm font-bold text-white hover:bg-indigo-500"
        >
          <Icon name="sparkles" className="h-4 w-4" />
          <Label wide="What Should I Play?" narrow="Ask AI" />
        </button>
        <form onSubmit={submit} role="search" className="flex items-center rounded-lg border border-border bg-surface">
          <Icon name="search" className="ml-2 h-4 w-4 text-slate-500" />
          <input
            value={searchText}
            onChange={(event) => props.onSearchTextChange(event.target.value)}
            placeholder="Search or describe: 'tactical co-op shooter'..."
            aria-label="Search the catalog"
            className="w-64 bg-transparent px-2 py-2 text-sm text-slate-100 placeholder:text-slate-500 focus:outline-none"
          />
          {searchText !== '' && (
            <button type="button" onClick={props.onClearSearch} aria-label="Clear search" className="px-1 text-slate-400 hover:text-white">
              ×
            </button>
          )}
          <button
            type="submit"
            disabled={searching || searchText.trim() === ''}
            title="Search semantically with AI"
            aria-label="Search semantically with AI"
            aria-pressed={aiMode}
            className={`m-1 rounded-md p-1.5 disabled:opacity-40 ${aiMode ? 'bg-indigo-500 text-white' : 'text-indigo-300 hover:bg-surfaceHover'}`}
          >
            <Icon name={searching ? 'loader' : 'sparkles'} className="h-4 w-4" />
          </button>
        </form>
        {props.onAddGame && (
          <button type="button" onClick={props.onAddGame} title="Add or publish a new game" className="flex items-center gap-1 rounded-lg border border-border px-3 py-2 text-sm font-semibold text-slate-200 hover:bg-surfaceHover">
            <Icon name="plus" className="h-4 w-4" />
            Add Game
          </button>
        )}
      </div>
    </header>
  );
}
