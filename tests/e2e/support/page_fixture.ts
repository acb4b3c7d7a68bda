// The built page served to Debian's Chromium beside a fresh stand-in web API, started before a
// file's tests and stopped after them.
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { serveFolder, type StaticServer } from './static_server.ts';
import { launchChromium } from './browser.ts';
import { startWebApi, type WebApi } from '../../webapi/server.ts';

const DIST = join(fileURLToPath(new URL('.', import.meta.url)), '../../../web/dist');

export interface PageFixture {
  server: StaticServer;
  api: WebApi;
  browser: Browser;
}

// The fields are set once the file's `before` hook has run, so tests read them, not the
// values at the time of the call.
export function usePageFixture(options: { chromiumArgs?: string[] } = {}): PageFixture {
  const fixture = {} as PageFixture;
  before(async () => {
    fixture.server = await serveFolder(DIST);
    fixture.api = await startWebApi();
    fixture.browser = await launchChromium(options.chromiumArgs);
  });
  after(async () => {
    await fixture.browser?.close();
    await fixture.api?.stop();
    await fixture.server?.close();
  });
  return fixture;
}
