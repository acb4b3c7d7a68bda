// Dates and counts shown on the first screen, as the engine's own locale formatting writes them.
// The engine's first use of its locale data (any Intl call) pulls about 5 MiB of ICU tables into
// the page's process, so the common locale is written here by hand with the engine's exact
// output, and every other locale goes to Intl as before.

// English without a region is the United States' conventions, as in the engine.
const FAST_LOCALES = new Set(['en', 'en-US']);

function defaultLocale(): string {
  return typeof navigator === 'undefined' ? '' : navigator.language;
}

// "12/16/2026" for the default locale, like `Date.prototype.toLocaleDateString()`.
export function shortDateText(date: Date, locale: string = defaultLocale()): string {
  const year = date.getFullYear();
  if (!FAST_LOCALES.has(locale) || year < 1000 || year > 9999) return date.toLocaleDateString(locale || undefined);
  return `${date.getMonth() + 1}/${date.getDate()}/${year}`;
}

// "1,234,567", like `Number.prototype.toLocaleString()`.
export function countText(value: number, locale: string = defaultLocale()): string {
  if (!FAST_LOCALES.has(locale) || !Number.isSafeInteger(value) || Object.is(value, -0)) return value.toLocaleString(locale || undefined);
  const digits = String(Math.abs(value));
  const head = digits.length % 3 || 3;
  let grouped = digits.slice(0, head);
  for (let i = head; i < digits.length; i += 3) grouped += `,${digits.slice(i, i + 3)}`;
  return value < 0 ? `-${grouped}` : grouped;
}
