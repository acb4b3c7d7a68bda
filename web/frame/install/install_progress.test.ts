import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InstallProgress, LATE_EVENT_MS, QUIET_INSTALL_MS, alreadyInstallingText, isAlreadyInstalling, progressPayload } from './install_progress';

const event = (stage: string, percentage = 50, appId = 'vantrel') => ({ appId, stage, percentage, bytesDownloaded: 5, totalBytes: 10, error: null });
const first = { appId: 'vantrel', stage: 'downloading', percentage: 0, bytesDownloaded: 0, totalBytes: 10, error: null };

type Step = ['heard', unknown] | ['begin'] | ['end'] | ['elsewhere'] | ['wait', number];

function run(steps: Step[]) {
  const installs = new InstallProgress(async () => undefined);
  const begun: boolean[] = [];
  for (const step of steps) {
    if (step[0] === 'heard') installs.heard(step[1]);
    else if (step[0] === 'begin') begun.push(installs.begin('vantrel', first));
    else if (step[0] === 'end') installs.end('vantrel');
    else if (step[0] === 'elsewhere') installs.runsElsewhere('vantrel');
    else vi.advanceTimersByTime(step[1]);
  }
  const entry = installs.entry('vantrel');
  return { installing: entry.installing, percentage: entry.progress?.percentage ?? null, begun };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the page-wide record of installs', () => {
  it.each<[string, Step[], { installing: boolean; percentage: number | null; begun: boolean[] }]>([
    ['nothing heard', [], { installing: false, percentage: null, begun: [] }],
    ['a progress heard after a reload', [['heard', event('downloading', 40)]], { installing: true, percentage: 40, begun: [] }],
    ['finished', [['heard', event('downloading')], ['heard', event('finished', 100)]], { installing: false, percentage: 100, begun: [] }],
    ['another title\'s progress', [['heard', event('downloading', 40, 'sodrick')]], { installing: false, percentage: null, begun: [] }],
    ['Install while one is heard of', [['heard', event('extracting', 100)], ['begin']], { installing: true, percentage: 100, begun: [false] }],
    ['a double click', [['begin'], ['begin']], { installing: true, percentage: 0, begun: [true, false] }],
    ['own download answered', [['begin'], ['heard', event('downloading', 70)], ['end']], { installing: false, percentage: 70, begun: [true] }],
    ['own download waits past the quiet time', [['begin'], ['wait', QUIET_INSTALL_MS + 1]], { installing: true, percentage: 0, begun: [true] }],
    ['a heard install that goes quiet', [['heard', event('downloading', 40)], ['wait', QUIET_INSTALL_MS + 1]], { installing: false, percentage: 40, begun: [] }],
    ['a heard install that keeps talking', [['heard', event('downloading', 40)], ['wait', QUIET_INSTALL_MS - 1], ['heard', event('downloading', 41)], ['wait', QUIET_INSTALL_MS - 1]], { installing: true, percentage: 41, begun: [] }],
    ['a progress that arrives after the failed download\'s reply', [['begin'], ['end'], ['heard', event('downloading', 30)]], { installing: false, percentage: 0, begun: [true] }],
    ['a later install heard of', [['begin'], ['end'], ['wait', LATE_EVENT_MS], ['heard', event('downloading', 30)]], { installing: true, percentage: 30, begun: [true] }],
    ['refused: one runs elsewhere', [['begin'], ['elsewhere']], { installing: true, percentage: 0, begun: [true] }],
    ['refused, then that install finishes', [['begin'], ['elsewhere'], ['heard', event('finished', 100)]], { installing: false, percentage: 100, begun: [true] }],
    ['refused, then nothing is heard', [['begin'], ['elsewhere'], ['wait', QUIET_INSTALL_MS + 1], ['begin']], { installing: true, percentage: 0, begun: [true, true] }],
    ['an end after the finished event', [['begin'], ['heard', event('finished', 100)], ['end']], { installing: false, percentage: 100, begun: [true] }],
    ['a malformed payload', [['heard', { appId: 'vantrel' }], ['heard', null], ['heard', 'x']], { installing: false, percentage: null, begun: [] }],
  ])('%s', (_name, steps, expected) => {
    expect(run(steps)).toEqual(expected);
  });

  it('listens once, from its first subscriber, and tells every subscriber', async () => {
    const handlers: ((payload: unknown) => void)[] = [];
    const installs = new InstallProgress(async (handler) => handlers.push(handler));
    const a = vi.fn();
    const b = vi.fn();
    installs.subscribe(a);
    const stop = installs.subscribe(b);
    expect(handlers).toHaveLength(1);
    stop();
    handlers[0](event('downloading'));
    expect([a.mock.calls.length, b.mock.calls.length]).toEqual([1, 0]);
  });
});

describe('progress payloads and the native refusal', () => {
  it.each([
    [event('downloading', 12.5), { ...event('downloading', 12.5) }],
    [{ appId: 'vantrel', stage: 'extracting', percentage: 'x', bytesDownloaded: null }, { appId: 'vantrel', stage: 'extracting', percentage: 0, bytesDownloaded: 0, totalBytes: 0, error: null }],
    [{ appId: '', stage: 'finished' }, null],
    [{ appId: 3, stage: 'finished' }, null],
    [{ appId: 'vantrel' }, null],
  ])('%j reads as %j', (payload, expected) => {
    expect(progressPayload(payload)).toEqual(expected);
  });

  it.each([
    ['vantrel is already being installed.', true],
    [new Error('a/b is already being installed.'), true],
    ['Failed to download package: HTTP 404', false],
    ['vantrel is already being installed', false],
    [null, false],
  ])('%j is the refusal: %s', (error, expected) => {
    expect(isAlreadyInstalling(error)).toBe(expected);
  });

  it('names the title', () => {
    expect(alreadyInstallingText('Vantrel')).toBe('Vantrel is already being installed.');
  });
});
