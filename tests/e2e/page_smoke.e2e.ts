import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { serveFolder, type StaticServer } from './support/static_server.ts';
import { launchChromium } from './support/browser.ts';

const DIST = join(fileURLToPath(new URL('.', import.meta.url)), '../../web/dist');

let server: StaticServer;
let browser: Browser;

before(async () => {
  server = await serveFolder(DIST);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test('the built page renders in Chromium without script errors', async () => {
  const page = await browser.newPage();
  const errors: string[] = [];
  page.on('pageerror', (err) => errors.push(String(err)));
  await page.goto(`${server.url}/index.html`);
  assert.equal(await page.title(), 'desktop');
  await page.waitForSelector('#root > *');
  assert.deepEqual(errors, []);
});
