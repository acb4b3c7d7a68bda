// Launches Debian's Chromium for page-only tests; never a downloaded browser. Playwright gives
// every launch a fresh temporary profile.
import { chromium, type Browser } from 'playwright-core';

export const CHROMIUM_PATH = process.env.TOVREN_CHROMIUM ?? '/usr/bin/chromium';

export async function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
}
