// The page benchmark's studio views: a pitch's screenshots on the voting screen and a title's
// playtester reports in the developer hub, each in a world of the given size.
import type { StaticServer } from '../../tests/e2e/support/static_server.ts';
import { seedFeedback, seedPitch, STUDIO_APP, type WorldSize } from '../../tests/webapi/big_worlds.ts';
import { startWebApi } from '../../tests/webapi/server.ts';
import { lastEvent, paintedWhen, pageNow, percentile } from './probe.ts';
import { exists, heldFigures, LINE, openSignedIn, SETTLE_MS, sleep, typeKeys, withBrowser, type Figures, type RunSettings } from './views.ts';

export async function pitchRun(site: StaticServer, size: WorldSize, settings: RunSettings): Promise<Figures> {
  const api = await startWebApi({ empty: true });
  try {
    seedPitch(api.state, size.screenshots);
    return await withBrowser(async (browser) => {
      const { page, cdp, close } = await openSignedIn(browser, site, api);
      const figures: Figures = {};
      await page.getByRole('button', { name: /Greenlight Arena/ }).first().click();
      await page.getByRole('button', { name: /Start Voting/ }).waitFor();
      await sleep(SETTLE_MS);
      const since = await pageNow(page);
      await page.getByRole('button', { name: /Start Voting/ }).click();
      const shown = await paintedWhen(page, exists, '[data-testid=pitch-strip] img');
      figures.shownMs = shown - (await lastEvent(page, 'click'));
      await sleep(SETTLE_MS);

      // To the strip's last thumbnail.
      await page.evaluate(() => {
        const strip = document.querySelector('[data-testid=pitch-strip]')!;
        strip.scrollLeft = strip.scrollWidth;
      });
      await paintedWhen(page, exists, `img[alt="Screenshot ${size.screenshots}"]`);
      await sleep(SETTLE_MS);

      await page.locator('[data-testid=arena-voting] textarea').click();
      const keys = await typeKeys(page, LINE.slice(0, settings.keystrokes));
      figures.keyP50 = percentile(keys, 0.5);
      figures.keyP95 = percentile(keys, 0.95);

      Object.assign(figures, await heldFigures(page, cdp, since));
      await close();
      return figures;
    });
  } finally {
    await api.stop();
  }
}

const detailShows = (title: string) => document.querySelector('[data-testid=feedback-detail] h3')?.textContent === title;
const firstRowIs = (status: string) => document.querySelector('[data-testid=feedback-rows] li button span span:nth-child(2)')?.textContent === status;

export async function feedbackRun(site: StaticServer, size: WorldSize): Promise<Figures> {
  const api = await startWebApi({ empty: true });
  try {
    const items = seedFeedback(api.state, size.feedback);
    return await withBrowser(async (browser) => {
      const { page, cdp, close } = await openSignedIn(browser, site, api);
      const figures: Figures = {};
      await page.locator(`[data-testid=library] button[data-app-id="${STUDIO_APP}"]`).click();
      const loaded = page.waitForResponse((response) => response.url().includes('/api/developer/feedback'), { timeout: 30_000 });
      await page.getByRole('button', { name: 'Dev Studio' }).click();
      await loaded;
      await page.locator('[data-tour-id=dev-subtab-feedback]').waitFor();
      await sleep(SETTLE_MS);
      const since = await pageNow(page);
      await page.locator('[data-tour-id=dev-subtab-feedback]').click();
      const shown = await paintedWhen(page, exists, '[data-testid=feedback-rows] li button');
      figures.shownMs = shown - (await lastEvent(page, 'click'));
      await sleep(SETTLE_MS);

      const third = items[2];
      await page.locator('[data-testid=feedback-rows] li button').nth(2).click();
      figures.clickMs = (await paintedWhen(page, detailShows, String(third.title))) - (await lastEvent(page, 'click'));
      await sleep(SETTLE_MS);

      await page.getByTestId('feedback-list').getByRole('button', { name: 'Archived', exact: true }).click();
      figures.filterMs = (await paintedWhen(page, firstRowIs, 'archived')) - (await lastEvent(page, 'click'));
      await sleep(SETTLE_MS);

      Object.assign(figures, await heldFigures(page, cdp, since));
      await close();
      return figures;
    });
  } finally {
    await api.stop();
  }
}
