// The tag chips, their input (Enter or "," adds) and the suggestions.
import type { KeyboardEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LABEL } from '../ui/styles';
import { addTag, tagSuggestions } from './title_rules';

export function TagField({ tags, onChange, input, onInput }: { tags: string[]; onChange: (tags: string[]) => void; input: string; onInput: (text: string) => void }) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' && event.key !== ',') return;
    // Enter here adds a tag rather than submitting the form.
    event.preventDefault();
    const next = addTag(tags, input);
    if (next) {
      onChange(next);
      onInput('');
    }
  };
  return (
    <div>
      <label htmlFor="title-tags" className={LABEL}>
        Discovery Tags (Genres, Engine, Features)
      </label>
      <div className="flex flex-wrap items-center gap-1.5 rounded-lg border border-border bg-background px-2 py-1.5">
        {tags.map((tag, index) => (
          <span key={`${index}-${tag}`} className="inline-flex items-center gap-1 rounded-full bg-primary/15 px-2 py-0.5 text-xs font-semibold text-blue-300" data-testid="tag-chip">
            {tag}
            <button type="button" aria-label={`Remove tag ${tag}`} className="rounded-full hover:text-white" onClick={() => onChange(tags.filter((_, at) => at !== index))}>
              <Icon name="x" className="h-3 w-3" />
            </button>
          </span>
        ))}
        <input
          id="title-tags"
          className="min-w-[10rem] flex-1 bg-transparent px-1 py-1 text-sm text-slate-100 placeholder:text-slate-600 focus:outline-none"
          placeholder={tags.length === 0 ? 'e.g. Multiplayer, Roguelike, Unreal Engine...' : 'Add tag...'}
          value={input}
          onChange={(event) => onInput(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <p className="mt-1 text-[11px] text-slate-500">Press Enter or comma to add</p>
      <div className="mt-1.5 flex flex-wrap items-center gap-1.5 text-[11px] text-slate-500">
        Suggestions:
        {tagSuggestions(tags).map((tag) => (
          <button key={tag} type="button" className="rounded-full border border-border px-2 py-0.5 text-slate-300 hover:border-primary hover:text-white" onClick={() => onChange([...tags, tag])}>
            + {tag}
          </button>
        ))}
      </div>
    </div>
  );
}
