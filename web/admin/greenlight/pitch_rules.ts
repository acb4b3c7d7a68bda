// The rules of the pitch manager: version numbers, the live version, vote shares, the create
// form's prefill and body, and what the sentiment digest is given.
import type { CatalogApp } from '../../frame/catalog/types';
import type { GreenlightPitch, NewPitchVersion, PitchVote } from '../../frame/api/types';
import type { PitchVersionEntry } from '../../frame/api/admin';

export interface PitchForm {
  title: string;
  summary: string;
  pitchText: string;
  trailerUrl: string;
  mediaText: string;
  status: 'active' | 'draft';
}

export const EMPTY_PITCH_FORM: PitchForm = { title: '', summary: '', pitchText: '', trailerUrl: '', mediaText: '', status: 'active' };

export function nextVersionNumber(versions: PitchVersionEntry[]): number {
  return Math.max(0, ...versions.map((entry) => entry.pitch.versionNumber ?? 0)) + 1;
}

export function activeVersion(versions: PitchVersionEntry[]): PitchVersionEntry | null {
  return versions.find((entry) => entry.pitch.status === 'active') ?? null;
}

export function totalVotes(versions: PitchVersionEntry[]): number {
  return versions.reduce((sum, entry) => sum + (entry.totalVotes ?? 0), 0);
}

export function voteShare(votes: number | undefined, total: number): number {
  return total > 0 ? Math.round(((votes ?? 0) / total) * 100) : 0;
}

// A new version starts from the live one; the first from the title's own listing.
export function prefillForm(app: CatalogApp | null, active: GreenlightPitch | null, next: number): PitchForm {
  const name = app?.name ?? 'Game';
  if (active) {
    return {
      title: `${name} - v${next} Iteration`,
      summary: active.summary ?? '',
      pitchText: active.pitchText ?? '',
      trailerUrl: active.trailerUrl ?? '',
      mediaText: (active.mediaUrls ?? []).join('\n'),
      status: 'active',
    };
  }
  return { title: `${name} - Initial Playtest Concept`, summary: app?.tagline ?? '', pitchText: app?.description ?? '', trailerUrl: '', mediaText: app?.bannerUrl ?? '', status: 'active' };
}

export function versionBody(form: PitchForm): NewPitchVersion {
  const body: NewPitchVersion = { title: form.title.trim(), summary: form.summary.trim(), pitchText: form.pitchText.trim(), status: form.status };
  const trailerUrl = form.trailerUrl.trim();
  if (trailerUrl) body.trailerUrl = trailerUrl;
  const mediaUrls = form.mediaText
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
  if (mediaUrls.length > 0) body.mediaUrls = mediaUrls;
  return body;
}

export function missingRequired(form: PitchForm): boolean {
  return !form.title.trim() || !form.summary.trim() || !form.pitchText.trim();
}

export function iterationNotes(active: GreenlightPitch | null): string | undefined {
  return active ? `Iterating on version v${active.versionNumber ?? ''}: ${active.title}` : undefined;
}

const versionLabel = (pitch: GreenlightPitch) => `v${pitch.versionNumber ?? ''}: ${pitch.title}`;

// One version's votes, or every version's in list order when none is chosen.
export function digestInput(versions: PitchVersionEntry[], chosen: GreenlightPitch | null): { pitchTitle?: string; votes: PitchVote[] } {
  const labelled = chosen ?? activeVersion(versions)?.pitch ?? null;
  const votes = chosen ? (versions.find((entry) => entry.pitch.id === chosen.id)?.recentVotes ?? []) : versions.flatMap((entry) => entry.recentVotes ?? []);
  return { ...(labelled ? { pitchTitle: versionLabel(labelled) } : {}), votes };
}

export function pitchStatusClasses(status: string | undefined): string {
  if (status === 'active') return 'border-emerald-500/40 bg-emerald-500/15 text-emerald-300';
  if (status === 'archived') return 'border-slate-500/40 bg-slate-500/15 text-slate-300';
  return 'border-amber-500/40 bg-amber-500/15 text-amber-300';
}

export const CHOICE_LOOKS: Record<string, { label: string; classes: string }> = {
  would_play: { label: 'Would Play', classes: 'border-emerald-500/40 bg-emerald-500/15 text-emerald-300' },
  might_play: { label: 'Might Play', classes: 'border-amber-500/40 bg-amber-500/15 text-amber-300' },
  would_not_play: { label: 'Would Not Play', classes: 'border-rose-500/40 bg-rose-500/15 text-rose-300' },
};
