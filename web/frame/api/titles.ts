// The title catalogue: fetched from the web API, kept as the local title list, and served from
// that list (or the built-in catalogue) when the web API cannot be reached.
import { applyCatalogImages } from '../catalog/catalog_images';
import { TitleFactsRecord } from '../catalog/catalog_records';
import { libraryFirst, type LibraryFirst } from '../catalog/library_first';
import { dropLegacyEntry } from '../catalog/local_lists';
import type { CatalogApp } from '../catalog/types';
import { readEntries } from '../decode/fields';
import { accountScope, type AccountScope } from '../storage/account_scope';
import { readTitles } from './catalog_reading';
import { enc, messageOf, tolerantFailure, type ApiContext, type ApiReply } from './context';
import { SavedLocallyFailure } from './failures';
import { rawList } from './list_reading';
import { ReplyShapeError } from './read_reply';

// Looked up in a set, and a title whose mark is already right is kept as it is: a long catalogue
// with many follows compared every title with every follow.
function withFollowState(apps: CatalogApp[], ids: ReadonlySet<string>): CatalogApp[] {
  return apps.map((app) => {
    const isFollowed = Boolean(app.isFollowed) || ids.has(app.id);
    return app.isFollowed === isFollowed ? app : { ...app, isFollowed };
  });
}

// Several entries with one id become one: in the place of the first, with the value of the last.
function collapseDuplicateIds(list: CatalogApp[]): CatalogApp[] {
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

// A catalogue reply the page could not read: the load shows this machine's copy (`localApps`)
// and says why, rather than passing the copy off as the service's answer.
export class UnreadableCatalog extends ReplyShapeError {
  constructor(
    message: string,
    readonly localApps: CatalogApp[],
  ) {
    super(message);
  }
}

export function titleOps(ctx: ApiContext) {
  const { lists } = ctx.deps;

  // The copies of the account signed in when an operation began: a reply that arrives after a
  // sign-out or a switch still lands in that account's copies.
  const signedIn = (): AccountScope => accountScope(ctx.deps.storage);

  function reloadLocal(account: AccountScope): CatalogApp[] {
    ctx.apps = lists.loadLocalApps(account);
    return ctx.apps;
  }

  function storeLocal(list: CatalogApp[], account: AccountScope): void {
    ctx.apps = list;
    lists.saveLocalApps(list, account);
  }

  function fallback(account: AccountScope): CatalogApp[] {
    const loaded = reloadLocal(account);
    const cleaned = dropLegacyEntry(loaded);
    if (cleaned !== loaded) storeLocal(cleaned, account);
    return withFollowState(ctx.apps, new Set(lists.loadLocalFollows(account))).map((app) => applyCatalogImages(app));
  }

  function updateLocalAppCache(app: CatalogApp, previousId?: string | null, account = signedIn()): void {
    let list = reloadLocal(account);
    if (previousId && previousId !== app.id) list = list.filter((entry) => entry.id !== previousId);
    const index = list.findIndex((entry) => entry.id === app.id);
    list = index >= 0 ? list.map((entry, i) => (i === index ? app : entry)) : [...list, app];
    storeLocal(dropLegacyEntry(collapseDuplicateIds(list)), account);
  }

  return {
    // `onFirst` hears a long catalogue's first screen before its titles are read (see
    // library_first.ts). The catalogue is read on the page: it comes while the page starts, when
    // a worker is slow to start (one measured answered later than the page's own reading).
    async fetchApps(onFirst?: (first: LibraryFirst) => void): Promise<CatalogApp[]> {
      const account = signedIn();
      try {
        const response = await ctx.sendKeepingBody('/apps');
        if (response.ok) {
          const raw = rawList('body' in response ? await response.body.text() : response.text, 'apps');
          if (raw !== null) {
            // The reply's own follow marks are the account's when signed in and it marks some;
            // otherwise this machine's follows mark the titles too.
            const facts = readEntries(TitleFactsRecord, raw);
            const followed = facts.filter((title) => title.isFollowed === true).map((title) => title.id);
            let local: Set<string> | null = null;
            if (ctx.token() && followed.length > 0) lists.saveLocalFollows(followed, account);
            else local = new Set(lists.loadLocalFollows(account));
            const take = (titles: CatalogApp[]) => (local ? withFollowState(titles, local) : titles).map((app) => applyCatalogImages(app));
            // A reply none of whose titles can be read shows no first screen: it is no catalogue.
            const shown = await readTitles(raw, take, onFirst && ((rows) => rows.length > 0 && onFirst(libraryFirst(rows, facts, local))));
            if (raw.length > 0 && shown.length === 0) {
              throw new ReplyShapeError(`The web API's reply holds no readable apps (none of its ${raw.length} ${raw.length === 1 ? 'entry' : 'entries'} can be read).`);
            }
            // After the first screen: a long copy is written when the page is idle.
            storeLocal(shown, account);
            return shown;
          }
          throw new ReplyShapeError("The web API's reply holds no readable apps (apps).");
        }
      } catch (error) {
        if (error instanceof ReplyShapeError) throw new UnreadableCatalog(error.message, fallback(account));
        ctx.warn('Backend offline or unreachable, falling back to local cache:', error);
      }
      await lists.whenLoaded();
      return fallback(account);
    },

    // This machine's copy of the catalogue (what a load falls back to), without asking the web
    // API: what the shell shows while a load is slow to answer.
    localApps(): CatalogApp[] {
      return fallback(signedIn());
    },

    // Only a success reply saves the title. One that could not be sent or was not answered keeps
    // it in the local list as a draft of this machine and still fails: the caller says so and
    // keeps the edit.
    async saveApp(app: CatalogApp, previousId?: string | null): Promise<void> {
      const account = signedIn();
      let response: ApiReply;
      try {
        response = await ctx.send('/admin/apps', { method: 'POST', json: app });
      } catch (error) {
        if (ctx.isUnreachable(error, true) || messageOf(error) === '') {
          ctx.warn('Backend offline, saving locally:', error);
          updateLocalAppCache(app, previousId, account);
          throw new SavedLocallyFailure(error);
        }
        throw error;
      }
      if (!response.ok) throw await tolerantFailure(response, `Server responded with ${response.status}: ${response.statusText}`);
      updateLocalAppCache(app, previousId, account);
    },

    updateLocalAppCache,

    // The title leaves the local list once the web API has deleted it (or no longer has it); a
    // refusal or a service out of reach fails and leaves it where it is.
    async deleteApp(id: string): Promise<void> {
      const account = signedIn();
      const response = await ctx.send(`/admin/apps/${enc(id)}`, { method: 'DELETE' });
      if (!response.ok && response.status !== 404) throw await tolerantFailure(response, 'The web service refused to delete the game.');
      storeLocal(reloadLocal(account).filter((app) => app.id !== id), account);
    },
  };
}
