// Installs under way, page-wide and by title. Every `package-progress` event the page hears
// feeds it, whoever started the install (a view of this page, or the page before a reload), so
// a title shows "installing" with its progress while its download runs and never offers a
// second one; a title view holds no install state of its own.
import { useSyncExternalStore } from 'react';
import { listenNative } from '../native/bridge';
import { NATIVE_EVENTS, type PackageProgressPayload } from '../native/types';

export interface InstallEntry {
  installing: boolean;
  // The last progress of the title's install, or none.
  progress: PackageProgressPayload | null;
}

const IDLE: InstallEntry = { installing: false, progress: null };

// An install this page did not start ends with its "finished" event; one that fails sends no
// event. Heard of for this long without a word (the native side gives up on a download after a
// minute without a byte), it no longer counts as running: Install is offered again, and the
// native side refuses it while the old one still runs.
export const QUIET_INSTALL_MS = 90_000;

// Progress events and the download's reply travel apart: one sent just before a failed
// download's reply may arrive after it, and must not bring the install back.
export const LATE_EVENT_MS = 3_000;

// The native refusal of a second install of a title ("<appId> is already being installed.").
const ALREADY_INSTALLING = / is already being installed\.$/;

export function isAlreadyInstalling(error: unknown): boolean {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : '';
  return ALREADY_INSTALLING.test(text);
}

export function alreadyInstallingText(titleName: string): string {
  return `${titleName} is already being installed.`;
}

// A payload that can be shown: the event comes from the native side, but a malformed one must
// not put text where a number belongs.
export function progressPayload(payload: unknown): PackageProgressPayload | null {
  if (payload === null || typeof payload !== 'object') return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.appId !== 'string' || p.appId === '' || typeof p.stage !== 'string') return null;
  const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
  return {
    appId: p.appId,
    bytesDownloaded: count(p.bytesDownloaded),
    totalBytes: count(p.totalBytes),
    stage: p.stage,
    percentage: count(p.percentage),
    error: typeof p.error === 'string' ? p.error : null,
  };
}

type Listen = (handler: (payload: unknown) => void) => Promise<unknown>;

interface Entry extends InstallEntry {
  // Started by this page, which ends it when the download's reply comes.
  own: boolean;
}

export class InstallProgress {
  private readonly m_entries = new Map<string, Entry>();
  private readonly m_quiet = new Map<string, ReturnType<typeof setTimeout>>();
  private readonly m_listeners = new Set<() => void>();
  // When this page's own downloads answered, by title.
  private readonly m_ended = new Map<string, number>();
  private m_listening = false;

  constructor(
    private readonly m_listen: Listen = (handler) => listenNative(NATIVE_EVENTS.packageProgress, handler),
    private readonly m_quietMs = QUIET_INSTALL_MS,
  ) {}

  entry(appId: string | null): InstallEntry {
    return (appId !== null && this.m_entries.get(appId)) || IDLE;
  }

  // The page listens from its first subscriber on, for the rest of its life: an install goes on
  // while no title view is shown.
  subscribe(listener: () => void): () => void {
    this.m_listeners.add(listener);
    if (!this.m_listening) {
      this.m_listening = true;
      this.m_listen((payload) => this.heard(payload)).catch(() => {
        this.m_listening = false;
      });
    }
    return () => this.m_listeners.delete(listener);
  }

  heard(payload: unknown): void {
    const progress = progressPayload(payload);
    if (!progress) return;
    const own = this.m_entries.get(progress.appId)?.own ?? false;
    const finished = progress.stage === 'finished';
    const ended = this.m_ended.get(progress.appId);
    if (!own && !finished && ended !== undefined && Date.now() - ended < LATE_EVENT_MS) return;
    this.set(progress.appId, { installing: !finished, progress, own: own && !finished });
  }

  // Starts the title's install unless one runs; false when one does (a second click, or an
  // install heard of).
  begin(appId: string, progress: PackageProgressPayload): boolean {
    if (this.entry(appId).installing) return false;
    this.set(appId, { installing: true, progress, own: true });
    return true;
  }

  // The download this page started has answered; its last progress stays.
  end(appId: string): void {
    const entry = this.m_entries.get(appId);
    if (!entry || !entry.own) return;
    this.m_ended.set(appId, Date.now());
    this.set(appId, { installing: false, progress: entry.progress, own: false });
  }

  // The native side said that an install of the title runs already (one this page did not
  // start): the title shows it until it finishes or goes quiet.
  runsElsewhere(appId: string): void {
    const entry = this.m_entries.get(appId);
    this.set(appId, { installing: true, progress: entry?.progress ?? null, own: false });
  }

  private set(appId: string, entry: Entry): void {
    this.m_entries.set(appId, entry);
    const timer = this.m_quiet.get(appId);
    if (timer !== undefined) clearTimeout(timer);
    this.m_quiet.delete(appId);
    if (entry.installing && !entry.own) {
      this.m_quiet.set(
        appId,
        setTimeout(() => {
          this.m_quiet.delete(appId);
          const current = this.m_entries.get(appId);
          if (current && !current.own) this.set(appId, { installing: false, progress: current.progress, own: false });
        }, this.m_quietMs),
      );
    }
    for (const listener of [...this.m_listeners]) listener();
  }
}

// The page's one record of installs.
export const installProgress = new InstallProgress();

export function useInstallEntry(installs: InstallProgress, appId: string | null): InstallEntry {
  return useSyncExternalStore(
    (listener) => installs.subscribe(listener),
    () => installs.entry(appId),
  );
}
