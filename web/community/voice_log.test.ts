import { afterEach, describe, expect, it, vi } from 'vitest';
import { createVoiceLog, formatLogData, VOICE_LOG_LIMIT } from './voice_log';

function makeLog(win: (Window & typeof globalThis) | undefined = window) {
  let tick = Date.parse('2026-03-04T05:06:07.089Z');
  const echo = { log: vi.fn(), warn: vi.fn() };
  const log = createVoiceLog({ now: () => new Date(tick++), console: echo, window: () => win });
  return { log, echo };
}

function stubClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: writeText ? { writeText } : undefined });
}

function stubExecCommand(result: boolean | Error) {
  const exec = vi.fn(() => {
    if (result instanceof Error) throw result;
    return result;
  });
  Object.defineProperty(document, 'execCommand', { configurable: true, value: exec });
  return exec;
}

afterEach(() => {
  Reflect.deleteProperty(navigator, 'clipboard');
  Reflect.deleteProperty(document, 'execCommand');
});

describe('formatLogData', () => {
  const cycle: Record<string, unknown> = { a: 1 };
  cycle.self = cycle;
  it.each([
    [{ id: 'mic', n: 2 }, '{"id":"mic","n":2}'],
    [[1, 'two'], '[1,"two"]'],
    ['plain words', 'plain words'],
    [42, '42'],
    [false, 'false'],
    [null, 'null'],
    [cycle, '[object Object]'],
  ])('%j reads %s', (data, text) => {
    expect(formatLogData(data)).toBe(text);
  });
});

describe('voiceLog entries', () => {
  it('records level, category, message, data and an ISO time, and echoes behind the category', () => {
    const { log, echo } = makeLog();
    log.info('UI', 'Device list updated');
    log.warn('Engine', 'Heartbeat late', { ms: 900 });
    expect(log.getLogs()).toEqual([
      { timestamp: '2026-03-04T05:06:07.089Z', level: 'INFO', category: 'UI', message: 'Device list updated' },
      { timestamp: '2026-03-04T05:06:07.090Z', level: 'WARN', category: 'Engine', message: 'Heartbeat late', data: { ms: 900 } },
    ]);
    expect(echo.log).toHaveBeenCalledWith('[Voice][UI]', 'Device list updated');
    expect(echo.warn).toHaveBeenCalledWith('[Voice][Engine]', 'Heartbeat late', { ms: 900 });
  });

  it('keeps only the newest entries', () => {
    const { log } = makeLog();
    for (let i = 0; i < VOICE_LOG_LIMIT + 5; i += 1) log.info('UI', `line ${i}`);
    const logs = log.getLogs();
    expect(logs).toHaveLength(VOICE_LOG_LIMIT);
    expect(logs[0].message).toBe('line 5');
    expect(logs[logs.length - 1].message).toBe(`line ${VOICE_LOG_LIMIT + 4}`);
  });

  it('hands out copies that do not change the log', () => {
    const { log } = makeLog();
    log.info('UI', 'first');
    const copy = log.getLogs();
    copy[0].message = 'changed';
    copy.push({ ...copy[0] });
    expect(log.getLogs()).toEqual([expect.objectContaining({ message: 'first' })]);
  });

  it('notifies subscribers of additions and of clearing, until they unsubscribe', () => {
    const { log } = makeLog();
    const listener = vi.fn();
    const stop = log.subscribe(listener);
    log.info('UI', 'a');
    log.clear();
    expect(listener).toHaveBeenCalledTimes(2);
    expect(log.getLogs()).toEqual([]);
    stop();
    log.warn('UI', 'b');
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it('a failing listener does not keep the others from hearing', () => {
    const { log } = makeLog();
    const later = vi.fn();
    log.subscribe(() => {
      throw new Error('boom');
    });
    log.subscribe(later);
    log.info('UI', 'a');
    expect(later).toHaveBeenCalledTimes(1);
  });
});

describe('voiceLog.copyToClipboard', () => {
  it('puts capabilities, the voice state and every entry on the clipboard', async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    stubClipboard(writeText);
    const { log } = makeLog();
    log.describeStateWith(() => ({ connectionState: 'disconnected', participants: 0 }));
    log.info('UI', 'one');
    log.warn('Engine', 'two', { code: 7 });
    await expect(log.copyToClipboard()).resolves.toBe(true);
    const text = writeText.mock.calls[0][0];
    expect(text).toContain('--- System Capabilities ---');
    expect(text).toContain('Clipboard: yes');
    expect(text).toContain('"connectionState": "disconnected"');
    expect(text).toContain('--- Log Entries (2) ---');
    expect(text).toContain('[2026-03-04T05:06:07.089Z] [INFO] [UI] one\n');
    expect(text).toContain('[2026-03-04T05:06:07.090Z] [WARN] [Engine] two {"code":7}\n');
  });

  it.each([
    ['a refused clipboard, the copy command working', async () => Promise.reject(new Error('denied')), true, true],
    ['no clipboard, the copy command working', undefined, true, true],
    ['a refused clipboard and a refused copy command', async () => Promise.reject(new Error('denied')), false, false],
    ['no clipboard and a throwing copy command', undefined, new Error('unsupported'), false],
  ] as const)('with %s resolves %s', async (_name, writeText, exec, copied) => {
    stubClipboard(writeText);
    const execCommand = stubExecCommand(exec);
    const { log } = makeLog();
    await expect(log.copyToClipboard()).resolves.toBe(copied);
    expect(execCommand).toHaveBeenCalledWith('copy');
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('a state that cannot be described still exports the entries', async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    stubClipboard(writeText);
    const { log } = makeLog();
    log.describeStateWith(() => {
      throw new Error('gone');
    });
    log.info('UI', 'kept');
    await expect(log.copyToClipboard()).resolves.toBe(true);
    expect(writeText.mock.calls[0][0]).toMatch(/Unavailable: Error: gone[\s\S]*\[UI\] kept/);
  });

  it('outside a browser resolves false', async () => {
    const { log } = makeLog(undefined);
    await expect(log.copyToClipboard()).resolves.toBe(false);
  });
});
