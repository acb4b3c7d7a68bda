import { describe, expect, it } from 'vitest';
import { formatUpdateSize, progressBarPercent, stageText } from './update_rules';

describe('formatUpdateSize', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [undefined, '0 B'],
    [null, '0 B'],
    [Number.NaN, '0 B'],
    [1, '1.0 B'],
    [1023, '1023.0 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [5 * 1024 ** 2, '5.0 MB'],
    [1024 ** 3, '1.0 GB'],
    [2048 * 1024 ** 3, '2048.0 GB'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatUpdateSize(bytes)).toBe(text);
  });
});

describe('progressBarPercent', () => {
  it.each([
    [0, 5],
    [2, 5],
    [5, 5],
    [42.5, 42.5],
    [100, 100],
    [130, 100],
    [Number.NaN, 5],
  ])('%s %% fills %s %%', (percentage, width) => {
    expect(progressBarPercent(percentage)).toBe(width);
  });
});

describe('stageText', () => {
  it.each([
    ['restarting', 'Restarting launcher to apply update...'],
    ['downloading', 'Downloading release binary...'],
    ['anything else', 'Downloading release binary...'],
  ])('%s reads %s', (stage, text) => {
    expect(stageText(stage)).toBe(text);
  });
});
