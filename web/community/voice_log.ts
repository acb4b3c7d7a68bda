// The voice chat's diagnostic log: a bounded in-memory list that the settings dialog shows live
// and that a user can copy into a bug report.

export type VoiceLogLevel = 'DEBUG' | 'INFO' | 'WARN' | 'ERROR';

export interface VoiceLogEntry {
  timestamp: string;
  level: VoiceLogLevel;
  category: string;
  message: string;
  data?: unknown;
}

export const VOICE_LOG_LIMIT = 1000;

export interface VoiceLogConsole {
  log(...args: unknown[]): void;
  warn(...args: unknown[]): void;
}

export interface VoiceLogDeps {
  now: () => Date;
  console: VoiceLogConsole;
  // The page's window, for the capabilities line and the clipboard; none outside a browser.
  window: () => (Window & typeof globalThis) | undefined;
}

export interface VoiceLog {
  info(category: string, message: string, data?: unknown): void;
  warn(category: string, message: string, data?: unknown): void;
  getLogs(): VoiceLogEntry[];
  subscribe(listener: () => void): () => void;
  clear(): void;
  copyToClipboard(): Promise<boolean>;
  // The voice engine tells the log how to describe its current state for the export.
  describeStateWith(source: () => unknown): void;
}

// Object data as JSON, anything else as plain text. Data that JSON cannot express (a cycle, a
// big integer) falls back to plain text rather than breaking the view or the export.
export function formatLogData(data: unknown): string {
  if (typeof data === 'object' && data !== null) {
    try {
      return JSON.stringify(data);
    } catch {
      return String(data);
    }
  }
  return String(data);
}

function capabilityLines(win: (Window & typeof globalThis) | undefined): string[] {
  if (!win) return ['Browser environment: unavailable'];
  const nav = win.navigator;
  const media = nav.mediaDevices as MediaDevices | undefined;
  const yesNo = (present: boolean) => (present ? 'yes' : 'no');
  const audioContext = 'AudioContext' in win ? (win.AudioContext.prototype as object) : null;
  return [
    `User agent: ${nav.userAgent}`,
    `Media devices: ${yesNo(media !== undefined)}`,
    `getUserMedia: ${yesNo(typeof media?.getUserMedia === 'function')}`,
    `enumerateDevices: ${yesNo(typeof media?.enumerateDevices === 'function')}`,
    `RTCPeerConnection: ${yesNo('RTCPeerConnection' in win)}`,
    `AudioContext: ${yesNo(audioContext !== null)}`,
    `Output device selection: ${yesNo(audioContext !== null && 'setSinkId' in audioContext)}`,
    `Clipboard: ${yesNo(typeof nav.clipboard?.writeText === 'function')}`,
  ];
}

function entryLine(entry: VoiceLogEntry): string {
  const data = entry.data === undefined ? '' : ` ${formatLogData(entry.data)}`;
  return `[${entry.timestamp}] [${entry.level}] [${entry.category}] ${entry.message}${data}`;
}

// The web view's older copy command, for when the clipboard interface is missing or refused.
function fallbackCopy(win: Window & typeof globalThis, text: string): boolean {
  const doc = win.document;
  const area = doc.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '-1000px';
  area.style.opacity = '0';
  doc.body.appendChild(area);
  try {
    area.select();
    return typeof doc.execCommand === 'function' && doc.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

export function createVoiceLog(deps: VoiceLogDeps): VoiceLog {
  let entries: VoiceLogEntry[] = [];
  const listeners = new Set<() => void>();
  let stateSource: () => unknown = () => null;

  function notify() {
    for (const listener of [...listeners]) {
      try {
        listener();
      } catch (error) {
        deps.console.warn('[Voice][Log] A log listener failed:', error);
      }
    }
  }

  function add(level: 'INFO' | 'WARN', category: string, message: string, data: unknown) {
    const entry: VoiceLogEntry = { timestamp: deps.now().toISOString(), level, category, message };
    if (data !== undefined) entry.data = data;
    entries.push(entry);
    if (entries.length > VOICE_LOG_LIMIT) entries.splice(0, entries.length - VOICE_LOG_LIMIT);
    const echo = level === 'WARN' ? deps.console.warn : deps.console.log;
    const prefix = `[Voice][${category}]`;
    if (data === undefined) echo(prefix, message);
    else echo(prefix, message, data);
    notify();
  }

  function exportText(): string {
    let state: string;
    try {
      state = JSON.stringify(stateSource(), null, 2) ?? 'null';
    } catch (error) {
      state = `Unavailable: ${String(error)}`;
    }
    return [
      '=== Tovren Launcher Voice Debug Log ===',
      `Exported: ${deps.now().toISOString()}`,
      '',
      '--- System Capabilities ---',
      ...capabilityLines(deps.window()),
      '',
      '--- Voice State ---',
      state,
      '',
      `--- Log Entries (${entries.length}) ---`,
      ...entries.map(entryLine),
      '',
    ].join('\n');
  }

  return {
    info: (category, message, data) => add('INFO', category, message, data),
    warn: (category, message, data) => add('WARN', category, message, data),
    getLogs: () => entries.map((entry) => ({ ...entry })),
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    clear() {
      entries = [];
      notify();
    },
    async copyToClipboard() {
      const win = deps.window();
      if (!win) return false;
      const text = exportText();
      const clipboard = win.navigator.clipboard as Clipboard | undefined;
      if (typeof clipboard?.writeText === 'function') {
        try {
          await clipboard.writeText(text);
          return true;
        } catch {
          // Refused (no focus, no permission): the older copy command may still work.
        }
      }
      return fallbackCopy(win, text);
    },
    describeStateWith(source) {
      stateSource = source;
    },
  };
}

export const voiceLog: VoiceLog = createVoiceLog({
  now: () => new Date(),
  console,
  window: () => (typeof window === 'undefined' ? undefined : window),
});
