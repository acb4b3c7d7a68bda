// The library list of the sidebar. A catalogue of ordinary length is drawn whole, as it always
// was; a long one is windowed (WindowedLibrary), whose code and list library load only then, so
// the first screen's chunk does not carry them. While that chunk is on its way the first rows of
// the long list are drawn as they would be in the plain list, as many as a long catalogue's
// first screen holds.
import { memo } from 'react';
import { LIBRARY_FIRST_ROWS } from '../catalog/library_first';
import type { CatalogApp } from '../catalog/types';
import type { PersonaMode } from '../shell/persona';
import { Icon } from '../ui/Icon';
import { lazyComponent } from '../ui/lazy_component';
import { LibraryRow } from './LibraryRow';
import type { LibraryFilter } from './sidebar_rules';

// Longer lists are windowed; a plain list of this length draws in a few milliseconds.
export const WINDOWED_FROM = 100;

export interface LibraryListProps {
  list: CatalogApp[];
  selectedAppId: string | null;
  personaMode: PersonaMode;
  onSelectApp: (id: string) => void;
  onToggleFollow?: (id: string) => void;
  getScroller: () => HTMLElement | null;
  // Titles whose game runs now.
  runningAppIds?: ReadonlySet<string>;
}

function PlainLibrary({ list, selectedAppId, personaMode, onSelectApp, onToggleFollow, runningAppIds }: LibraryListProps) {
  return (
    <ul className="mt-2 space-y-0.5" data-testid="library">
      {list.map((app) => (
        <LibraryRow key={app.id} app={app} selected={app.id === selectedAppId} running={runningAppIds?.has(app.id) ?? false} personaMode={personaMode} onSelectApp={onSelectApp} onToggleFollow={onToggleFollow} />
      ))}
    </ul>
  );
}

const WindowedLibrary = lazyComponent(
  () => import('./WindowedLibrary').then((module) => module.WindowedLibrary),
  (props: LibraryListProps) => <PlainLibrary {...props} list={props.list.slice(0, LIBRARY_FIRST_ROWS)} />,
);

export interface LibraryProps extends LibraryListProps {
  filter: LibraryFilter;
  onShowAll: () => void;
}

export const Library = memo(function Library({ filter, onShowAll, ...props }: LibraryProps) {
  if (props.list.length === 0) {
    return (
      <ul className="mt-2 space-y-0.5" data-testid="library">
        {filter === 'followed' ? (
          <li className="px-2 py-6 text-center text-xs text-slate-500">
            <Icon name="star" className="mx-auto h-5 w-5" />
            <div className="mt-2 font-semibold text-slate-300">No followed games</div>
            <div>Star any game to pin it here.</div>
            <button type="button" onClick={onShowAll} className="mt-2 text-primary hover:underline">
              Show All Games
            </button>
          </li>
        ) : (
          <li className="px-2 py-6 text-center text-xs text-slate-500">No games in library.</li>
        )}
      </ul>
    );
  }
  return props.list.length >= WINDOWED_FROM ? <WindowedLibrary {...props} /> : <PlainLibrary {...props} />;
});
