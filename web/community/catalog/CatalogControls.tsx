// Section buttons, the sort selector and the genre chips.
import { memo } from 'react';
import { SORT_OPTIONS, type CatalogSection, type SortOrder } from './catalog_rules';

export interface CatalogControlsProps {
  counts: { all: number; needs_testers: number; followed: number };
  section: CatalogSection;
  onSection: (section: CatalogSection) => void;
  sortOrder: SortOrder;
  onSortOrder: (order: SortOrder) => void;
  tags: string[];
  genre: string;
  onGenre: (genre: string) => void;
}

const chip = (active: boolean) =>
  `rounded-full border px-3 py-1 text-xs font-semibold ${active ? 'border-primary bg-primary/20 text-white' : 'border-border bg-surface text-slate-300 hover:bg-surfaceHover'}`;

export const CatalogControls = memo(function CatalogControls({ counts, section, onSection, sortOrder, onSortOrder, tags, genre, onGenre }: CatalogControlsProps) {
  const sections: { key: CatalogSection; label: string; title?: string }[] = [
    { key: 'all', label: `All Titles (${counts.all})` },
    { key: 'needs_testers', label: `Needs Testers (${counts.needs_testers})`, title: "Never-Ending Next Fest: show builds that haven't reached their 8-tester quota yet and award Scout Bonus Bucks" },
    { key: 'verified', label: 'High Approval', title: 'Show titles verified by human playtesters with high approval rates' },
    { key: 'followed', label: `Followed (${counts.followed})` },
  ];
  return (
    <div className="space-y-3" data-tour-id="browse-next-fest-controls">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap gap-2">
          {sections.map((entry) => (
            <button key={entry.key} type="button" title={entry.title} aria-pressed={section === entry.key} onClick={() => onSection(entry.key)} className={`${chip(section === entry.key)} text-sm`}>
              {entry.label}
            </button>
          ))}
        </div>
        <label className="flex items-center gap-2 text-sm text-slate-400">
          Sort by:
          <select value={sortOrder} onChange={(event) => onSortOrder(event.target.value as SortOrder)} className="rounded-lg border border-border bg-surface px-2 py-1.5 text-sm text-slate-100">
            {SORT_OPTIONS.map((option) => (
              <option key={option.key} value={option.key}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      {tags.length > 0 && (
        <div className="flex flex-wrap gap-1.5" aria-label="Genres">
          <button type="button" aria-pressed={genre === 'all'} onClick={() => onGenre('all')} className={chip(genre === 'all')}>
            All Genres
          </button>
          {tags.map((tag) => (
            <button key={tag} type="button" aria-pressed={genre === tag} onClick={() => onGenre(genre === tag ? 'all' : tag)} className={chip(genre === tag)}>
              {tag}
            </button>
          ))}
        </div>
      )}
    </div>
  );
});
