// The voice chat's diagnostic log: a bounded in-memory list, echoed to the developer console,
// that the settings dialog shows live and that a user can copy into a bug report.

export type VoiceLogLevel = 'DEBUG' | 'INFO' | 'WARN' | 'ERROR';

export interface VoiceLogEntry {
  timestamp: string;
  level: VoiceLogLevel;
  category: string;
  message: string;
  data?: unknown;
}

const VOICE_LOG_LIMIT = 1000;

const RULE = '='.repeat(60);
const END_RULE = '-'.repeat(60);

// Object data as JSON, anything else as plain text, for the settings dialog's log view. Data that
// JSON cannot express (a cycle, a big integer) falls back to plain text rather than breaking it.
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

// The export writes data as JSON; one entry that JSON cannot express must not cost the user the
// whole export, so such data is written as plain text instead.
function dataAsJson(data: unknown): string {
  try {
    return JSON.stringify(data) ?? String(data);
  } catch {
    return String(data);
  }
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function capabilityLines(): string[] {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  const media = nav?.mediaDevices as MediaDevices | undefined;
  const win = typeof window === 'undefined' ? undefined : (window as unknown as Record<string, unknown>);
  return [
    `navigator.mediaDevices: ${media !== undefined && media !== null}`,
    `getUserMedia: ${typeof media?.getUserMedia === 'function'}`,
    `enumerateDevices: ${typeof media?.enumerateDevices === 'function'}`,
    `AudioContext: ${Boolean(win?.AudioContext ?? win?.webkitAudioContext)}`,
    `RTCPeerConnection: ${Boolean(win?.RTCPeerConnection)}`,
  ];
}

// Members are bound to the instance, so views can hand them on (a subscribe to a store hook, a
// copy handler to a button) without losing it.
export class VoiceLog {
  private static instance: VoiceLog | null = null;

  static getInstance(): VoiceLog {
    VoiceLog.instance ??= new VoiceLog();
    return VoiceLog.instance;
  }

  readonly maxLogs = VOICE_LOG_LIMIT;
  private logs: VoiceLogEntry[] = [];
  private readonly listeners = new Set<() => void>();
  private snapshotProvider: (() => unknown) | null = null;

  readonly log = (level: VoiceLogLevel, category: string, message: string, data?: unknown): void => {
    const entry: VoiceLogEntry = { timestamp: new Date().toISOString(), level, category, message };
    if (data !== undefined) entry.data = data;
    this.logs.push(entry);
    if (this.logs.length > this.maxLogs) this.logs.shift();

    const prefix = `[Voice][${category}]`;
    const args = data === undefined ? [prefix, message] : [prefix, message, data];
    if (level === 'ERROR') console.error(...args);
    else if (level === 'WARN') console.warn(...args);
    else if (level === 'DEBUG') console.debug(...args);
    else console.log(...args);

    this.notify();
  };

  readonly debug = (category: string, message: string, data?: unknown): void => {
    this.log('DEBUG', category, message, data);
  };

  readonly info = (category: string, message: string, data?: unknown): void => {
    this.log('INFO', category, message, data);
  };

  readonly warn = (category: string, message: string, data?: unknown): void => {
    this.log('WARN', category, message, data);
  };

  readonly error = (category: string, message: string, data?: unknown): void => {
    this.log('ERROR', category, message, data);
  };

  readonly getLogs = (): VoiceLogEntry[] => {
    return this.logs.map((entry) => ({ ...entry }));
  };

  readonly clear = (): void => {
    this.logs = [];
    this.notify();
  };

  readonly subscribe = (listener: () => void): () => void => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly setSnapshotProvider = (provider: () => unknown): void => {
    this.snapshotProvider = provider;
  };

  readonly getFormattedExport = (): string => {
    const lines = [
      RULE,
      'TOVREN LAUNCHER VOICE CHAT DIAGNOSTIC LOGS',
      `Generated At: ${new Date().toISOString()}`,
      `User Agent: ${(typeof navigator === 'undefined' ? '' : navigator.userAgent) || 'Unknown'}`,
      RULE,
      '',
      '--- SYSTEM CAPABILITIES ---',
      ...capabilityLines(),
      '',
    ];
    if (this.snapshotProvider) {
      try {
        // Serialised inside the guard: a snapshot JSON cannot express counts as a failed one.
        const snapshot = JSON.stringify(this.snapshotProvider(), null, 2) ?? 'null';
        lines.push('--- CURRENT VOICE STATE SNAPSHOT ---', snapshot, '');
      } catch (error) {
        lines.push(`--- CURRENT VOICE STATE SNAPSHOT (Error: ${messageOf(error)}) ---`, '');
      }
    }
    lines.push(`--- CHRONOLOGICAL VOICE LOGS (${this.logs.length} entries) ---`);
    for (const entry of this.logs) {
      const data = entry.data === undefined ? '' : ` | DATA: ${dataAsJson(entry.data)}`;
      lines.push(`[${entry.timestamp}] [${entry.level}] [${entry.category}] ${entry.message}${data}`);
    }
    lines.push(END_RULE, 'END OF LOGS');
    return lines.map((line) => `${line}\n`).join('');
  };

  readonly copyToClipboard = async (): Promise<boolean> => {
    try {
      const text = this.getFormattedExport();
      const clipboard = typeof navigator === 'undefined' ? undefined : (navigator.clipboard as Clipboard | undefined);
      if (typeof clipboard?.writeText === 'function') {
        try {
          await clipboard.writeText(text);
          return true;
        } catch {
          // Refused (no focus, no permission): the document's copy command may still work.
        }
      }
      return copyWithTextArea(text);
    } catch {
      return false;
    }
  };

  private notify(): void {
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch {
        // One broken view must not keep the others from hearing.
      }
    }
  }
}

// The older copy route: select the text in a hidden text area and run the copy command.
function copyWithTextArea(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.style.position = 'fixed';
  area.style.left = '-9999px';
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand('copy');
  } finally {
    // Removed even when the command throws, so no copy of the log stays in the page.
    area.remove();
  }
}

export const voiceLog: VoiceLog = VoiceLog.getInstance();
