// The window's word on durable data that could not be kept on this computer (a full disk, a
// refusing store): what it was and why, until it is kept again or the player dismisses it.
import { useEffect, useState } from 'react';
import { withCause } from '../api/failures';
import { Icon } from '../ui/Icon';
import { durableDataName } from './durable_keys';
import { pageStore } from './page_storage';

type ChangeSource = Pick<typeof pageStore, 'onChange'>;

function storageFailureText(name: string, cause: string): string {
  return withCause(`${name} could not be kept on this computer and will be lost when the launcher closes`, cause);
}

// Each kind of data once, with its latest cause; a later write of that data that is kept
// takes it away.
function noteStoreChange(shown: ReadonlyMap<string, string>, key: string, failure: string | null): ReadonlyMap<string, string> {
  const name = durableDataName(key);
  if (failure === null) {
    if (!shown.has(name)) return shown;
    const next = new Map(shown);
    next.delete(name);
    return next;
  }
  if (shown.get(name) === failure) return shown;
  return new Map(shown).set(name, failure);
}

export function StorageNotice({ store = pageStore }: { store?: ChangeSource }) {
  const [shown, setShown] = useState<ReadonlyMap<string, string>>(new Map());
  useEffect(() => store.onChange((key, failure) => setShown((current) => noteStoreChange(current, key, failure))), [store]);
  if (shown.size === 0) return null;
  return (
    <div role="alert" data-testid="storage-notice" className="flex items-start gap-3 border-b border-red-500/40 bg-red-500/10 px-6 py-2 text-sm text-red-200">
      <Icon name="alert" className="mt-0.5 h-4 w-4 shrink-0" />
      <div className="min-w-0 flex-1">
        {[...shown].map(([name, cause]) => (
          <p key={name}>{storageFailureText(name, cause)}</p>
        ))}
      </div>
      <button type="button" onClick={() => setShown(new Map())} className="shrink-0 rounded-md border border-red-500/40 px-3 py-1 text-xs font-semibold text-red-100 hover:bg-red-500/20">
        Dismiss
      </button>
    </div>
  );
}
