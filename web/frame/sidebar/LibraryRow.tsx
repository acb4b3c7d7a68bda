// One title of the library: icon, name, whether its game runs, the persona's second line and the
// follow star. Drawn again only when its title, its selection, its running state or the persona
// changes. A windowed list places and measures the row, and gives it its place in the whole list
// for screen readers.
import { memo, type CSSProperties } from 'react';
import { catalogImage } from '../catalog/image_variants';
import type { CatalogApp } from '../catalog/types';
import type { PersonaMode } from '../shell/persona';
import { Icon } from '../ui/Icon';
import { librarySecondLine } from './sidebar_rules';

export interface LibraryRowProps {
  app: CatalogApp;
  selected: boolean;
  running: boolean;
  personaMode: PersonaMode;
  onSelectApp: (id: string) => void;
  onToggleFollow?: (id: string) => void;
  // In a windowed list: the row's index, the list's length, where the list places the row (values
  // that stay the same while the list scrolls) and the list's measuring.
  index?: number;
  count?: number;
  offset?: number;
  measure?: (element: Element | null) => void;
}

export const LibraryRow = memo(function LibraryRow({ app, selected, running, personaMode, onSelectApp, onToggleFollow, index, count, offset, measure }: LibraryRowProps) {
  const icon = catalogImage(app.iconUrl, 'icon');
  const second = librarySecondLine(app, personaMode);
  // Between rows of a windowed list the gap is padding, so that it is part of the measured row.
  const windowed = index !== undefined;
  const style: CSSProperties | undefined = windowed ? { position: 'absolute', left: 0, width: '100%', top: offset ?? 0 } : undefined;
  return (
    <li
      className={`group relative ${windowed && index > 0 ? 'pt-0.5' : ''}`}
      data-index={index}
      ref={measure}
      style={style}
      aria-setsize={windowed ? count : undefined}
      aria-posinset={windowed ? index + 1 : undefined}
    >
      <button type="button" data-app-id={app.id} aria-current={selected ? 'true' : undefined} onClick={() => onSelectApp(app.id)} className={`flex w-full items-center gap-2.5 rounded-lg px-2 py-1.5 pr-8 text-left ${selected ? 'bg-white/10 text-white' : 'text-slate-300 hover:bg-surfaceHover'}`}>
        {icon.src ? <img {...icon} alt="" loading="lazy" decoding="async" className="h-8 w-8 shrink-0 rounded-md object-cover" /> : <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-md bg-slate-800"><Icon name="gamepad" className="text-slate-500" /></span>}
        <span className="min-w-0">
          <span className="block truncate text-sm font-semibold" title={app.name}>
            {app.name}
          </span>
          {running && <span className="block truncate text-[10px] font-semibold text-emerald-400" data-testid="library-running">Running</span>}
          {second && (
            <span className="block truncate text-[10px] text-slate-500" title={second}>
              {second}
            </span>
          )}
        </span>
      </button>
      {onToggleFollow && (
        <button
          type="button"
          title={app.isFollowed ? 'Unfollow this game' : 'Follow this game'}
          onClick={(event) => {
            event.stopPropagation();
            onToggleFollow(app.id);
          }}
          className={`absolute right-2 top-1/2 -translate-y-1/2 rounded p-1 ${app.isFollowed ? 'text-amber-400' : 'text-slate-500 opacity-0 hover:text-amber-300 group-hover:opacity-100'}`}
        >
          <Icon name="star" filled={Boolean(app.isFollowed)} className="h-3.5 w-3.5" />
        </button>
      )}
    </li>
  );
});
