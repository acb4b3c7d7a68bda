import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { VoiceLog } from './voice_log';

const NOW = '2026-03-04T05:06:07.089Z';

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(NOW), toFake: ['Date'] });
  for (const method of ['log', 'debug', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(navigator, 'clipboard');
  Reflect.deleteProperty(navigator, 'mediaDevices');
  Reflect.deleteProperty(document, 'execCommand');
});

describe('voiceLog entries', () => {
  it.each([
    ['debug', 'DEBUG', 'debug'],
    ['info', 'INFO', 'log'],
    ['warn', 'WARN', 'warn'],
    ['error', 'ERROR', 'error'],
  ] as const)('%s records a %s entry and echoes it with console.%s', (method, level, echo) => {
    const log = new VoiceLog();
    log[method]('Controls', 'setMuted: true');
    log[method]('Devices', 'Available audio input devices: 1', [{ deviceId: 'mic-1' }]);
    expect(log.getLogs()).toEqual([
      { timestamp: NOW, level, category: 'Controls', message: 'setMuted: true' },
      { timestamp: NOW, level, category: 'Devices', message: 'Available audio input devices: 1', data: [{ deviceId: 'mic-1' }] },
    ]);
    expect(vi.mocked(console[echo]).mock.calls).toEqual([
      ['[Voice][Controls]', 'setMuted: true'],
      ['[Voice][Devices]', 'Available audio input devices: 1', [{ deviceId: 'mic-1' }]],
    ]);
  });

  it('the 1,001st entry pushes out the first, and the export counts 1,000', () => {
    const log = new VoiceLog();
    for (let i = 1; i <= 1001; i += 1) log.info('UI', `line ${i}`);
    const logs = log.getLogs();
    expect(logs).toHaveLength(1000);
    expect([logs[0].message, logs[999].message]).toEqual(['line 2', 'line 1001']);
    const text = log.getFormattedExport();
    expect(text).toContain('--- CHRONOLOGICAL VOICE LOGS (1000 entries) ---\n');
    expect(text).not.toContain('] line 1\n');
  });

  it('hands out copies that do not change the log', () => {
    const log = new VoiceLog();
    log.info('UI', 'first');
    const copy = log.getLogs();
    copy[0].message = 'changed';
    copy.push({ ...copy[0] });
    expect(log.getLogs()).toEqual([expect.objectContaining({ message: 'first' })]);
  });

  it('tells listeners of every entry and of clearing, skips one that throws, and stops on unsubscribe', () => {
    const log = new VoiceLog();
    log.subscribe(() => {
      throw new Error('broken view');
    });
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
});

describe('voiceLog export', () => {
  const header = (agent: string) =>
    [
      '='.repeat(60),
      'TOVREN LAUNCHER VOICE CHAT DIAGNOSTIC LOGS',
      `Generated At: ${NOW}`,
      `User Agent: ${agent}`,
      '='.repeat(60),
      '',
      '--- SYSTEM CAPABILITIES ---',
    ].join('\n');

  it('writes the whole layout: header, capabilities, snapshot and every entry, each line ended', () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('TestView/1.0');
    Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getUserMedia: () => undefined } });
    vi.stubGlobal('AudioContext', class {});
    const log = new VoiceLog();
    log.setSnapshotProvider(() => ({ connectionState: 'disconnected', participants: [] }));
    log.info('Settings', 'updateSettings called with changes:', { pttKey: 'F8' });
    log.warn('VAD', 'Mic input amplitude is dead flat');
    log.debug('UI', 'plain text data', 'shown as JSON');
    expect(log.getFormattedExport()).toBe(
      [
        header('TestView/1.0'),
        'navigator.mediaDevices: true',
        'getUserMedia: true',
        'enumerateDevices: false',
        'AudioContext: true',
        'RTCPeerConnection: false',
        '',
        '--- CURRENT VOICE STATE SNAPSHOT ---',
        '{',
        '  "connectionState": "disconnected",',
        '  "participants": []',
        '}',
        '',
        '--- CHRONOLOGICAL VOICE LOGS (3 entries) ---',
        `[${NOW}] [INFO] [Settings] updateSettings called with changes: | DATA: {"pttKey":"F8"}`,
        `[${NOW}] [WARN] [VAD] Mic input amplitude is dead flat`,
        `[${NOW}] [DEBUG] [UI] plain text data | DATA: "shown as JSON"`,
        '-'.repeat(60),
        'END OF LOGS',
        '',
      ].join('\n'),
    );
  });

  it.each([
    ['without a snapshot provider', null, ''],
    [
      'with a provider that throws',
      () => {
        throw new Error('engine gone');
      },
      '--- CURRENT VOICE STATE SNAPSHOT (Error: engine gone) ---\n\n',
    ],
    [
      'with a snapshot JSON cannot express',
      () => {
        const loop: Record<string, unknown> = {};
        loop.self = loop;
        return loop;
      },
      '--- CURRENT VOICE STATE SNAPSHOT (Error: ',
    ],
  ])('%s the entries still follow the capabilities', (_name, provider, snapshotPart) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('');
    const log = new VoiceLog();
    if (provider) log.setSnapshotProvider(provider);
    log.info('UI', 'kept');
    const text = log.getFormattedExport();
    expect(text.startsWith(`${header('Unknown')}\n`)).toBe(true);
    expect(text).toContain(`RTCPeerConnection: false\n\n${snapshotPart}`);
    expect(text).toContain(`--- CHRONOLOGICAL VOICE LOGS (1 entries) ---\n[${NOW}] [INFO] [UI] kept\n`);
  });

  it('data JSON cannot express is written as text instead of losing the export', () => {
    const log = new VoiceLog();
    log.info('UI', 'big', 10n);
    expect(log.getFormattedExport()).toContain('] big | DATA: 10\n');
  });
});

describe('voiceLog.copyToClipboard', () => {
  function stubClipboard(writeText?: (text: string) => Promise<void>) {
    const write = writeText ? vi.fn(writeText) : undefined;
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: write ? { writeText: write } : undefined });
    return write;
  }

  function stubCopyCommand(result: boolean | Error) {
    let area: { position: string; left: string; value: string } | null = null;
    const exec = vi.fn(() => {
      const found = document.querySelector('textarea');
      if (found) area = { position: found.style.position, left: found.style.left, value: found.value };
      if (result instanceof Error) throw result;
      return result;
    });
    Object.defineProperty(document, 'execCommand', { configurable: true, value: exec });
    return { exec, area: () => area };
  }

  it('puts the export on the clipboard', async () => {
    const write = stubClipboard(async () => undefined);
    const command = stubCopyCommand(true);
    const log = new VoiceLog();
    log.info('UI', 'one');
    await expect(log.copyToClipboard()).resolves.toBe(true);
    expect(write).toHaveBeenCalledWith(log.getFormattedExport());
    expect(command.exec).not.toHaveBeenCalled();
  });

  it.each([
    ['a refused clipboard, the copy command working', true, true, true],
    ['no clipboard, the copy command working', false, true, true],
    ['a refused clipboard and a refused copy command', true, false, false],
    ['no clipboard and a throwing copy command', false, new Error('not supported'), false],
  ] as const)('with %s answers %s', async (_name, hasClipboard, commandResult, copied) => {
    stubClipboard(hasClipboard ? async () => Promise.reject(new Error('NotAllowedError')) : undefined);
    const command = stubCopyCommand(commandResult);
    const log = new VoiceLog();
    log.info('UI', 'one');
    await expect(log.copyToClipboard()).resolves.toBe(copied);
    expect(command.exec).toHaveBeenCalledWith('copy');
    expect(command.area()).toEqual({ position: 'fixed', left: '-9999px', value: log.getFormattedExport() });
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('without any copy facility answers false', async () => {
    stubClipboard(undefined);
    await expect(new VoiceLog().copyToClipboard()).resolves.toBe(false);
    expect(document.querySelector('textarea')).toBeNull();
  });
});
