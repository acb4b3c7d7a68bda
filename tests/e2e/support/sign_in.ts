// Signs in through the page's sign-in dialog and waits until the account's name is shown.
import type { Page } from 'playwright-core';

export async function signInThroughDialog(page: Page, email: string, password: string, displayName: string): Promise<void> {
  const dialog = page.getByRole('dialog', { name: 'Studio Authentication' });
  await dialog.getByLabel('Email Address').fill(email);
  await dialog.getByLabel('Password', { exact: true }).fill(password);
  await dialog.locator('button[type=submit]').click();
  await page.getByTestId('account-name').getByText(displayName).waitFor();
}
