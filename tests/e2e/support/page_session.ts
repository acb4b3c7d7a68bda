// Opens the built page in a fresh browser context with seeded local storage, and records what
// the page asks of the native side (outside the launcher every command goes to the page's
// canned answers, which log the command and its arguments).
import type { Browser, Page } from 'playwright-core';

export interface NativeCall {
  command: string;
  args: Record<string, unknown>;
}

export interface PageSession {
  page: Page;
  errors: string[];
  nativeCalls: NativeCall[];
  close(): Promise<void>;
}

const MOCK_PREFIX = '[Mock Native] ';

export async function openPage(browser: Browser, url: string, storage: Record<string, string> = {}): Promise<PageSession> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((entries: Record<string, string>) => {
    // Only the page itself, not its frames (a trailer's player), and only on the first load of
    // this context, so the page's own changes survive a reload.
    if (window !== window.top) return;
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  const page = await context.newPage();
  // The built-in web API address lies under .invalid; make its failure immediate.
  await page.route(/\.invalid\//, (route) => route.abort('internetdisconnected'));
  const errors: string[] = [];
  const nativeCalls: NativeCall[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    const [first, second] = message.args();
    if (!first) return;
    void first.jsonValue().then(async (text: unknown) => {
      if (typeof text !== 'string' || !text.startsWith(MOCK_PREFIX)) return;
      const args = second ? ((await second.jsonValue()) as Record<string, unknown>) : {};
      nativeCalls.push({ command: text.slice(MOCK_PREFIX.length), args });
    }).catch(() => undefined); // the page closed before its log line was read
  });
  await page.goto(url);
  return { page, errors, nativeCalls, close: () => context.close() };
}

export async function waitUntil(what: string, check: () => boolean | Promise<boolean>, timeoutMs = 10_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`Timed out waiting for ${what}`);
}
