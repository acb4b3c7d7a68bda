// The catalogue browser: a stand-in that lists the titles until the community features are built.
import type { CatalogApp, CurrentUser } from '../frame';

export interface BrowseCatalogProps {
  apps: CatalogApp[];
  onSelectApp: (appId: string) => void;
  onToggleFollow: (appId: string) => void;
  currentUser: CurrentUser | null;
  onOpenGreenlight: () => void;
  onOpenAdmin: () => void;
  onOpenAiAssistant: (prompt?: string) => void;
}

export function BrowseCatalog({ apps, onSelectApp, onOpenGreenlight }: BrowseCatalogProps) {
  return (
    <section className="p-8" data-testid="browse-catalog">
      <h1 className="text-2xl font-bold text-white">Browse Catalog</h1>
      <ul className="mt-4 grid grid-cols-3 gap-3">
        {apps.map((app) => (
          <li key={app.id}>
            <button type="button" onClick={() => onSelectApp(app.id)} className="w-full rounded-xl border border-border bg-surface p-4 text-left text-white">
              {app.name}
            </button>
          </li>
        ))}
      </ul>
      <button type="button" onClick={onOpenGreenlight} className="mt-4 text-sm text-primary">
        Greenlight
      </button>
    </section>
  );
}
