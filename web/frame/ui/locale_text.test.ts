import { describe, expect, it } from 'vitest';
import { countText, shortDateText } from './locale_text';

describe('countText', () => {
  it.each([0, 7, 999, 1000, -1000, 12345, 999999, 1000000, -9876543, Number.MAX_SAFE_INTEGER, Number.MIN_SAFE_INTEGER])('writes %d as the engine does in en and en-US', (value) => {
    expect(countText(value, 'en-US')).toBe(value.toLocaleString('en-US'));
    expect(countText(value, 'en')).toBe(value.toLocaleString('en'));
  });

  it.each([-0, 1.5, 2 ** 60, NaN, Infinity])('leaves %d to the engine', (value) => {
    expect(countText(value, 'en-US')).toBe(value.toLocaleString('en-US'));
  });

  it.each(['de-DE', 'fr-FR', 'hi-IN', 'ar-EG', 'en-GB', 'en-IN'])('uses the engine for %s', (locale) => {
    expect(countText(1234567, locale)).toBe((1234567).toLocaleString(locale));
  });
});

describe('shortDateText', () => {
  const dates = [new Date(2026, 11, 16), new Date(2026, 0, 1, 23, 59), new Date(1999, 8, 9), new Date(9999, 11, 31), new Date(1000, 0, 1)];

  it.each(dates)('writes %s as the engine does in en and en-US', (date) => {
    expect(shortDateText(date, 'en-US')).toBe(date.toLocaleDateString('en-US'));
    expect(shortDateText(date, 'en')).toBe(date.toLocaleDateString('en'));
  });

  it('leaves years outside four digits and other locales to the engine', () => {
    const early = new Date(2026, 4, 5);
    early.setFullYear(5);
    expect(shortDateText(early, 'en-US')).toBe(early.toLocaleDateString('en-US'));
    expect(shortDateText(new Date(2026, 4, 5), 'de-DE')).toBe(new Date(2026, 4, 5).toLocaleDateString('de-DE'));
  });
});
