// The pitch manager's state: the chosen title, its versions, the create dialog with its AI
// draft, status changes and the digest dialog's version.
import { useCallback, useEffect, useRef, useState } from 'react';
import { withCause } from '../../frame/api/failures';
import type { CatalogApp } from '../../frame/catalog/types';
import type { GreenlightPitch } from '../../frame/api/types';
import type { PitchVersionEntry } from '../../frame/api/admin';
import { aiService } from '../../frame/ai/ai_service';
import { apiClient } from '../../frame/api/client';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { EMPTY_PITCH_FORM, activeVersion, iterationNotes, missingRequired, nextVersionNumber, prefillForm, versionBody, type PitchForm } from './pitch_rules';

export interface PitchMessage {
  text: string;
  type: 'success' | 'error';
}

function initialPitchTitle(apps: CatalogApp[], initialAppId: string | null): string {
  if (initialAppId && apps.some((app) => app.id === initialAppId)) return initialAppId;
  return apps[0]?.id ?? '';
}

export function usePitchManager(apps: CatalogApp[], initialAppId: string | null) {
  const [selectedId, setSelectedIdState] = useState(() => initialPitchTitle(apps, initialAppId));
  // Versions, messages and drafts belong to the title chosen when they were asked for.
  const scope = useReplyScope(selectedId);
  const [versions, setVersions] = useState<PitchVersionEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState<PitchMessage | null>(null);
  // What the create dialog says (its draft, its checks, its publish failure): shown inside it,
  // never behind it.
  const [dialogMessage, setDialogMessage] = useState<PitchMessage | null>(null);
  // Each opening of the create dialog is an item of its own: its replies answer only it.
  const dialogScope = useReplyScope(0);
  const [createOpen, setCreateOpen] = useState(false);
  const [publishing, setPublishing] = useState(false);
  const [form, setForm] = useState<PitchForm>(EMPTY_PITCH_FORM);
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const [digestOpen, setDigestOpen] = useState(false);
  const [digestVersion, setDigestVersion] = useState<GreenlightPitch | null>(null);
  const [drafting, setDrafting] = useState(false);

  const selected = apps.find((app) => app.id === selectedId) ?? null;
  const next = nextVersionNumber(versions);
  const active = activeVersion(versions);
  const live = useRef({ selected, active, next });
  live.current = { selected, active, next };

  // Another title's versions are never shown, nor acted on, under this one while its own load.
  const setSelectedId = useCallback(
    (id: string) => {
      if (scope.holds(id)) return;
      scope.select(id);
      setSelectedIdState(id);
      setVersions([]);
      setLoading(false);
      setMessage(null);
      dialogScope.renew();
      setCreateOpen(false);
      setDialogMessage(null);
      setDrafting(false);
      setPublishing(false);
    },
    [scope, dialogScope],
  );

  useEffect(() => {
    if (apps.length === 0) {
      setSelectedId('');
      setVersions([]);
    } else if (!apps.some((app) => app.id === selectedId)) {
      setSelectedId(apps[0].id);
    }
  }, [apps, selectedId, setSelectedId]);

  const loadVersions = useCallback(
    async (appId: string) => {
      if (!scope.holds(appId)) return;
      const ticket = scope.begin('load');
      setLoading(true);
      let list: PitchVersionEntry[] = [];
      try {
        list = await apiClient.fetchAppPitchVersions(appId);
      } catch (error) {
        console.error('Failed to load pitch versions:', error);
      }
      if (!ticket.current()) return;
      setVersions(list);
      setLoading(false);
    },
    [scope],
  );

  useEffect(() => {
    if (selectedId) void loadVersions(selectedId);
  }, [selectedId, loadVersions]);

  const reload = () => {
    if (selectedId) void loadVersions(selectedId);
  };

  const openCreate = () => {
    setForm(prefillForm(live.current.selected, live.current.active?.pitch ?? null, live.current.next));
    dialogScope.renew();
    setDialogMessage(null);
    setDrafting(false);
    setPublishing(false);
    setCreateOpen(true);
  };

  // Cancel and the close button: whatever the dialog still waits for no longer answers it.
  const closeCreate = () => {
    dialogScope.renew();
    setDrafting(false);
    setPublishing(false);
    setCreateOpen(false);
  };

  const draftWithAi = async () => {
    const title = live.current.selected;
    if (drafting || !title) return;
    const ticket = scope.begin();
    const opening = dialogScope.begin();
    const here = () => ticket.current() && opening.current();
    setDrafting(true);
    setDialogMessage(null);
    try {
      const notes = iterationNotes(live.current.active?.pitch ?? null);
      const draft = await aiService.generatePitchDeck({
        appName: title.name,
        currentTagline: title.tagline,
        currentDescription: title.description,
        tags: title.tags,
        ...(notes ? { iterationNotes: notes } : {}),
      });
      if (!here()) return;
      setForm((current) => ({ ...current, title: draft.title, summary: draft.summary, pitchText: draft.pitchText }));
      setDialogMessage({ text: 'Pitch draft generated with Orvel Copilot!', type: 'success' });
    } catch (error) {
      if (here()) setDialogMessage({ text: withCause('Failed to draft pitch with AI', error), type: 'error' });
    } finally {
      if (here()) setDrafting(false);
    }
  };

  const create = async () => {
    const title = live.current.selected;
    if (!title || missingRequired(form)) {
      setDialogMessage({ text: 'Title, summary, and pitch text are required', type: 'error' });
      return;
    }
    const number = live.current.next;
    const ticket = scope.begin();
    const opening = dialogScope.begin();
    const here = () => ticket.current() && opening.current();
    setPublishing(true);
    setDialogMessage(null);
    try {
      await apiClient.createAppPitchVersion(title.id, versionBody(form));
      if (!ticket.current()) return;
      // The version exists whether or not its dialog is still open: the page says so.
      setMessage({ text: `Successfully created pitch version v${number}!`, type: 'success' });
      if (opening.current()) setCreateOpen(false);
      void loadVersions(title.id);
    } catch (error) {
      if (here()) setDialogMessage({ text: withCause('Failed to create pitch version', error), type: 'error' });
    } finally {
      if (here()) setPublishing(false);
    }
  };

  const changeStatus = async (pitchId: string, status: string) => {
    const title = live.current.selected;
    if (!title) return;
    const ticket = scope.begin();
    try {
      await apiClient.updatePitchStatus(title.id, pitchId, status);
      if (!ticket.current()) return;
      setMessage({ text: `Pitch status updated to ${status}`, type: 'success' });
      void loadVersions(title.id);
    } catch (error) {
      if (ticket.current()) setMessage({ text: withCause('Failed to update status', error), type: 'error' });
    }
  };

  return {
    selectedId,
    select: setSelectedId,
    selected,
    versions,
    loading,
    reload,
    next,
    active,
    message,
    dismissMessage: () => setMessage(null),
    createOpen,
    openCreate,
    closeCreate,
    dialogMessage,
    dismissDialogMessage: () => setDialogMessage(null),
    form,
    setForm: (change: Partial<PitchForm>) => setForm((current) => ({ ...current, ...change })),
    publishing,
    create,
    drafting,
    draftWithAi,
    changeStatus,
    expanded,
    toggleFeedback: (id: string) => setExpanded((current) => ({ ...current, [id]: !current[id] })),
    digestOpen,
    digestVersion,
    openDigest: (version: GreenlightPitch | null) => {
      setDigestVersion(version);
      setDigestOpen(true);
    },
    closeDigest: () => {
      setDigestOpen(false);
      setDigestVersion(null);
    },
  };
}

export type PitchManagerState = ReturnType<typeof usePitchManager>;
