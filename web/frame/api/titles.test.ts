import { describe, expect, it } from 'vitest';
import { harness, type Harness } from '../testing/api_fakes';
import { BUILTIN_CATALOG } from '../catalog/builtin_catalog';
import type { CatalogApp } from '../catalog/types';
import { SavedLocallyFailure } from './failures';
import { UnreadableCatalog } from './titles';

const app = (id: string, extra: Partial<CatalogApp> = {}): CatalogApp =>
  ({ id, name: id, iconUrl: `https://cdn.test/${id}.png`, bannerUrl: `https://cdn.test/${id}-b.png`, ...extra }) as CatalogApp;

const storedIds = (h: Harness) =>
  (JSON.parse(h.storage.getItem('tovren_launcher_local_apps') ?? '[]') as CatalogApp[]).map((a) => a.id);

const offline = { throws: new TypeError('Failed to fetch') };

describe('fetchApps', () => {
  it('offline with nothing stored shows the built-in catalogue with its images', async () => {
    const h = harness();
    h.reply(() => offline);
    const apps = await h.client.fetchApps();
    expect(apps.map((a) => a.id)).toEqual(BUILTIN_CATALOG.map((a) => a.id));
    expect(apps[4].screenshots).toEqual(['/images/vantrel-shot1.jpg', '/images/vantrel-shot2.jpg']);
    expect(h.warnings[0][0]).toBe('Backend offline or unreachable, falling back to local cache:');
  });

  it('offline drops the legacy entry when its successor is listed, and stores that', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('quellmoor'), app('ombertide'), app('quellmoor')]));
    h.reply(() => ({ status: 503, body: 'down' }));
    expect((await h.client.fetchApps()).map((a) => a.id)).toEqual(['ombertide']);
    expect(storedIds(h)).toEqual(['ombertide']);
  });

  it('offline keeps the legacy entry when alone', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('quellmoor'), app('other')]));
    h.reply(() => offline);
    expect((await h.client.fetchApps()).map((a) => a.id)).toEqual(['quellmoor', 'other']);
  });

  it('offline marks followed titles without storing the merge', async () => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('a'), app('b')]));
    h.storage.setItem('tovren_launcher_local_follows', JSON.stringify(['b']));
    h.reply(() => offline);
    expect((await h.client.fetchApps()).map((a) => a.isFollowed)).toEqual([false, true]);
    expect(JSON.parse(h.storage.getItem('tovren_launcher_local_apps') as string)[1].isFollowed).toBeUndefined();
  });

  it('signed in, a reply that follows titles replaces the local followed list', async () => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_local_follows', JSON.stringify(['old']));
    h.reply(() => ({ body: { apps: [app('a', { isFollowed: true }), app('b', { isFollowed: false })] } }));
    const apps = await h.client.fetchApps();
    expect(apps.map((a) => a.isFollowed)).toEqual([true, false]);
    expect(JSON.parse(h.storage.getItem('tovren_launcher_local_follows') as string)).toEqual(['a']);
    expect(storedIds(h)).toEqual(['a', 'b']);
  });

  it('signed in, a reply that follows nothing keeps the local followed list and marks from it', async () => {
    const h = harness();
    await h.signIn();
    h.storage.setItem('tovren_launcher_local_follows', JSON.stringify(['b']));
    h.reply(() => ({ body: { apps: [app('a', { isFollowed: false }), app('b', { isFollowed: false })] } }));
    expect((await h.client.fetchApps()).map((a) => a.isFollowed)).toEqual([false, true]);
    expect(JSON.parse(h.storage.getItem('tovren_launcher_local_follows') as string)).toEqual(['b']);
  });

  // A reply that cannot be read fails with this machine's copy to show, and leaves it as it was.
  it.each<[string, unknown, string]>([
    ['whose apps field is not a list', { apps: 'none' }, "The web API's reply holds no readable apps (apps)."],
    ['without an apps field', {}, "The web API's reply holds no readable apps (apps)."],
    ['that is null', null, "The web API's reply holds no readable apps."],
    ['that is a list', [app('x')], "The web API's reply holds no readable apps."],
    ['whose every field is null', { apps: [{ id: null, name: null, iconUrl: null }, { id: null, name: null }] }, "The web API's reply holds no readable apps (none of its 2 entries can be read)."],
    ['that is not JSON', '<html>', "The web service's reply could not be read (it is not JSON)."],
  ])('a reply %s says why and gives the local copy to show, which it keeps', async (_name, body, message) => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('kept')]));
    h.reply(() => ({ body: typeof body === 'string' ? body : JSON.stringify(body) }));
    const failure = await h.client.fetchApps().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(UnreadableCatalog);
    expect((failure as UnreadableCatalog).message).toBe(message);
    expect((failure as UnreadableCatalog).localApps.map((a) => a.id)).toEqual(['kept']);
    expect(storedIds(h)).toEqual(['kept']);
  });

  it('replaces placeholder images of built-in titles in the reply', async () => {
    const h = harness();
    h.reply(() => ({ body: { apps: [app('vantrel', { iconUrl: 'https://images.tovren.invalid/x.jpg', bannerUrl: ' ' })] } }));
    const [vantrel] = await h.client.fetchApps();
    expect([vantrel.iconUrl, vantrel.bannerUrl]).toEqual(['/images/vantrel-icon.jpg', '/images/vantrel-banner.jpg']);
  });
});

describe('saveApp and the local title list', () => {
  it('saved while unreachable, the title is kept on this machine only, says so, and shows in the next fallback', async () => {
    const h = harness();
    h.reply(() => offline);
    await expect(h.client.saveApp(app('fresh'))).rejects.toBeInstanceOf(SavedLocallyFailure);
    expect(h.warnings[0][0]).toBe('Backend offline, saving locally:');
    expect((await h.client.fetchApps()).map((a) => a.id)).toEqual([...BUILTIN_CATALOG.map((a) => a.id), 'fresh']);
  });

  it('a refusal without a JSON body names the status and its text', async () => {
    const h = harness();
    h.reply(() => ({ status: 403, statusText: 'Forbidden', body: 'nope' }));
    await expect(h.client.saveApp(app('x'))).rejects.toHaveProperty('message', 'Server responded with 403: Forbidden');
    expect(h.storage.getItem('tovren_launcher_local_apps')).toBeNull();
  });

  it('a refusal with an error field rejects with it', async () => {
    const h = harness();
    h.reply(() => ({ status: 400, body: { error: 'Name taken' } }));
    await expect(h.client.saveApp(app('x'))).rejects.toHaveProperty('message', 'Name taken');
  });

  it('a renamed title replaces its old entry; duplicates collapse to the first place and the last value', () => {
    const h = harness();
    h.storage.setItem(
      'tovren_launcher_local_apps',
      JSON.stringify([app('a'), app('old'), app('b', { name: 'first' }), app('c'), app('b', { name: 'second' })]),
    );
    h.client.updateLocalAppCache(app('new', { name: 'renamed' }), 'old');
    const stored = JSON.parse(h.storage.getItem('tovren_launcher_local_apps') as string) as CatalogApp[];
    expect(stored.map((a) => `${a.id}:${a.name}`)).toEqual(['a:a', 'b:second', 'c:c', 'new:renamed']);
  });

  it.each([
    ['a refusal', { status: 403, body: { error: 'Not yours' } }, 'Not yours'],
    ['a failure of the service', { status: 500, body: 'x' }, 'The web service refused to delete the game.'],
    ['no connection', offline, 'The web service cannot be reached. Check the connection and try again.'],
  ])('deleteApp keeps the title on %s and says why', async (_name, reply, message) => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('a'), app('b')]));
    h.reply(() => reply);
    await expect(h.client.deleteApp('a')).rejects.toHaveProperty('message', message);
    expect(storedIds(h)).toEqual(['a', 'b']);
  });

  it.each([
    ['confirmed', 200],
    ['already gone', 404],
  ])('deleteApp removes the title locally once the web API has %s it', async (_name, status) => {
    const h = harness();
    h.storage.setItem('tovren_launcher_local_apps', JSON.stringify([app('a'), app('b')]));
    h.reply(() => ({ status, body: {} }));
    await h.client.deleteApp('a/b');
    await h.client.deleteApp('a');
    expect(h.calls.map((c) => c.path)).toEqual(['/admin/apps/a%2Fb', '/admin/apps/a']);
    expect(storedIds(h)).toEqual(['b']);
  });
});
