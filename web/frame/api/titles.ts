// The title catalogue: fetched from the web API, kept as the local title list, and served from
// that list (or the built-in catalogue) when the web API cannot be reached.
import { applyCatalogImages } from '../catalog/catalog_images';
import { CatalogAppRecord } from '../catalog/catalog_records';
import { dropLegacyEntry } from '../catalog/local_lists';
import type { CatalogApp } from '../catalog/types';
import { readEntries } from '../decode/fields';
import { enc, errorField, messageOf, type ApiContext } from './context';

function withFollowState(apps: CatalogApp[], followed: string[]): CatalogApp[] {
  return apps.map((app) => ({ ...app, isFollowed: Boolean(app.isFollowed) || followed.includes(app.id) }));
}

// Several entries with one id become one: in the place of the first, with the value of the last.
export function collapseDuplicateIds(list: CatalogApp[]): CatalogApp[] {
  const last = new Map<string, CatalogApp>();
  for (const app of list) last.set(app.id, app);
  const seen = new Set<string>();
  const out: CatalogApp[] = [];
  for (const app of list) {
    if (seen.has(app.id)) continue;
    seen.add(app.id);
    out.push(last.get(app.id) as CatalogApp);
  }
  return out;
}

export function titleOps(ctx: ApiContext) {
  const { lists } = ctx.deps;

  function reloadLocal(): CatalogApp[] {
    ctx.apps = lists.loadLocalApps();
    return ctx.apps;
  }

  function storeLocal(list: CatalogApp[]): void {
    ctx.apps = list;
    lists.saveLocalApps(list);
  }

  function fallback(): CatalogApp[] {
    const loaded = reloadLocal();
    const cleaned = dropLegacyEntry(loaded);
    if (cleaned !== loaded) storeLocal(cleaned);
    return withFollowState(ctx.apps, lists.loadLocalFollows()).map((app) => applyCatalogImages(app));
  }

  function updateLocalAppCache(app: CatalogApp, previousId?: string | null): void {
    let list = reloadLocal();
    if (previousId && previousId !== app.id) list = list.filter((entry) => entry.id !== previousId);
    const index = list.findIndex((entry) => entry.id === app.id);
    list = index >= 0 ? list.map((entry, i) => (i === index ? app : entry)) : [...list, app];
    storeLocal(dropLegacyEntry(collapseDuplicateIds(list)));
  }

  return {
    async fetchApps(): Promise<CatalogApp[]> {
      try {
        const response = await ctx.send('/apps');
        if (response.ok) {
          const body = (await response.json()) as { apps?: unknown };
          if (Array.isArray(body?.apps)) {
            let apps = readEntries(CatalogAppRecord, body.apps);
            const followed = apps.filter((app) => app.isFollowed === true).map((app) => app.id);
            if (ctx.token() && followed.length > 0) lists.saveLocalFollows(followed);
            else apps = withFollowState(apps, lists.loadLocalFollows());
            const shown = apps.map((app) => applyCatalogImages(app));
            storeLocal(shown);
            return shown;
          }
        }
      } catch (error) {
        ctx.warn('Backend offline or unreachable, falling back to local cache:', error);
      }
      return fallback();
    },

    async saveApp(app: CatalogApp, previousId?: string | null): Promise<void> {
      let response: Response;
      try {
        response = await ctx.send('/admin/apps', { method: 'POST', json: app });
      } catch (error) {
        if (ctx.isUnreachable(error, true) || messageOf(error) === '') {
          ctx.warn('Backend offline, saving locally:', error);
          updateLocalAppCache(app, previousId);
          return;
        }
        throw error;
      }
      if (!response.ok) {
        const body: unknown = await response.json().catch(() => null);
        throw new Error(errorField(body) ?? `Server responded with ${response.status}: ${response.statusText}`);
      }
      updateLocalAppCache(app, previousId);
    },

    updateLocalAppCache,

    // The title leaves the local list whatever the web API answers.
    async deleteApp(id: string): Promise<void> {
      try {
        await ctx.send(`/admin/apps/${enc(id)}`, { method: 'DELETE' });
      } catch {
        // The local removal below is what the page relies on.
      }
      storeLocal(reloadLocal().filter((app) => app.id !== id));
    },
  };
}
