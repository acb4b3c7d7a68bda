// One run of each view of the page benchmark in one world: a fresh stand-in web API seeded with
// the world, a fresh Chromium, the built page signed in as the world's viewer, and the figures of
// that view. Times are in milliseconds of the page's clock, memory in MiB.
import type { Browser, CDPSession, Page } from 'playwright-core';
import { launchChromium } from '../../tests/e2e/support/browser.ts';
import type { StaticServer } from '../../tests/e2e/support/static_server.ts';
import {
  CHAT_APP,
  FRIEND_CONVERSATION,
  newChannelMessages,
  seedCatalog,
  seedChannel,
  seedSocial,
  VIEWER,
  type WorldSize,
} from '../../tests/webapi/big_worlds.ts';
import { json } from '../../tests/webapi/http.ts';
import { startWebApi, type HeldRequest, type WebApi } from '../../tests/webapi/server.ts';
import { busyMs, domNodes, installProbe, jsHeapMiB, lastEvent, longTasksSince, paintedWhen, pageNow, percentile, rendererPrivateMiB, resourceEnd, takeKeys, watchPaint } from './probe.ts';

export type Figures = Record<string, number>;

export interface RunSettings {
  // Characters typed into each composer and search box.
  keystrokes: number;
  sortChanges: number;
  // Also the reload that brings nothing new (it waits for the view's 15 s refresh once more).
  emptyReload: boolean;
  // Merges that bring something, timed in each round; the round's figure is their median.
  mergesTimed: number;
  // Polls that bring 1,000 messages between them into the open channel, for the heap's growth
  // (none: not measured).
  arrivalPolls: number;
}

// The heap's growth, in KiB, while 1,000 messages arrive in the open channel over `polls` polls:
// the first thousand (which also compiles the code that takes them in, a few hundred KiB made
// once) and the second, the growth that goes on for as long as messages arrive.
async function heapPerThousandArriving(page: Page, cdp: CDPSession, api: WebApi, polls: number): Promise<{ first: number; next: number }> {
  const each = Math.ceil(1_000 / polls);
  const thousand = async () => {
    for (let poll = 0; poll < polls; poll++) {
      const added = newChannelMessages(api.state, each);
      await page.locator(`[data-message-id="${String(added[added.length - 1].id)}"]`).waitFor({ state: 'attached', timeout: 20_000 });
    }
    return (await memory(cdp)).heap;
  };
  const perThousand = (from: number, to: number) => ((to - from) * 1024 * 1_000) / (each * polls);
  const start = (await memory(cdp)).heap;
  const afterFirst = await thousand();
  const afterNext = await thousand();
  return { first: perThousand(start, afterFirst), next: perThousand(afterFirst, afterNext) };
}

// Frames are made when there is something to draw rather than at the display's rate, so an
// input's time to its paint is the page's own work, not a wait for the next refresh.
const CHROMIUM_ARGS = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
export const LINE = 'The quick brown fox jumps over the lazy dog, twice over today';
const SEARCH = 'co-op sprint';
const SORTS = ['name', 'proof_of_play', 'needs_testers', 'bounty', 'next_fest'];
const KEY_GAP_MS = 80;
export const SETTLE_MS = 400;

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
// A merge that should change nothing on screen: the page's time over a while after it.
const settling = async () => () => sleep(SETTLE_MS);
// Long enough for the collector's follow-up tasks and the frame of the held animations to have run.
const SETTLE_BEFORE_MS = 300;

async function within<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => (timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms)));
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

interface Opened {
  page: Page;
  cdp: CDPSession;
  close(): Promise<void>;
}

export async function openSignedIn(browser: Browser, site: StaticServer, api: WebApi): Promise<Opened> {
  const viewer = api.state.findUser(VIEWER.id)!;
  const storage = {
    tovren_launcher_api_url: api.baseUrl,
    tovren_launcher_token: api.tokenFor(VIEWER.email),
    tovren_launcher_user: JSON.stringify({ id: viewer.id, email: viewer.email, displayName: viewer.displayName, globalRole: viewer.globalRole, projectAccess: {}, tovrenBucks: 0 }),
  };
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((entries: Record<string, string>) => {
    if (window !== window.top || sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  const page = await context.newPage();
  await installProbe(page);
  await page.route(/\.invalid\//, (route) => route.abort('internetdisconnected'));
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(`${site.url}/index.html`);
  return {
    page,
    cdp,
    close: async () => {
      await context.close();
      if (errors.length > 0) throw new Error(`the page failed: ${errors.join('; ')}`);
    },
  };
}

// What one timing of a merge needs: the request held back, answered once the clock runs, and
// the wait for what its reply shows.
interface Merge {
  held: HeldRequest;
  // The requests of the poll the held one belongs to.
  paths: string[];
  prepare: () => Promise<() => Promise<unknown>>;
}

// A stretch in which another of the page's pollers was answered holds that poller's work as well
// (a view polls several things, each on its own clock): it is timed again, a few times at most.
const MERGE_TRIES = 4;
// A poller's request made at the end of a stretch is answered a little after it.
const STRAGGLER_MS = 100;

// Main-thread time of what a held request's reply sets off, up to the paint `done` waits for,
// and whether the stretch held the reply's work alone. The reply is made before the clock starts
// (the request is held with `answerFirst`), and so is the wait: neither the stand-in's work nor
// the probe's start is the page's.
async function timeOnce(cdp: CDPSession, api: WebApi, { held, paths, prepare }: Merge, what: string): Promise<{ spent: number; alone: boolean }> {
  await within(held.waiting, 20_000, what);
  // Frames are made as fast as they can be, so a running animation (the unread badge's pulse)
  // would make thousands a second, each a task of the main thread's, where a display makes 60:
  // the page's animations are held still while a merge is timed.
  await cdp.send('Runtime.evaluate', { expression: 'window.__probe.holdAnimations()' });
  // A collection owed by what ran before (the page's start, the typing) is not the merge's own
  // work: the heap is collected first, and what is timed is the merge and what it leaves.
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  await sleep(SETTLE_BEFORE_MS);
  const done = await prepare();
  const answered = api.log.length;
  const before = await busyMs(cdp);
  held.release();
  await done();
  const spent = (await busyMs(cdp)) - before;
  await cdp.send('Runtime.evaluate', { expression: 'window.__probe.releaseAnimations()' });
  await sleep(STRAGGLER_MS);
  return { spent, alone: api.log.slice(answered).every((entry) => paths.includes(entry.pathname)) };
}

// The median main-thread time of `times` merges, each made anew by `next` (its argument counts
// the tries). A try that shared its stretch with another poller is taken again, a few times at
// most; after that it stands, high as it is.
async function mainThreadOf(cdp: CDPSession, api: WebApi, next: (attempt: number) => Merge, what: string, times = 1): Promise<number> {
  const taken: number[] = [];
  let spoiled = 0;
  for (let attempt = 0; taken.length < times; attempt++) {
    const { spent, alone } = await timeOnce(cdp, api, next(attempt), what);
    if (!alone && ++spoiled < MERGE_TRIES) continue;
    taken.push(spent);
    spoiled = 0;
  }
  return percentile(taken, 0.5);
}

async function memory(cdp: CDPSession): Promise<{ renderer: number; heap: number; nodes: number }> {
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  await sleep(1500);
  return { renderer: rendererPrivateMiB(), heap: await jsHeapMiB(cdp), nodes: await domNodes(cdp) };
}

// Types characters one at a time, each after the previous one has been painted; gives each
// key's time from input to paint.
export async function typeKeys(page: Page, text: string): Promise<number[]> {
  await takeKeys(page);
  for (const character of text) {
    await page.keyboard.type(character);
    await sleep(KEY_GAP_MS);
  }
  return takeKeys(page);
}

const isVisibleIn = ([rowSelector, paneSelector]: [string, string]) => {
  const row = document.querySelector(rowSelector);
  const pane = document.querySelector(paneSelector);
  if (!row || !pane) return false;
  const box = row.getBoundingClientRect();
  const view = pane.getBoundingClientRect();
  return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
};
export const exists = (selector: string) => document.querySelector(selector) !== null;

// The long tasks since `since` and what the page holds now.
export async function heldFigures(page: Page, cdp: CDPSession, since: number): Promise<Figures> {
  const tasks = await longTasksSince(page, since);
  const held = await memory(cdp);
  return { longTasks: tasks.count, longestTaskMs: tasks.longest, rendererMiB: held.renderer, jsHeapMiB: held.heap, domNodes: held.nodes };
}

export async function withBrowser<T>(run: (browser: Browser) => Promise<T>): Promise<T> {
  const browser = await launchChromium(CHROMIUM_ARGS);
  try {
    return await run(browser);
  } finally {
    await browser.close();
  }
}

export async function chatRun(site: StaticServer, size: WorldSize, settings: RunSettings): Promise<Figures> {
  const api = await startWebApi({ empty: true });
  try {
    const messages = seedChannel(api.state, size.messages);
    return await withBrowser(async (browser) => {
      const { page, cdp, close } = await openSignedIn(browser, site, api);
      const figures: Figures = {};
      await page.locator(`[data-testid=library] button[data-app-id="${CHAT_APP}"]`).click();
      const since = await pageNow(page);
      await page.getByRole('tab', { name: /Chat$/ }).click();
      const last = String(messages[messages.length - 1].id);
      const shown = await paintedWhen(page, isVisibleIn, [`[data-message-id="${last}"]`, '[data-testid=message-pane]']);
      figures.shownMs = shown - (await resourceEnd(page, '/chat/messages?channelId=', 'after='));
      await sleep(SETTLE_MS);

      await page.getByRole('textbox', { name: 'Message' }).click();
      const keys = await typeKeys(page, LINE.slice(0, settings.keystrokes));
      figures.keyP50 = percentile(keys, 0.5);
      figures.keyP95 = percentile(keys, 0.95);
      await page.getByRole('textbox', { name: 'Message' }).fill('');

      const channelPoll = '/api/chat/messages';
      figures.pollMergeMs = await mainThreadOf(
        cdp,
        api,
        () => {
          const added = newChannelMessages(api.state, 3);
          const newest = String(added[added.length - 1].id);
          return { held: api.holdNext('GET', channelPoll, { answerFirst: true }), paths: [channelPoll], prepare: () => watchPaint(page, exists, `[data-message-id="${newest}"]`) };
        },
        'a poll of the channel',
        settings.mergesTimed,
      );
      figures.emptyPollMs = await mainThreadOf(cdp, api, () => ({ held: api.holdNext('GET', channelPoll, { answerFirst: true }), paths: [channelPoll], prepare: settling }), 'a poll of the channel');

      Object.assign(figures, await heldFigures(page, cdp, since));
      if (settings.arrivalPolls > 0) {
        const growth = await heapPerThousandArriving(page, cdp, api, settings.arrivalPolls);
        figures.heapFirstThousandKiB = growth.first;
        figures.heapPerThousandKiB = growth.next;
      }

      // The same page with an empty channel open: what the long one is measured against.
      await page.locator('[data-testid=text-channels] button', { hasText: 'quiet' }).click();
      await page.getByText('Welcome to #quiet!').waitFor();
      figures.emptyChannelMiB = (await memory(cdp)).renderer;
      await close();
      return figures;
    });
  } finally {
    await api.stop();
  }
}

export async function catalogRun(site: StaticServer, size: WorldSize, settings: RunSettings): Promise<Figures> {
  const api = await startWebApi({ empty: true });
  try {
    seedCatalog(api.state, size.titles);
    return await withBrowser(async (browser) => {
      const { page, cdp, close } = await openSignedIn(browser, site, api);
      const figures: Figures = {};
      // The served titles: on a slow machine the shell may first show this machine's copy.
      const library = await paintedWhen(page, exists, '[data-testid=library] button[data-app-id^="scale-title-"]');
      figures.libraryMs = library - (await resourceEnd(page, '/api/apps'));
      // The rest of a long catalogue is taken in after its first screen: until the whole list is
      // windowed (a short one is whole at once).
      const whole = size.titles >= 100 ? await paintedWhen(page, exists, '[data-testid=library] li[aria-setsize]') : library;
      figures.restLongestTaskMs = (await longTasksSince(page, library, whole)).longest;
      await sleep(SETTLE_MS);

      const since = await pageNow(page);
      await page.getByRole('button', { name: /Browse Catalog/ }).click();
      const browse = await paintedWhen(page, exists, '[data-testid=catalog-card]');
      figures.browseMs = browse - (await lastEvent(page, 'click'));
      await sleep(SETTLE_MS);

      await page.evaluate(() => window.__probe.watch('[data-testid=browse-catalog]'));
      const search = page.getByPlaceholder("Search or describe: 'tactical co-op shooter'...");
      await search.click();
      await takeKeys(page);
      const settled: number[] = [];
      for (const character of SEARCH.slice(0, settings.keystrokes)) {
        await page.evaluate(() => (window.__probe.settledAfter = NaN));
        await page.keyboard.type(character);
        await sleep(SETTLE_MS);
        const [after, key] = await page.evaluate(() => [window.__probe.settledAfter, window.__probe.lastEvent.keydown]);
        settled.push(after - key);
      }
      const keys = await takeKeys(page);
      figures.searchKeyP95 = percentile(keys, 0.95);
      figures.searchShownP50 = percentile(settled, 0.5);
      figures.searchShownP95 = percentile(settled, 0.95);
      await search.fill('');
      await sleep(SETTLE_MS);

      const sorts: number[] = [];
      for (const order of SORTS.slice(0, settings.sortChanges)) {
        await page.evaluate(() => (window.__probe.settledAfter = NaN));
        await page.locator('[data-testid=browse-catalog] select').selectOption(order);
        await sleep(SETTLE_MS);
        const [after, change] = await page.evaluate(() => [window.__probe.settledAfter, window.__probe.lastEvent.change]);
        sorts.push(after - change);
      }
      figures.sortShownMax = Math.max(...sorts);

      Object.assign(figures, await heldFigures(page, cdp, since));
      await close();
      return figures;
    });
  } finally {
    await api.stop();
  }
}

export async function socialRun(site: StaticServer, size: WorldSize, settings: RunSettings): Promise<Figures> {
  const api = await startWebApi({ empty: true });
  try {
    const { friends, conversation } = seedSocial(api.state, size.friends, size.conversationMessages);
    // A web API that answers a conversation's first page with the whole conversation (the page
    // asks for 50; nothing makes a service keep to that), so the pane holds all of it.
    api.script('GET', '/api/dm/messages', (request) => {
      const after = request.query.get('after');
      const id = request.query.get('conversationId');
      return json({ messages: api.state.dmMessages.filter((message) => message.conversationId === id && (!after || String(message.createdAt) > after)) });
    });
    return await withBrowser(async (browser) => {
      const { page, cdp, close } = await openSignedIn(browser, site, api);
      const figures: Figures = {};
      await page.getByRole('button', { name: /Direct Messages/ }).waitFor();
      const since = await pageNow(page);
      await page.getByRole('button', { name: /Direct Messages/ }).click();
      const online = await paintedWhen(page, exists, '[data-testid=friend-row]');
      // The view takes the friends and the conversations together, once both have arrived.
      figures.friendsMs = online - Math.max(await resourceEnd(page, '/api/friends'), await resourceEnd(page, '/api/dm/conversations'));
      await sleep(SETTLE_MS);

      await page.getByRole('tab', { name: /^All/ }).click();
      const all = await paintedWhen(page, exists, `[data-testid=friend-row][data-user-id="${friends[1]?.id ?? friends[0].id}"]`);
      figures.allFriendsMs = all - (await lastEvent(page, 'click'));

      // One friend starts developing: the reload brings that change alone.
      const changed = friends[1] ?? friends[0];
      const friendsReload = ['/api/friends', '/api/dm/conversations'];
      figures.reloadMergeMs = await mainThreadOf(
        cdp,
        api,
        (attempt) => {
          const text = `Developing the benchmark, take ${attempt + 1}`;
          api.state.presence.set(changed.id, { online: true, activity: { type: 'developing', text }, at: new Date().toISOString() });
          return {
            held: api.holdNext('GET', friendsReload[0], { answerFirst: true }),
            paths: friendsReload,
            prepare: () => watchPaint(page, ([id, shown]: [string, string]) => document.querySelector(`[data-testid=friend-row][data-user-id="${id}"]`)?.textContent?.includes(shown) === true, [changed.id, text]),
          };
        },
        'the friends reload',
        settings.mergesTimed,
      );
      if (settings.emptyReload) figures.emptyReloadMs = await mainThreadOf(cdp, api, () => ({ held: api.holdNext('GET', friendsReload[0], { answerFirst: true }), paths: friendsReload, prepare: settling }), 'the friends reload');

      await page.locator(`[data-testid=conversation-entry][data-conversation-id="${FRIEND_CONVERSATION}"]`).click();
      const last = String(conversation[conversation.length - 1].id);
      const shown = await paintedWhen(page, isVisibleIn, [`[data-message-id="${last}"]`, '[data-testid=dm-pane]']);
      figures.conversationMs = shown - (await resourceEnd(page, '/dm/messages?conversationId=', 'after='));
      await sleep(SETTLE_MS);

      await page.getByRole('textbox', { name: 'Message' }).click();
      const keys = await typeKeys(page, LINE.slice(0, settings.keystrokes));
      figures.keyP50 = percentile(keys, 0.5);
      figures.keyP95 = percentile(keys, 0.95);
      await page.getByRole('textbox', { name: 'Message' }).fill('');

      const partner = friends[0];
      const previous = conversation.length > 0 ? Date.parse(String(conversation[conversation.length - 1].createdAt)) : Date.now();
      const conversationPoll = '/api/dm/messages';
      figures.pollMergeMs = await mainThreadOf(
        cdp,
        api,
        (attempt) => {
          const fresh = { id: `dm_fresh_${attempt + 1}`, conversationId: FRIEND_CONVERSATION, senderId: partner.id, senderName: partner.displayName, senderAvatarUrl: null, content: 'Ready when you are', createdAt: new Date(previous + (attempt + 1) * 1_000).toISOString() };
          api.state.dmMessages.push(fresh);
          return { held: api.holdNext('GET', conversationPoll, { answerFirst: true }), paths: [conversationPoll], prepare: () => watchPaint(page, exists, `[data-message-id="${fresh.id}"]`) };
        },
        'a poll of the conversation',
        settings.mergesTimed,
      );

      Object.assign(figures, await heldFigures(page, cdp, since));
      await close();
      return figures;
    });
  } finally {
    await api.stop();
  }
}
